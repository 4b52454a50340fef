#pragma once

#include <string>

// The instrument library's one road to the support library's message: loads libDolvect.so from
// the instrument's own folder through the library's loader, calls its "ShowDialog" export with
// the five arguments, releases the library and answers the export's result; -1, with nothing
// shown, when the library or the export is missing. The library is loaded for every message.
// kind: 1 for the preset bar's messages, 2 for the version box.
int showDolvectDialog(int kind, const char* title, const char* text, const char* button, int extra);

// The support library's open (save false) or save dialog for ".tessbank" files, through the
// same loader: true with the chosen file's full path; false when the user cancelled or the
// library or its export is missing. A saved file's path ends with the extension.
bool chooseDolvectFile(bool save, std::string& path);
