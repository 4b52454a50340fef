/*
 * Takes, hands over and tests flock locks. The two locking functions open a descriptor, lock it
 * and wrap it in a FileLock, whose destructor closes it; when a step fails they return an empty
 * FileLock and leave no descriptor open. probeLock keeps nothing: it tries a shared lock and gives
 * it up with its own descriptor.
 */
#include "FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform
{
namespace
{
// A signal can interrupt a waiting flock, so EINTR tries again. errno stays as the last failure
// set it, and probeLock reads it.
int lockWithRetry(int fd, int operation)
{
    int result = 0;
    do
        result = flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result;
}
} // namespace

FileLock::~FileLock()
{
    release();
}

FileLock::FileLock(FileLock&& other) noexcept : mFd(other.mFd)
{
    other.mFd = -1;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept
{
    // Without this test a self-assignment would close the descriptor and lose the lock.
    if (this != &other)
    {
        release();
        mFd = other.mFd;
        other.mFd = -1;
    }
    return *this;
}

void FileLock::release()
{
    if (mFd >= 0)
        close(mFd); // the lock goes with the descriptor
    mFd = -1;
}

FileLock lockFolder(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FileLock();
    if (lockWithRetry(fd, LOCK_EX) != 0)
    {
        close(fd);
        return FileLock();
    }
    return FileLock(fd);
}

FileLock createLockedFile(const std::string& path, bool* nameTaken)
{
    if (nameTaken != nullptr)
        *nameTaken = false;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        if (nameTaken != nullptr)
            *nameTaken = errno == EEXIST;
        return FileLock();
    }
    if (lockWithRetry(fd, LOCK_EX | LOCK_NB) != 0)
    {
        // O_EXCL proved that this call created the file, so the name may be removed.
        unlink(path.c_str());
        close(fd);
        return FileLock();
    }
    return FileLock(fd);
}

LockProbe probeLock(const std::string& path)
{
    // Non-blocking, so that a pipe bearing the name cannot hold the caller up.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return LockProbe::Unknown;
    struct stat status;
    LockProbe probe = LockProbe::Unknown;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
    {
        // Shared, so that two simultaneous probes do not take each other for holders.
        if (lockWithRetry(fd, LOCK_SH | LOCK_NB) == 0)
            probe = LockProbe::Free; // released with the descriptor below
        else if (errno == EWOULDBLOCK)
            probe = LockProbe::Held;
    }
    close(fd);
    return probe;
}
} // namespace platform
