/*
 * Carries out the file work of the preset library on C streams and POSIX descriptors, one open
 * file per object. Opening by path, by name in the install folder or by dialog ends in openFile,
 * which sets the stream and the state together; reads, writes and position calls then use that
 * stream until close. Names in the install folder pass through inInstallDir, which looks the
 * folder up afresh and tells the user when it is missing. Counts, listings and folder removal go
 * through callSupport, which finds an export of the support library and hands it the full path.
 */
#include "CWinFileIO.h"

#include "HelperLibrary.h"
#include "MessageBox.h"
#include "PluginSpecific.h"
#include "RegistryStore.h"
#include "SafeFile.h"
#include "TextReading.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
constexpr const char* kInstallFolderValue = "installdir";
constexpr const char* kInstallErrorCaption = "Alert";
constexpr const char* kMissingLibraryText = "Impossible to find Dolvect.dll";
constexpr const char* kMissingLibraryCaption = "Alert !";
constexpr int kRemoveWholeTree = 1;
static_assert(kListNameBytes == kDolvectNameBytes, "listings hand the table on as it is");

// Only an absolute path to an existing folder names an install folder: an empty or relative
// one would put the store wherever the host's working folder happens to be.
bool isInstallFolder(const std::string& folder)
{
    // The zero byte is refused because C calls end a path there and would use less than the string
    // holds. With the error_code, a path that cannot be examined answers false instead of
    // throwing.
    std::error_code error;
    return !folder.empty() && folder.front() == '/' && folder.find('\0') == std::string::npos &&
           fs::is_directory(folder, error);
}

// Looks at the entry itself, not at what it points to: a link whose target is gone still counts as
// existing, so renameFile does not replace it.
bool exists(const std::string& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Loads the support library; the first time in the process it is missing, says so.
dolvect::HelperLibrary openSupportLibrary()
{
    dolvect::HelperLibrary library = dolvect::loadHelperLibrary();
    // The order matters: claiming first would use up the one notice even when the library is
    // there. A library that did not load is returned all the same, for the caller to handle.
    if (!library.loaded() && dolvect::claimMissingLibraryNotice())
        platform::messageBox(kMissingLibraryText, kMissingLibraryCaption,
                             platform::kMessageBoxOkCancel);
    return library;
}

// A file that is there but cannot be read as one (a pipe, a device, a folder, one far too
// large) is reported once a process, by its path.
void reportRefusedFile(const std::string& path)
{
    static std::mutex reported;
    static std::set<std::string> paths;
    {
        // The lock covers the set only and is released before the message box, so a box left open
        // does not hold up a thread reporting another path.
        const std::lock_guard<std::mutex> lock(reported);
        if (!paths.insert(path).second)
            return;
    }
    const std::string text = path + " is not a regular file of at most 1 MiB: it is not read";
    platform::messageBox(text.c_str(), kInstallErrorCaption, platform::kMessageBoxOk);
}

// A support library answer: a count, 0 for a removal; any negative one is a failure.
int supportResult(int answer)
{
    // Keeps the library's own codes from being read as those of this class: a -28 would look like
    // kErrInstallFolderMissing, and comes out as kErrNotOpen.
    return answer < 0 ? kErrNotOpen : answer;
}
} // namespace

CCPFileIO* createFileIO(PluginSpecific* settings)
{
    return new CWinFileIO(settings);
}

CWinFileIO::CWinFileIO(PluginSpecific* settings) : CCPFileIO(settings) {}

CWinFileIO::~CWinFileIO()
{
    // The result is lost here, so a writer that must know whether its last data was written has to
    // call close() itself.
    if (mFile != nullptr)
        std::fclose(mFile);
}

// The silent lookup: it answers the code without a message box. A registry value that can be read
// but names no existing absolute folder counts as missing too, and dest is written only on
// success.
int findInstallDir(PluginSpecific* settings, std::string* dest)
{
    if (dest == nullptr)
        return kErrMissingArgument;
    std::string folder;
    const int found = platform::registry::readValue(platform::registry::Hive::Machine,
                                                    settings->getWindowsRegistryKeyPath(),
                                                    kInstallFolderValue, folder);
    if (found != platform::registry::kRegistryOk || !isInstallFolder(folder))
        return kErrInstallFolderMissing;
    *dest = folder;
    return kFileOk;
}

