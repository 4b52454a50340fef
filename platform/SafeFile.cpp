#include "SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
bool isRegularWithin(int fd, std::size_t maxBytes)
{
    struct stat status;
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
           static_cast<unsigned long long>(status.st_size) <= maxBytes;
}

// Reads and writes of a regular file never wait anyway; the flag only kept the open itself
// from waiting on a pipe.
int keepIf(int fd, bool keep)
{
    if (fd < 0)
        return -1;
    if (!keep)
    {
        close(fd);
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}
} // namespace

int openRegularForReading(const std::string& path, std::size_t maxBytes)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return keepIf(fd, fd >= 0 && isRegularWithin(fd, maxBytes));
}

int openRegularForWriting(const std::string& path, bool append, bool exclusive)
{
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    flags |= append ? O_APPEND : 0;
    flags |= exclusive ? O_EXCL : 0;
    const int fd = open(path.c_str(), flags, 0644);
    struct stat status;
    const bool regular = fd >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    // Emptied only once it is known to be a regular file: a device is never truncated.
    if (regular && !append && ftruncate(fd, 0) != 0)
        return keepIf(fd, false);
    return keepIf(fd, regular);
}

bool existsButIsRefused(const std::string& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return false;
    return !S_ISREG(status.st_mode) ||
           static_cast<unsigned long long>(status.st_size) > kMaxReadFileBytes;
}

bool replaceFileAtomically(const std::string& path, const std::string& bytes, std::string& why)
{
    const std::string fresh = path + kNewFileSuffix;
    const auto failed = [&](const char* what, int error)
    {
        why = std::string(what) + " " + fresh + ": " + std::strerror(error);
        return false;
    };
    // A new file of its own: whatever bears its name (one left by a write cut short, a link
    // planted there) is removed first, never written through; a folder there stops the write.
    struct stat status;
    if (lstat(fresh.c_str(), &status) == 0 && !S_ISDIR(status.st_mode))
        (void)unlink(fresh.c_str());
    const int fd = openRegularForWriting(fresh, false, true);
    if (fd < 0)
        return failed("Cannot create", errno);
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    int error = 0;
    while (left > 0 && error == 0)
    {
        const ssize_t written = write(fd, at, left);
        if (written < 0 && errno != EINTR)
            error = errno;
        else if (written > 0)
        {
            at += written;
            left -= static_cast<std::size_t>(written);
        }
    }
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(fresh.c_str(), path.c_str()) != 0)
    {
        error = errno;
        (void)unlink(fresh.c_str());
        why = "Cannot replace " + path + ": " + std::strerror(error);
        return false;
    }
    if (error != 0)
    {
        (void)unlink(fresh.c_str());
        return failed("Cannot write", error);
    }
    return true;
}
} // namespace platform
