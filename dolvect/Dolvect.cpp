#include "Dolvect.h"

#include "DialogWindow.h"
#include "FileDialogs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
enum class Entries
{
    Files,
    Folders,
    All,
};

constexpr std::size_t kMaxNameLength = kDolvectNameBytes - 1;

bool isRealFolder(int folderFd, const char* name, const struct dirent& entry)
{
    // The type from the listing saves a stat per entry, but some file systems leave it unknown. An
    // entry whose stat then fails counts as a file.
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_DIR; // DT_LNK for a link, whatever it points to
    struct stat status;
    return fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
}

bool isDotEntry(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// The chosen entries of one open folder in byte order; false when it cannot be read. Takes
// ownership of dir.
bool readEntries(DIR* dir, Entries wanted, std::vector<std::string>& names)
{
    const int folderFd = dirfd(dir);
    bool readable = true;
    for (;;)
    {
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared each round because the calls in between may set it.
        errno = 0;
        const struct dirent* entry = readdir(dir);
        if (entry == nullptr)
        {
            readable = errno == 0;
            break;
        }
        if (isDotEntry(entry->d_name))
            continue;
        const bool folder = isRealFolder(folderFd, entry->d_name, *entry);
        // For Files the right-hand side is false, so whatever is not a real folder matches, links
        // and sockets included.
        if (wanted == Entries::All || folder == (wanted == Entries::Folders))
            names.emplace_back(entry->d_name);
    }
    // This closes folderFd too. When the answer is false, names may hold part of the folder, which
    // removeEntries still works through.
    closedir(dir);
    std::sort(names.begin(), names.end());
    return readable;
}

bool listFolder(const char* folder, Entries wanted, std::vector<std::string>& names)
{
    if (folder == nullptr)
        return false;
    DIR* dir = opendir(folder);
    return dir != nullptr && readEntries(dir, wanted, names);
}

int count(const char* folder, Entries wanted)
{
    try
    {
        std::vector<std::string> names;
        if (!listFolder(folder, wanted, names))
            return kDolvectFailed;
        return static_cast<int>(std::min<std::size_t>(names.size(), INT_MAX));
    }
    catch (...)
    {
        return kDolvectFailed; // nothing may cross the C interface
    }
}

int list(const char* folder, int max, DolvectNameTable table, Entries wanted)
{
    // Checked before the table, so a null table with max 0 answers 0 rather than a failure.
    if (max <= 0)
        return 0;
    if (table == nullptr)
        return kDolvectFailed;
    try
    {
        std::vector<std::string> names;
        if (!listFolder(folder, wanted, names))
            return kDolvectFailed;
        // The cut comes after sorting: with max 2, a folder holding c, a and b gives a and b. The
        // answer is the number written, not the number present.
        const std::size_t written = std::min<std::size_t>(names.size(), std::size_t(max));
        for (std::size_t i = 0; i < written; ++i)
        {
            const std::size_t length = std::min(names[i].size(), kMaxNameLength);
            std::memcpy(table[i], names[i].data(), length);
            table[i][length] = '\0';
        }
        return static_cast<int>(written);
    }
    catch (...)
    {
        return kDolvectFailed;
    }
}

// Removes everything in the open folder folderFd without following a link or entering another
// file system; true when all of it went.
bool removeEntries(int folderFd, dev_t device)
{
    // readEntries closes the descriptor it lists from, while folderFd is still needed for the
    // removals below. The duplicate shares folderFd's read position, so folderFd must be freshly
    // opened, as both callers do.
    const int listFd = dup(folderFd);
    if (listFd < 0)
        return false;
    DIR* dir = fdopendir(listFd);
    if (dir == nullptr)
    {
        // fdopendir takes the descriptor over only when it succeeds.
        close(listFd);
        return false;
    }
    std::vector<std::string> names;
    bool removed = readEntries(dir, Entries::All, names);
    for (const std::string& name : names)
    {
        struct stat status;
        if (fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        {
            removed = false;
            continue;
        }
        if (!S_ISDIR(status.st_mode))
        {
            // The removal stands before "&& removed" so that it is tried even after an earlier
            // failure, while that failure still sticks in the result.
            removed = unlinkat(folderFd, name.c_str(), 0) == 0 && removed;
            continue;
        }
        if (status.st_dev != device)
        {
            removed = false; // a mount point: what lies below belongs to another tree
            continue;
        }
        // O_NOFOLLOW makes the open fail if the folder has been replaced by a link since the stat.
        const int childFd =
            openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (childFd < 0)
        {
            removed = false;
            continue;
        }
        // The listing's descriptor is closed by now, so the recursion holds one open descriptor
        // per level of depth.
        const bool emptied = removeEntries(childFd, device);
        close(childFd);
        removed = emptied && unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) == 0 && removed;
    }
    return removed;
}

int removeFolder(const char* folder, int wholeTree)
{
    // A trailing "/" would make the open below follow a link in the last part.
    std::string path = folder;
    // "/a/b//" becomes "/a/b"; "/" keeps its one character, leaves an empty last part and is
    // refused below.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    // Refused before anything is opened: "/a/.." would otherwise empty the folder that holds a.
    if (last.empty() || isDotEntry(last.c_str()))
        return kDolvectFailed;

    const int folderFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0)
        return kDolvectFailed; // missing, not a folder, or a link
    struct stat status;
    // The device comes from the open folder itself and is the one every entry below is compared
    // with.
    bool emptied = fstat(folderFd, &status) == 0;
    if (emptied && wholeTree != 0)
        emptied = removeEntries(folderFd, status.st_dev);
    close(folderFd);
    // Without wholeTree, rmdir itself refuses a folder that still has entries. A failure can come
    // after part of the contents has gone; nothing is put back.
    return emptied && rmdir(path.c_str()) == 0 ? 0 : kDolvectFailed;
}

