/*
 * Gives tests a private folder on disk and helpers to fill it, read it and capture whole trees.
 * folderContents turns a tree into a map and writeFolderContents turns such a map back into a
 * tree, so both must agree on the markers "/" and "-> ". Failures to create or write go through
 * ADD_FAILURE, which fails the running test but lets it continue.
 */
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

TempFolder::TempFolder()
{
    // mkdtemp replaces the X's in place, so it needs a writable buffer, which then holds the real
    // path.
    std::string pattern = (fs::temp_directory_path() / "tessaphon-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "cannot create a temporary folder from " << pattern;
    folder = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code error;
    // The error_code overload reports a failed removal without throwing out of the destructor.
    fs::remove_all(folder, error);
}

void writeTextFile(const std::string& path, const std::string& bytes)
{
    std::error_code error;
    // The error is not examined here: without the parent folder the stream fails to open, and the
    // check below reports it.
    fs::create_directories(fs::path(path).parent_path(), error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    if (!file)
        ADD_FAILURE() << "cannot write " << path;
}

std::string readTextFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

FolderContents folderContents(const std::string& root)
{
    FolderContents contents;
    std::error_code error;
    // A root that cannot be opened yields an empty map.
    for (auto entry = fs::recursive_directory_iterator(root, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error))
    {
        const std::string relative = entry->path().lexically_relative(root).string();
        // Links must be tested first, because is_directory follows them and would record a link to
        // a folder as "/".
        if (entry->is_symlink(error))
            contents[relative] = "-> " + fs::read_symlink(entry->path(), error).string();
        else if (entry->is_directory(error))
            contents[relative] = "/";
        else
            contents[relative] = readTextFile(entry->path().string());
    }
    return contents;
}

void writeFolderContents(const std::string& root, const FolderContents& contents)
{
    for (const auto& [relative, what] : contents)
    {
        const fs::path path = fs::path(root) / relative;
        std::error_code error;
        if (what == "/")
        {
            fs::create_directories(path, error);
        }
        else if (what.rfind("-> ", 0) == 0)
        {
            fs::create_directories(path.parent_path(), error);
            fs::create_symlink(what.substr(3), path, error);
        }
        else
        {
            writeTextFile(path.string(), what);
        }
        if (error)
            ADD_FAILURE() << "cannot make " << path << ": " << error.message();
    }
}
