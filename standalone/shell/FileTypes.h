#pragma once

// The program's two document types on the desktop, for the current user under the data folder
// ($XDG_DATA_HOME, else ~/.local/share): a MIME package naming ".tess" documents and
// ".tessbank" banks, a "tessaphon.desktop" entry that opens both with this program, and the
// types' icons in the hicolor theme, taken from the install folder. A file is written only when
// its content differs; the MIME and desktop databases are brought up to date, by their tools
// where present, only after a change. Failures are not reported: the program runs without.
//
//     registerFileTypes(programPath(), product->installFolder);

#include <string>
#include <vector>

namespace filetypes
{
constexpr const char* kDocumentType = "application/x-tessaphon-document";
constexpr const char* kBankType = "application/x-tessaphon-bank";
constexpr const char* kDesktopEntry = "tessaphon.desktop";
// The icons the install folder holds: the program's, and those of the types.
constexpr const char* kProgramIcon = "tessaphon.png";
constexpr const char* kDocumentIcon = "tessaphon-document.png";
constexpr const char* kBankIcon = "tessaphon-bank.png";

// The running program's absolute path, or "" when it cannot be read.
std::string programPath();
// The data folder the types go to, or "" without XDG_DATA_HOME and HOME.
std::string dataFolder();
// The desktop entry's Exec value: the path quoted as desktop entries require, then %f.
std::string execLine(const std::string& program);

// Writes what differs; the files written, relative to the data folder (for tests and logs).
// `installFolder` may be empty: the icons are then left out.
std::vector<std::string> registerFileTypes(const std::string& program,
                                           const std::string& installFolder);
} // namespace filetypes