// The last dialog's answer: its texts stay valid until the next dialog.
const DolvectDialogAnswer* fileDialog(dolvect::FileDialogKind kind, const char* extension,
                                      const char* filter)
{
    static thread_local std::string folder;
    static thread_local std::string path;
    static thread_local DolvectDialogAnswer answer{};
    path = dolvect::chooseFile(kind, extension, filter);
    if (path.empty())
        return nullptr;
    folder = path.substr(0, std::max<std::size_t>(path.rfind('/'), 1));
    answer = {folder.c_str(), path.c_str()};
    return &answer;
}
} // namespace

extern "C"
{
    const DolvectDialogAnswer* ShowOpenDialogEx(const char* extension, const char* filter)
    {
        return fileDialog(dolvect::FileDialogKind::Open, extension, filter);
    }

    const DolvectDialogAnswer* ShowSaveDialogEx(const char* extension, const char* filter)
    {
        return fileDialog(dolvect::FileDialogKind::Save, extension, filter);
    }

    int GetNbFiles(const char* folder)
    {
        return count(folder, Entries::Files);
    }

    int GetNbDir(const char* folder)
    {
        return count(folder, Entries::Folders);
    }

    int GetFileList(const char* folder, int max, DolvectNameTable names)
    {
        return list(folder, max, names, Entries::Files);
    }

    int GetDirList(const char* folder, int max, DolvectNameTable names)
    {
        return list(folder, max, names, Entries::Folders);
    }

    int GetAllList(const char* folder, int max, DolvectNameTable names)
    {
        return list(folder, max, names, Entries::All);
    }

    int RemoveDir(const char* folder, int wholeTree)
    {
        // removeFolder builds a std::string from the path, which must not be null.
        if (folder == nullptr)
            return kDolvectFailed;
        try
        {
            return removeFolder(folder, wholeTree);
        }
        catch (...)
        {
            return kDolvectFailed;
        }
    }

    int ShowDialog(int kind, const char* title, const char* text, const char* button, int)
    {
        if (kind != kDolvectQuestion && showMessageWindow(title, text, button))
            return 0;
        std::fprintf(stderr, "%s: %s\n", title != nullptr ? title : "",
                     text != nullptr ? text : "");
        if (kind != kDolvectQuestion)
            return 0;
        try
        {
            if (const int answer = askInWindow(title, text); answer != kDolvectFailed)
                return answer;
        }
        catch (...)
        {
        }
        // Nothing may be done that nobody agreed to.
        std::fprintf(stderr, "%s: no display to ask on: answered Cancel\n",
                     title != nullptr ? title : "");
        return kDolvectAnswerCancel;
    }
}
