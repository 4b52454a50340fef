/*
 * Keeps one process-wide handler with its user pointer and forwards each box to it; gHandler is
 * never null, so messageBox calls it unchecked.
 */
#include "MessageBox.h"

#include <cstdio>

namespace platform
{
namespace
{
int writeToStderr(void*, const char* text, const char* caption, int)
{
    std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "",
                 text != nullptr ? text : "");
    return kMessageBoxAnswerOk;
}

MessageBoxHandler gHandler = writeToStderr;
void* gUser = nullptr;
} // namespace

int messageBox(const char* text, const char* caption, int buttons)
{
    return gHandler(gUser, text, caption, buttons);
}

void setMessageBoxHandler(MessageBoxHandler handler, void* user)
{
    gHandler = handler != nullptr ? handler : writeToStderr;
    // The default handler ignores its user pointer, so none is kept for it.
    gUser = handler != nullptr ? user : nullptr;
}
} // namespace platform
