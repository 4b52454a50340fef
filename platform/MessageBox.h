#pragma once

// The message-box seam. Every box the instrument library shows goes through messageBox: a
// plug-in owns no window a box could belong to, so by default the caption and the text go to
// stderr and the answer is OK. Tests install a recorder; the standalone program a real dialog.

namespace platform
{
// Button sets, numbered as the classic box styles are.
constexpr int kMessageBoxOk = 0;
constexpr int kMessageBoxOkCancel = 1;

// Answers.
constexpr int kMessageBoxAnswerOk = 1;
constexpr int kMessageBoxAnswerCancel = 2;

using MessageBoxHandler = int (*)(void* user, const char* text, const char* caption, int buttons);

// Shows one box and answers the button pressed. Any thread.
int messageBox(const char* text, const char* caption, int buttons);

// Replaces the handler; null restores the default. Called before other threads show boxes.
void setMessageBoxHandler(MessageBoxHandler handler, void* user);
} // namespace platform
