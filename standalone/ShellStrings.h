#pragma once

// The standalone program's own texts, by their resource id: every message, label and title the
// shell shows. English for now; other languages are further columns of the same table.

namespace shell
{
constexpr int kStringFileNotFound = 105;       // an instrument or a document failed to open
constexpr int kStringLibraryNotFound = 106;    // no product, or its library missing
constexpr int kStringUnsavedChanges = 131;     // closing a modified window
constexpr int kStringApplicationTitle = 57344; // the program's title and profile name

// The text of that id, or "" for an id the table does not hold.
const char* shellString(int id);
} // namespace shell
