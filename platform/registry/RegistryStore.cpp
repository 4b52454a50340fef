/*
 * Turns a hive, a key path and a value name into a folder and a file under one root, then reads,
 * writes or lists there. Calls that take a key go through keyFolder, directly or by way of
 * valueFile, so names are checked and lower-cased before the disk is touched. Nothing is cached:
 * the root is worked out from the environment on each call, and failures come back as codes.
 */
#include "RegistryStore.h"

#include "SafeFile.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform::registry
{
namespace fs = std::filesystem;

namespace
{
std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    // An unset variable and an empty one look the same to the callers.
    return value != nullptr ? value : "";
}

std::string homeFolder()
{
    std::string home = environment("HOME");
    if (!home.empty())
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return "";
}

std::string lowerCase(std::string text)
{
    for (char& c : text)
    {
        // Only ASCII letters change, whatever the locale, so the bytes of UTF-8 names stay intact.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// A key part or value name may not climb out of its folder nor name a nested one.
bool isSafeName(const std::string& name)
{
    // The explicit length 2 keeps the NUL in the set of refused characters. A part beginning with
    // "/" would make the path's /= drop the folder built so far.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

int keyFolder(Hive hive, const std::string& keyPath, fs::path& folder)
{
    folder = fs::path(rootFolder()) / (hive == Hive::Machine ? "machine" : "user");
    std::size_t start = 0;
    // With "A\B" the parts end at 1 and at 3, and start becomes 4, past the size, which ends the
    // loop. An empty path yields the hive's own folder. After a bad name, folder holds only the
    // parts before it.
    while (start <= keyPath.size())
    {
        std::size_t end = keyPath.find('\\', start);
        if (end == std::string::npos)
            end = keyPath.size();
        const std::string part = keyPath.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue; // "\Software\\Brisvane\" names the same key as "Software\Brisvane"
        if (!isSafeName(part))
            return kErrRegistryBadName;
        folder /= lowerCase(part);
    }
    return kRegistryOk;
}

int valueFile(Hive hive, const std::string& keyPath, const std::string& valueName, fs::path& folder,
              fs::path& file)
{
    if (!isSafeName(valueName))
        return kErrRegistryBadName;
    if (const int result = keyFolder(hive, keyPath, folder); result != kRegistryOk)
        return result;
    file = folder / lowerCase(valueName);
    return kRegistryOk;
}

bool isFolder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}
} // namespace

std::string rootFolder()
{
    std::string root = environment("BRISVANE_REGISTRY_DIR");
    if (!root.empty())
        return root;
    std::string config = environment("XDG_CONFIG_HOME");
    // With neither variable set and HOME at /home/u, the root is
    // /home/u/.config/brisvane/registry.
    if (config.empty() || config.front() != '/') // the XDG rules ignore a relative folder
        config = homeFolder() + "/.config";
    return config + "/brisvane/registry";
}

int readValue(Hive hive, const std::string& keyPath, const std::string& valueName,
              std::string& value)
{
    fs::path folder;
    fs::path file;
    if (const int result = valueFile(hive, keyPath, valueName, folder, file); result != kRegistryOk)
        return result;
    if (!isFolder(folder))
        return kErrRegistryNoKey;
    // A folder here is a sub-key of the same name, not a value.
    if (isFolder(file))
        return kErrRegistryNoValue;
    // A value is a small regular file: a pipe or a device in its place is no value.
    const int fd = platform::openRegularForReading(file.string(), kMaxValueBytes);
    std::FILE* stream = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (stream == nullptr)
    {
        // The stream owns the descriptor only once fdopen succeeds; until then it must be closed
        // by hand.
        if (fd >= 0)
            close(fd);
        std::error_code error;
        return fs::is_regular_file(file, error) ? kErrRegistryValueTooLong : kErrRegistryNoValue;
    }
    char bytes[kMaxValueBytes];
    const std::size_t length = std::fread(bytes, 1, sizeof bytes, stream);
    const bool failed = std::ferror(stream) != 0;
    std::fclose(stream);
    if (failed)
        return kErrRegistryNoValue;
    // A file of exactly 260 bytes passes the limit at opening and fills the buffer, so it is
    // caught here; 259 bytes is the longest value accepted.
    if (length > kMaxValueBytes - 1)
        return kErrRegistryValueTooLong;
    // The length is given, so NUL bytes inside a value survive.
    value.assign(bytes, length);
    return kRegistryOk;
}

int writeValue(Hive hive, const std::string& keyPath, const std::string& valueName,
               const std::string& value)
{
    if (value.size() > kMaxValueBytes - 1)
        return kErrRegistryValueTooLong;
    fs::path folder;
    fs::path file;
    if (const int result = valueFile(hive, keyPath, valueName, folder, file); result != kRegistryOk)
        return result;
    std::error_code error;
    // The error code only keeps this from throwing; the folder check below decides.
    fs::create_directories(folder, error);
    if (!isFolder(folder))
        return kErrRegistryWriteFailed;

    // A reader sees the old value or the new one, never a part.
    const fs::path temporary =
        folder / ("." + file.filename().string() + "." + std::to_string(getpid()) + ".new");
    (void)std::remove(temporary.c_str()); // one left by a process that was cut short
    const int fd = platform::openRegularForWriting(temporary.string(), false, true);
    std::FILE* stream = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (stream == nullptr)
    {
        if (fd >= 0)
            close(fd);
        return kErrRegistryWriteFailed;
    }
    const bool written = std::fwrite(value.data(), 1, value.size(), stream) == value.size();
    // Closing flushes the buffered bytes, so a full disk may show only now. It has to come before
    // the rename, or a cut-short value could replace the good one.
    const bool closed = std::fclose(stream) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), file.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return kErrRegistryWriteFailed;
    }
    return kRegistryOk;
}

int listSubKeys(Hive hive, const std::string& keyPath, std::vector<std::string>& names)
{
    fs::path folder;
    if (const int result = keyFolder(hive, keyPath, folder); result != kRegistryOk)
        return result;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error)
        return kErrRegistryNoKey;
    // Cleared only once the folder is open, so a missing key leaves the caller's list as it was.
    names.clear();
    for (const fs::directory_entry& entry : entries)
    {
        if (entry.is_directory(error))
            names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no set order.
    std::sort(names.begin(), names.end());
    return kRegistryOk;
}
} // namespace platform::registry