int CWinFileIO::getInstallDir(std::string* dest)
{
    if (dest == nullptr)
        return kErrMissingArgument;
    const int found = findInstallDir(mSettings, dest);
    if (found != kFileOk)
        platform::messageBox(mSettings->getInstallError().c_str(), kInstallErrorCaption,
                             platform::kMessageBoxOk);
    return found;
}

// An error has already been shown to the user by getInstallDir, so callers just pass the code on;
// path is then unchanged.
int CWinFileIO::inInstallDir(const std::string& relative, std::string& path)
{
    std::string folder;
    if (const int result = getInstallDir(&folder); result != kFileOk)
        return result;
    path = folder + mSettings->getSeparator() + relative;
    return kFileOk;
}

// Of the mode, only the first letter, "+" and, when writing, "x" count: "rb" reads, "wb" writes,
// "wbx" asks for a new file, "r+" is refused. A null or empty mode reads. The file open before is
// closed in every case, so a failed open leaves the object with none.
int CWinFileIO::openFile(const std::string& path, const char* mode)
{
    if (mFile != nullptr) // one file at a time: never lose a descriptor to a second open
        std::fclose(mFile);
    mFile = nullptr;
    mState = kFileStateClosed;
    const std::string letters = mode != nullptr ? mode : "";
    const bool update = letters.find('+') != std::string::npos;
    const char kind = letters.empty() ? 'r' : letters[0];
    int fd = -1;
    if (kind == 'r' && !update)
    {
        // Never waits on a pipe or a device, and reads nothing but a regular file of a sane size.
        fd = platform::openRegularForReading(path);
        if (fd < 0 && platform::existsButIsRefused(path))
            reportRefusedFile(path);
    }
    else if ((kind == 'w' || kind == 'a') && !update)
    {
        // Never writes through a link at the file's name; "x" makes a file that must be new.
        fd = platform::openRegularForWriting(path, kind == 'a',
                                             letters.find('x') != std::string::npos);
    }
    else
    {
        return kErrOpenFailed; // no caller reads and writes one file
    }
    if (fd >= 0)
    {
        // On success the stream owns the descriptor and fclose releases both; on failure the
        // descriptor has no owner and would leak if it were not closed here. fdopen with "w" does
        // not empty the file: that is left to the call that opened it.
        mFile = fdopen(fd, kind == 'r' ? "r" : (kind == 'a' ? "a" : "w"));
        if (mFile == nullptr)
            ::close(fd);
    }
    mState = mFile != nullptr ? kFileStateOpen : kFileStateClosed;
    return mFile != nullptr ? kFileOk : kErrOpenFailed;
}

// The caller names the export's function type, and call says how to invoke it. The library is
// tried before the install folder, so a missing library answers kErrNotOpen without a folder
// lookup. Both library and folder are locals that last until the call has returned, which the
// function and the c_str() pointer rely on.
template <typename Function, typename Call>
int CWinFileIO::callSupport(const char* exportName, const std::string& sub, Call call)
{
    const dolvect::HelperLibrary library = openSupportLibrary();
    if (!library.loaded())
        return kErrNotOpen;
    std::string folder;
    if (const int result = inInstallDir(sub, folder); result != kFileOk)
        return result;
    const auto function = library.find<Function>(exportName);
    if (function == nullptr)
        return kErrNotOpen;
    return supportResult(call(function, folder.c_str()));
}

int CWinFileIO::fileDialog(const char* exportName, const char* extension, const char* filter,
                           const char* mode, std::string* outPath)
{
    const std::string ext = extension != nullptr ? extension : mSettings->getExportExt();
    const std::string types = filter != nullptr ? filter : mSettings->getFileType();
    const dolvect::HelperLibrary library = openSupportLibrary();
    const auto show = library.find<DolvectFileDialog>(exportName);
    if (show == nullptr)
        return kErrNotOpen;
    const DolvectDialogAnswer* answer = show(ext.c_str(), types.c_str());
    // The same code as for a missing export, so a caller cannot tell the two apart; outPath is
    // untouched in both cases.
    if (answer == nullptr || answer->path == nullptr)
        return kErrNotOpen; // cancelled
    // The answer belongs to the library: copied before it is released.
    std::string path = answer->path;
    // A bare name is completed with the answer's folder: "a.x" and "/home/u" give "/home/u/a.x".
    if (!path.empty() && path.front() != '/' && answer->folder != nullptr)
        path = std::string(answer->folder) + "/" + path;
    // Set before the file is opened, so it holds the chosen path even when openFile fails.
    if (outPath != nullptr)
        *outPath = path;
    return openFile(path, mode);
}

