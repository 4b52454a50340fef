/*
 * Passes failed assertions to one program-wide handler, and execution continues once that handler
 * returns.
 */
#include "Assertion.h"

#include "MessageBox.h"

#include <string>

namespace platform
{
namespace
{
void reportInBox(void*, const char* expression, const char* file, int line)
{
    const std::string text = std::string("File: ") + file + "\nLine: " + std::to_string(line) +
                             "\n\nExpression: " + expression;
    messageBox(text.c_str(), "Assertion failed!", kMessageBoxOk);
}

// Never null: setAssertionHandler puts reportInBox back instead, so assertionFailed calls it
// unchecked.
AssertionHandler gHandler = reportInBox;
void* gUser = nullptr;
} // namespace

void assertionFailed(const char* expression, const char* file, int line)
{
    gHandler(gUser, expression, file, line);
}

void setAssertionHandler(AssertionHandler handler, void* user)
{
    gHandler = handler != nullptr ? handler : reportInBox;
    // A null handler discards the given user pointer too; reportInBox ignores that argument.
    gUser = handler != nullptr ? user : nullptr;
}
} // namespace platform
