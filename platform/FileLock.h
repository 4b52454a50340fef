#pragma once

// Locks between processes: an advisory lock (flock) on a whole folder or file, held through an
// open descriptor for as long as a FileLock holds it. A lock belongs to its descriptor, so two
// FileLocks of one file exclude each other inside one process as well as across processes, and
// the system drops a lock when its holder ends, however it ends: a lock that nobody holds marks
// a holder that is gone. Descriptors are closed on exec, so a program started from this process
// never inherits a lock.
//
//     const platform::FileLock folder = platform::lockFolder("/home/u/tessaphon");  // waits
//     bool taken = false;
//     platform::FileLock mine = platform::createLockedFile("/home/u/tessaphon/x1", &taken);
//     platform::probeLock("/home/u/tessaphon/x1");   // LockProbe::Held, while mine lives
//
// Paths are absolute. Any thread; the calls that wait say so.

#include <string>

namespace platform
{
class FileLock
{
public:
    FileLock() = default;
    ~FileLock(); // releases
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return mFd >= 0; }
    void release();

private:
    friend FileLock lockFolder(const std::string& path);
    friend FileLock createLockedFile(const std::string& path, bool* nameTaken);
    explicit FileLock(int fd) : mFd(fd) {}

    int mFd = -1;
};

// Waits until the folder at path can be locked exclusively and locks it. Not held() when the
// folder cannot be opened, or its file system keeps no locks.
FileLock lockFolder(const std::string& path);

// Creates the empty file at path and locks it exclusively. Never opens what already bears that
// name (nameTaken is then set) and never goes through a link. Not held() when nothing was
// created, or the lock was refused (the file is then removed again).
FileLock createLockedFile(const std::string& path, bool* nameTaken);

enum class LockProbe
{
    Free,    // nobody holds a lock on the file
    Held,    // someone does
    Unknown, // it cannot be told: missing, a link, not a plain file, unreadable, or no locks there
};

// Whether someone holds a lock on the file at path; never waits.
LockProbe probeLock(const std::string& path);
} // namespace platform