int CWinFileIO::openWithDialog(int, const char* extension, const char* filter, std::string* outPath)
{
    return fileDialog("ShowOpenDialogEx", extension, filter, "rb", outPath);
}

int CWinFileIO::saveWithDialog(int, const char* extension, const char* filter)
{
    return fileDialog("ShowSaveDialogEx", extension, filter, "wb", nullptr);
}

int CWinFileIO::openInInstallDir(const std::string& name, const std::string& mode)
{
    std::string path;
    if (const int result = inInstallDir(name, path); result != kFileOk)
        return result;
    return openFile(path, mode.c_str());
}

int CWinFileIO::open(const std::string& path, const std::string& mode)
{
    // Needs no install folder, so it works, and shows no box about one, when the registry names
    // none.
    return openFile(path, mode.c_str());
}

int CWinFileIO::close()
{
    if (mFile == nullptr)
        return kErrNoFileToClose;
    // fclose gives up the stream even when it fails, so mFile is dropped in both cases; using it
    // again would be undefined.
    const bool flushed = std::fclose(mFile) == 0;
    mFile = nullptr;
    mState = kFileStateClosed;
    return flushed ? kFileOk : kErrShortWrite;
}

int CWinFileIO::write(const void* buffer, std::size_t size, std::size_t count)
{
    if (mFile == nullptr)
        return kErrNotOpen;
    if (buffer == nullptr)
        return kErrMissingArgument;
    // Success means the stream took the data; what is still buffered can fail later, which close()
    // reports. A count of 0 succeeds.
    return std::fwrite(buffer, size, count, mFile) < count ? kErrShortWrite : kFileOk;
}

int CWinFileIO::read(void* buffer, std::size_t size, std::size_t count)
{
    // The count is answered as an int, so one above INT_MAX could not be reported.
    if (mFile == nullptr || buffer == nullptr || count > INT_MAX)
        return kErrMissingArgument;
    // A short read may already have filled part of the buffer and moved the position.
    if (std::fread(buffer, size, count, mFile) < count)
        return kErrEndOfFile;
    return static_cast<int>(count);
}

int CWinFileIO::isEof()
{
    // feof turns true only after a read has tried to pass the end: after reading exactly the last
    // byte, or just opening an empty file, the answer is still 0.
    return mFile == nullptr || std::feof(mFile) != 0 ? 1 : 0;
}

int CWinFileIO::deleteFile(const std::string& name)
{
    std::string path;
    if (const int result = inInstallDir(name, path); result != kFileOk)
        return result;
    std::error_code error;
    // fs::remove would also delete an empty folder, hence the type test. A link is judged and
    // removed as itself, its target left alone.
    if (fs::symlink_status(path, error).type() != fs::file_type::directory)
        fs::remove(path, error);
    return kFileOk;
}

int CWinFileIO::makeDir(const std::string& base, const std::string& name)
{
    std::string path;
    if (const int result = inInstallDir(base + mSettings->getSeparator() + name, path);
        result != kFileOk)
        return result;
    std::error_code error;
    // Makes the last level only, so base must exist already. A folder that is there stays as it
    // is.
    fs::create_directory(path, error);
    return kFileOk;
}

int CWinFileIO::removeDir(const std::string& sub)
{
    return callSupport<DolvectRemove>("RemoveDir", sub,
                                      [](DolvectRemove remove, const char* folder)
                                      { return remove(folder, kRemoveWholeTree); });
}

int CWinFileIO::renameFile(const std::string& base, const std::string& oldName,
                           const std::string& newName)
{
    std::string folder;
    if (const int result = inInstallDir(base, folder); result != kFileOk)
        return result;
    const std::string separator = mSettings->getSeparator();
    const std::string from = folder + separator + oldName;
    const std::string to = folder + separator + newName;
    // A renaming never replaces what already bears the new name.
    if (!exists(to))
        std::rename(from.c_str(), to.c_str());
    return kFileOk;
}

