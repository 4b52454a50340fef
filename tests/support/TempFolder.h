#pragma once

// A fresh folder under the system's temporary folder, removed with everything in it (links are
// removed, never followed) when the object goes.

#include <map>
#include <string>

class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return folder; }
    std::string operator/(const std::string& relative) const { return folder + "/" + relative; }

private:
    std::string folder;
};

// Small file helpers for fixtures: parents are created; a missing file reads as "".
void writeTextFile(const std::string& path, const std::string& bytes);
std::string readTextFile(const std::string& path);
bool fileExists(const std::string& path); // a link counts, even a dangling one

// A folder's whole contents, relative path -> what is there: a file's bytes, "/" for a folder,
// "-> target" for a symbolic link (never followed). writeFolderContents makes what such a
// description says, adding to what is there.
using FolderContents = std::map<std::string, std::string>;
FolderContents folderContents(const std::string& root);
void writeFolderContents(const std::string& root, const FolderContents& contents);
