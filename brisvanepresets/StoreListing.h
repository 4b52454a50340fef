#pragma once

// Folder listings for the work on the install folder and the store, through the support
// library (CCPFileIO's counts and lists), and the record of what that work removes.

#include <string>
#include <vector>

class CCPFileIO;

// A listing delivers at most this many names.
constexpr int kMaxListedNames = 1024;

enum class Listing
{
    Files, // symbolic links among them, whatever they point to
    Folders,
};

// The names of the files or of the sub-folders directly in the folder sub of the install
// folder, in byte order, at most kMaxListedNames of them: false when they cannot be had.
// complete, when given, tells whether the names are all there are.
bool listNames(CCPFileIO& file, const std::string& sub, Listing what,
               std::vector<std::string>& names, bool* complete = nullptr);

// Writes to stderr that what (a path relative to the install folder) is removed, and why.
void logRemoval(const std::string& what, const char* why);
