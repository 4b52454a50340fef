#include "SafeFile.h"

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
} // namespace platform
