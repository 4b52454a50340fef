/*
 * Counts nested holds under a recursive mutex, so that only the outermost one touches the folder
 * lock.
 */
#include "StoreLock.h"

#include "CWinFileIO.h"

#include <string>

StoreLock::Hold::Hold(StoreLock& lock) : mLock(lock)
{
    mLock.mMutex.lock();
    if (mLock.mDepth++ == 0)
    {
        std::string folder;
        if (findInstallDir(mLock.mSettings, &folder) == kFileOk)
            mLock.mFolder = platform::lockFolder(folder);
    }
}

StoreLock::Hold::~Hold()
{
    if (--mLock.mDepth == 0)
        mLock.mFolder.release();
    // Last, because the mutex guards mDepth and mFolder.
    mLock.mMutex.unlock();
}
