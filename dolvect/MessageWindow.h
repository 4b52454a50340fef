#pragma once

// A message as a small modal window on the X display: the title, the text and one button.
// Returns once the button is clicked (or Return, Escape or Space pressed, or the window closed);
// false at once when there is no display to show it on.
bool showMessageWindow(const char* title, const char* text, const char* button);
