#pragma once

// A question with the buttons OK and Cancel in a window of its own, on the X display that
// DISPLAY names; the call waits until one is pressed (Return is OK; Escape and closing the
// window are Cancel).

// kDolvectAnswerOk or kDolvectAnswerCancel; kDolvectFailed when there is no display to ask on.
int askInWindow(const char* title, const char* text);
