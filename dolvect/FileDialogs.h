#pragma once

// The support library's open and save dialogs, tried in this order:
// - the desktop's file chooser portal (org.freedesktop.portal.FileChooser) on the session bus
//   named by DBUS_SESSION_BUS_ADDRESS, offered the dialog's filter;
// - else zenity, else kdialog, when one is found on PATH (run by its absolute path with an
//   argument vector, never through a shell);
// - else nothing: "cancelled", with a line on stderr.
// Every wait is bounded: a bus call by a few seconds, the user's answer by
// DOLVECT_DIALOG_SECONDS (600 unless set); a dialog that does not answer in time is cancelled.

#include <string>

namespace dolvect
{
enum class FileDialogKind
{
    Open,
    Save
};

// The chosen file's full path; empty when cancelled. filter: "Name (*.ext)|*.ext||" pairs of a
// description and patterns separated by ";"; extension: what a saved file's name ends with.
std::string chooseFile(FileDialogKind kind, const char* extension, const char* filter);
} // namespace dolvect
