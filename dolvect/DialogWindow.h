#pragma once

// Messages and questions as small modal windows on the X display that DISPLAY names, written in
// the server's fonts: the title, the text wrapped to the window's width and a row of centred
// buttons, the first of them the default (Return presses it).

// A message with one button (OK when button is null or empty). Returns once the button is
// clicked (or Return, Escape or Space pressed, or the window closed); false at once when there is
// no display to show it on.
bool showMessageWindow(const char* title, const char* text, const char* button);

// A question with the buttons OK and Cancel; waits until one is pressed (Return is OK; Escape and
// closing the window are Cancel). kDolvectAnswerOk or kDolvectAnswerCancel; kDolvectFailed when
// there is no display to ask on.
int askInWindow(const char* title, const char* text);
