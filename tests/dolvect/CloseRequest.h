#pragma once

// Asks a window on the test's X server to close, as its window manager does when the window's
// close button is clicked (WM_DELETE_WINDOW); false when the request could not be sent.
bool requestClose(unsigned long window);