// Unlike renameFile, this takes the place of an existing target and reports a failed renaming.
// POSIX rename replaces in one step, so whoever opens the target finds the old file or the new
// one; the source should be written and closed beforehand.
int CWinFileIO::replaceFile(const std::string& from, const std::string& to)
{
    std::string source;
    std::string target;
    if (const int result = inInstallDir(from, source); result != kFileOk)
        return result;
    if (const int result = inInstallDir(to, target); result != kFileOk)
        return result;
    return std::rename(source.c_str(), target.c_str()) == 0 ? kFileOk : kErrOpenFailed;
}

int CWinFileIO::readLine(int max, char* dest)
{
    // max includes the terminator, so even an empty text needs 1.
    if (mFile == nullptr || dest == nullptr || max < 1)
        return kErrMissingArgument;
    return readRestOfLine(mFile, max, dest);
}

int CWinFileIO::readLong(int* value)
{
    return readInt(value);
}

int CWinFileIO::readFloat(float* value)
{
    // openFile and close change mState and mFile together, so this also guards against a null
    // stream. A null value answers kErrNotOpen here, where readLine answers kErrMissingArgument
    // for a null dest.
    if (mState != kFileStateOpen || value == nullptr)
        return kErrNotOpen;
    return readFloatWord(mFile, value);
}

int CWinFileIO::readInt(int* value)
{
    if (mState != kFileStateOpen || value == nullptr)
        return kErrNotOpen;
    return readDecimal(mFile, value);
}

int CWinFileIO::readToken(char* word, std::size_t size)
{
    // A size of 0 has no room even for the terminator.
    if (mState != kFileStateOpen || word == nullptr || size == 0)
        return kErrNotOpen;
    return readWord(mFile, word, size);
}

int CWinFileIO::tell(int* position)
{
    if (mFile == nullptr || position == nullptr)
        return kErrNotOpen;
    const long offset = std::ftell(mFile);
    // A long can exceed the int handed back; such an offset is refused and position keeps its
    // value.
    if (offset < 0 || offset > INT_MAX)
        return kErrNotOpen;
    *position = static_cast<int>(offset);
    return kFileOk;
}

int CWinFileIO::seek(long position)
{
    // A successful fseek also clears the end-of-file mark, so isEof answers 0 again.
    if (mFile == nullptr || std::fseek(mFile, position, SEEK_SET) != 0)
        return kErrNotOpen;
    return kFileOk;
}

void CWinFileIO::flush()
{
    // Hands buffered data to the system; a failure is not reported here.
    if (mFile != nullptr)
        std::fflush(mFile);
}

// An empty folder answers 0, so a failure shows as a negative result, not as zero.
int CWinFileIO::countWith(const char* exportName, const std::string& sub)
{
    return callSupport<DolvectCount>(
        exportName, sub, [](DolvectCount count, const char* folder) { return count(folder); });
}

int CWinFileIO::listWith(const char* exportName, const std::string& sub, int max,
                         ListNameTable names)
{
    // Tested before the library is loaded, so a null table brings up no message box.
    if (names == nullptr)
        return kErrMissingArgument;
    return callSupport<DolvectList>(exportName, sub,
                                    [&](DolvectList list, const char* folder)
                                    { return list(folder, max, names); });
}

int CWinFileIO::countFiles(const std::string& sub)
{
    return countWith("GetNbFiles", sub);
}

int CWinFileIO::countDirs(const std::string& sub)
{
    return countWith("GetNbDir", sub);
}

// The three listings differ only in the export they name. max is handed on unchecked, so the table
// needs at least max rows.
int CWinFileIO::fileList(const std::string& sub, int max, ListNameTable names)
{
    return listWith("GetFileList", sub, max, names);
}

int CWinFileIO::dirList(const std::string& sub, int max, ListNameTable names)
{
    return listWith("GetDirList", sub, max, names);
}

int CWinFileIO::allList(const std::string& sub, int max, ListNameTable names)
{
    return listWith("GetAllList", sub, max, names);
}
