// The processes that share an install folder: running markers, the clean-up at start, leaving,
// and the reload another process asks for.
//
// A process holds a lock on its own running marker for as long as it runs, and the system drops
// that lock when the process ends, however it ends: a marker that nobody locks was left by a
// process that is gone and is removed when the markers are counted. Numbers are taken under the
// install folder lock, one process at a time, and a number another live process holds is never
// taken again.

#include "PresetTree.h"

#include "Bank.h"
#include "CCPFileIO.h"
#include "CWinFileIO.h"
#include "Chunk.h"
#include "PluginSpecific.h"
#include "StoreListing.h"

#include <memory>

namespace
{
// A process looks this far past its count for a free number before it gives up the marker.
constexpr int kMarkerNumbersTried = 1024;

std::string markerName(const std::string& prefix, int n)
{
    return prefix + std::to_string(n);
}

// Exactly a marker's name: the prefix and a number as markers are written (no sign, no leading
// zero).
bool isMarkerName(const std::string& name, const std::string& prefix)
{
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string number = name.substr(prefix.size());
    if (number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return markerName(prefix, std::stoi(number)) == name;
}

bool opens(CCPFileIO& file, const std::string& name, const char* mode)
{
    if (file.openInInstallDir(name, mode) != kFileOk)
        return false;
    (void)file.close();
    return true;
}

// Restores the reload guard on every way out of a reload.
struct ReloadGuard
{
    std::atomic<bool>& reloading;
    ~ReloadGuard() { reloading = false; }
};
} // namespace

int PresetTree::countRunningInstances()
{
    return static_cast<int>(runningNumbers().size());
}

std::vector<int> PresetTree::runningNumbers()
{
    const StoreLock::Hold hold = mStoreLock.hold();
    std::unique_ptr<CCPFileIO> file(createFileIO(mSettings));
    std::vector<std::string> names;
    std::vector<int> numbers;
    if (!listNames(*file, ".", Listing::Files, names))
        return numbers;
    std::string folder;
    const bool found = findInstallDir(mSettings, &folder) == kFileOk;
    const std::string prefix = mSettings->getRunningFile();
    for (const std::string& name : names)
    {
        if (!isMarkerName(name, prefix))
            continue;
        const platform::LockProbe probe =
            found ? platform::probeLock(folder + mSettings->getSeparator() + name)
                  : platform::LockProbe::Unknown;
        if (probe == platform::LockProbe::Free)
        {
            logRemoval(name, "the process that left it is gone");
            (void)file->deleteFile(name);
            continue;
        }
        // Held, or it cannot be told: counted rather than wrongly thought gone.
        numbers.push_back(std::stoi(name.substr(prefix.size())));
    }
    return numbers;
}

bool PresetTree::askOthersToReload()
{
    const StoreLock::Hold hold = mStoreLock.hold();
    std::unique_ptr<CCPFileIO> file(createFileIO(mSettings));
    bool asked = true;
    for (const int n : runningNumbers())
    {
        if (n == mInstanceNumber && mRunningMarker.held())
            continue;
        asked = opens(*file, markerName(mSettings->getModifiedFile(), n), "w") && asked;
    }
    return asked;
}

int PresetTree::reloadIfModified()
{
    if (!mOnStore || !mStoreWritable || countRunningInstances() <= 1 ||
        !modifiedMarkerExists(mInstanceNumber))
        return 0;
    if (mReloading.exchange(true))
        return 0;
    const ReloadGuard guard{mReloading};
    BankList banks;
    {
        const StoreLock::Hold hold = mStoreLock.hold();
        std::unique_ptr<CCPFileIO> file(createFileIO(mSettings));
        if (!opens(*file, mSettings->getTreeFileName(), "rb"))
            return 0; // the marker stays: a later idle tries again
        BankList scanned;
        const int rewritten = rewriteCache(scanned);
        bool reread = false;
        if (file->openInInstallDir(mSettings->getTreeFileName(), "rb") == kFileOk)
        {
            reread = readCacheFile(file.get(), banks) == kChunkOk;
            (void)file->close();
        }
        // What the cache holds when it reads whole, else the scan that wrote it when that
        // went through; else the old banks stay, and the marker, for a later idle.
        if (!reread)
        {
            if (rewritten != kFileOk)
                return 0;
            banks = std::move(scanned);
        }
        deleteModifiedMarker(mInstanceNumber);
    }
    replaceBanks(std::move(banks));
    return 0;
}

void PresetTree::takeInstanceNumber()
{
    int n = countRunningInstances() + 1;
    bool nameTaken = false;
    for (int tried = 0; tried < kMarkerNumbersTried; ++tried, ++n)
    {
        if (createRunningMarker(n, &nameTaken) || !nameTaken)
            break;
    }
    mInstanceNumber = n;
}

bool PresetTree::createRunningMarker(int n, bool* nameTaken)
{
    *nameTaken = false;
    std::string folder;
    if (findInstallDir(mSettings, &folder) != kFileOk)
        return false;
    mRunningMarker = platform::createLockedFile(
        folder + mSettings->getSeparator() + markerName(mSettings->getRunningFile(), n), nameTaken);
    return mRunningMarker.held();
}

void PresetTree::deleteRunningMarker(int n)
{
    // Only a marker this process made: the name may belong to another process otherwise.
    if (!mRunningMarker.held())
        return;
    std::unique_ptr<CCPFileIO> file(createFileIO(mSettings));
    (void)file->deleteFile(markerName(mSettings->getRunningFile(), n));
    mRunningMarker.release();
}

bool PresetTree::modifiedMarkerExists(int n)
{
    std::unique_ptr<CCPFileIO> file(createFileIO(mSettings));
    return opens(*file, markerName(mSettings->getModifiedFile(), n), "r");
}

void PresetTree::deleteModifiedMarker(int n)
{
    std::unique_ptr<CCPFileIO> file(createFileIO(mSettings));
    (void)file->deleteFile(markerName(mSettings->getModifiedFile(), n));
}

void PresetTree::cleanUpAtStart()
{
    std::unique_ptr<CCPFileIO> file(createFileIO(mSettings));
    // The last process to end vouched for its cache; any other start may follow a crash, or
    // changes another process made, and scans the store.
    if (opens(*file, mSettings->getSessionFileName(), "rb"))
        (void)file->deleteFile(mSettings->getSessionFileName());
    else if (opens(*file, mSettings->getTreeFileName(), "rb"))
        (void)file->deleteFile(mSettings->getTreeFileName());
}

void PresetTree::leaveSession()
{
    const StoreLock::Hold hold = mStoreLock.hold();
    if (mStoreWritable && mRunningMarker.held() && countRunningInstances() == 1)
    {
        std::unique_ptr<CCPFileIO> file(createFileIO(mSettings));
        if (file->openInInstallDir(mSettings->getSessionFileName(), "wb") == kFileOk)
            (void)file->close();
    }
    deleteRunningMarker(mInstanceNumber);
}
