#pragma once

// The support library's message box: kind (1 the preset bar's messages, 2 the version box),
// title, text, button label and an extra word. Loads the library from the instrument's own
// folder for the call; -1 when the library or its "ShowDialog" export is missing.
int showDolvectDialog(int kind, const char* title, const char* text, const char* button, int extra);
