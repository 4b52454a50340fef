/*
 * Installs itself as the platform's message box handler and stores each call.
 */
#include "MessageBoxRecorder.h"

#include "MessageBox.h"

#include <algorithm>

MessageBoxRecorder::MessageBoxRecorder()
{
    platform::setMessageBoxHandler(record, this);
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    // Clears the handler whoever set it, so recorders should not overlap in life.
    platform::setMessageBoxHandler(nullptr, nullptr);
}

int MessageBoxRecorder::count(const std::string& caption) const
{
    return static_cast<int>(std::count_if(recorded.begin(), recorded.end(),
                                          [&](const RecordedBox& box)
                                          { return box.caption == caption; }));
}

int MessageBoxRecorder::record(void* user, const char* text, const char* caption, int buttons)
{
    // The handler is a plain function, so the recorder arrives as user; both texts are copied into
    // strings.
    static_cast<MessageBoxRecorder*>(user)->recorded.push_back({text, caption, buttons});
    return platform::kMessageBoxAnswerOk;
}
