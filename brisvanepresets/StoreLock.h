#pragma once

// StoreLock: the one lock of the work that reads or changes the install folder's shared files
// (the markers, the tree cache, the preset store): an exclusive lock on the install folder
// between processes, and inside the process one thread at a time. A thread may hold it again
// while it holds it; the folder lock is taken by the first hold and released by the last.
//
//     const StoreLock::Hold hold = mStoreLock.hold();   // waits for other processes' holds
//
// When the install folder cannot be found or locked, a hold still orders this process's threads
// and the work goes on without the folder lock.

#include "FileLock.h"

#include <mutex>

class PluginSpecific;

class StoreLock
{
public:
    explicit StoreLock(PluginSpecific* settings) : mSettings(settings) {}
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    class [[nodiscard]] Hold
    {
    public:
        explicit Hold(StoreLock& lock);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        StoreLock& mLock;
    };

    // Any thread but the audio thread: waits.
    Hold hold() { return Hold(*this); }

private:
    std::recursive_mutex mMutex;
    int mDepth = 0;             // holds of the thread that holds mMutex
    platform::FileLock mFolder; // while mDepth > 0
    PluginSpecific* mSettings;  // owned by the instrument that created the tree
};
