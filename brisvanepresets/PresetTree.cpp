/*
 * Publishes the preset tree as snapshots: a writer holds mWriting, prepares a new snapshot
 * privately and hands it to publish, which swaps the pointer and frees the old snapshot once its
 * readers have left the gate. Readers go through view, which does not take mWriting. Beside the
 * real banks, a snapshot carries the aggregated "All" bank, which points at the same Preset
 * objects and therefore needs their banks kept alive. A tree on the store also takes the store
 * lock, to load at construction and to leave cache and marker in close.
 */
#include "PresetTree.h"

#include "Bank.h"
#include "CCPFileIO.h"
#include "CWinFileIO.h"
#include "MessageBox.h"
#include "PluginSpecific.h"
#include "Preset.h"
#include "PresetStore.h"
#include "PresetTreeListener.h"
#include "SubBank.h"
#include "TreeSnapshot.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
constexpr const char* kStoreCaption = "Alert";
} // namespace

PresetTree::PresetTree(PluginSpecific* settings, InMemory)
    : mPublished(nullptr), mSettings(settings), mStoreLock(settings)
{
    // A snapshot must be in place before buildAllBank runs, since current dereferences the
    // published pointer unchecked.
    mPublished.store(emptySnapshot().release());
    buildAllBank();
}

PresetTree::PresetTree(PluginSpecific* settings) : PresetTree(settings, kInMemory)
{
    mOnStore = true;
    BankList banks;
    {
        // Covers checking, cleaning up and loading as one step towards other processes; it is
        // released before replaceBanks publishes the result.
        const StoreLock::Hold hold = mStoreLock.hold();
        mStoreWritable = checkStoreFolder();
        takeInstanceNumber();
        std::memcpy(mCode, "0000", sizeof mCode);
        if (mStoreWritable)
            cleanUpAtStart();
        (void)loadBanks(banks);
    }
    replaceBanks(std::move(banks));
}

bool PresetTree::checkStoreFolder()
{
    std::string install;
    if (findInstallDir(mSettings, &install) != kFileOk)
        return true; // every operation fails on its own, with its own message
    const std::string separator = mSettings->getSeparator();
    const std::string store = install + separator + mSettings->getSavePath();
    std::error_code error;
    // symlink_status looks at the link itself; status would follow it and report the target
    // folder. A missing folder raises no exception: its status is simply not a directory, which
    // leads to the second message below.
    const fs::file_status status = fs::symlink_status(store, error);
    const char* why = nullptr;
    if (fs::is_symlink(status))
    {
        why = "is a symbolic link: the presets are read through it, and nothing is written";
    }
    else
    {
        // A store holds the MIDI-learn map or a first bank with its name file; a folder that
        // holds neither is someone else's, and nothing of it is changed.
        const std::string map = install + separator + mSettings->getSavePathMidiControl();
        // With the default settings this is <install>/save/P0/NomPreset.
        const std::string firstBank =
            store + separator + kBankLetter + "0" + separator + kBankNameFile;
        if (!fs::is_directory(status) || (!fs::exists(fs::symlink_status(map, error)) &&
                                          !fs::exists(fs::symlink_status(firstBank, error))))
            why = "holds no preset store: nothing in the install folder is changed";
    }
    if (why == nullptr)
        return true;
    const std::string text = "The preset folder " + store + " " + why;
    platform::messageBox(text.c_str(), kStoreCaption, platform::kMessageBoxOk);
    return false;
}

PresetTree::~PresetTree()
{
    // No gate is waited for here, so every view must be gone before the tree is. The session is
    // not ended either; that is the work of close.
    delete mPublished.load();
}

PresetTreeView PresetTree::view() const
{
    // Counted before the load: a writer that replaces this snapshot then waits for the view.
    const int side = mGate.enter();
    return PresetTreeView(mGate, side, *mPublished.load());
}

std::string PresetTree::bankFolderPath(int i) const
{
    // The leading :: is needed: inside the class the bare name finds this one-argument member, not
    // the free function.
    return ::bankFolderPath(mSettings, i);
}

// Takes positions in the real banks; for a preset picked from "All" these are its origin numbers,
// not its place in "All". Null when the file does not open; otherwise the caller owns the open
// file.
std::unique_ptr<CCPFileIO> PresetTree::openPresetParameters(int bank, int subBank, int preset) const
{
    std::unique_ptr<CCPFileIO> file(createFileIO(mSettings));
    const std::string path = presetParametersPath(mSettings, bankFolderPath(bank), subBank, preset);
    if (file->openInInstallDir(path, "rt") != kFileOk)
        return nullptr;
    return file;
}

int PresetTree::createBankFolder(const std::string& name, int i)
{
    // Only a tree on the store is held back by the result of checkStoreFolder; a tree made in
    // memory goes straight on.
    if (mOnStore && !mStoreWritable)
        return kErrOpenFailed;
    return createStoreFolder(mSettings, mSettings->getSavePath(), StoreLevel::Bank, i, name);
}

void PresetTree::addBank(std::unique_ptr<Bank> bank, bool writeToDisk)
{
    if (bank == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(mWriting);
    // The copy is shallow: both snapshots share the Bank objects through shared pointers, and only
    // the lists are separate.
    auto next = std::make_unique<TreeSnapshot>(current());
    const Bank& added = *bank;
    appendBank(*next, std::move(bank));
    // Must follow appendBank, which assigns the index that becomes the folder number: with three
    // banks present the new one gets 3 and goes to save/P3. A failed write does not keep the bank
    // out of the tree.
    if (writeToDisk)
        (void)createBankFolder(added.getName(), added.getIndex());
    publish(std::move(next), false);
}

void PresetTree::buildAllBank()
{
    std::lock_guard<std::recursive_mutex> lock(mWriting);
    auto next = std::make_unique<TreeSnapshot>(current());
    // A new "All" bank that starts as a copy: the published one may be in a reader's hands.
    next->allBank = copyOfAllBank(*next->allBank);
    mergeIntoAllBank(*next);
    publish(std::move(next), false);
}

void PresetTree::rebuildAllBank()
{
    std::lock_guard<std::recursive_mutex> lock(mWriting);
    auto next = std::make_unique<TreeSnapshot>(current());
    // Starting from an empty "All" bank, with its sources cleared, drops presets of banks that are
    // no longer in the list; buildAllBank would carry them over.
    next->allBank = std::make_shared<Bank>(mSettings);
    next->allBankSources.clear();
    mergeIntoAllBank(*next);
    publish(std::move(next), false);
}

void PresetTree::replaceBanks(std::vector<std::unique_ptr<Bank>> banks)
{
    std::lock_guard<std::recursive_mutex> lock(mWriting);
    auto next = emptySnapshot();
    // Null entries are skipped and take no index: A, null, B become banks 0 and 1.
    for (auto& bank : banks)
        appendBank(*next, std::move(bank));
    mergeIntoAllBank(*next);
    publish(std::move(next), true);
}

void PresetTree::clearLists()
{
    std::lock_guard<std::recursive_mutex> lock(mWriting);
    mListeners.clear();
    auto next = std::make_unique<TreeSnapshot>(current());
    // "All" and its sources stay, so the presets it lists remain alive although their banks have
    // left the list.
    next->banks.clear();
    publish(std::move(next), false);
}

void PresetTree::close()
{
    if (mOnStore)
    {
        // One hold for both, so that no other process comes between the cache this process
        // leaves and the clean-shutdown marker that vouches for it.
        const StoreLock::Hold hold = mStoreLock.hold();
        BankList scanned;
        if (mStoreWritable)
            (void)rewriteCache(scanned);
        leaveSession();
        // Makes a second close skip the cache and the marker.
        mOnStore = false;
    }
    std::lock_guard<std::recursive_mutex> lock(mWriting);
    mListeners.clear();
    // An empty snapshot rather than null, so that view still works after closing.
    publish(emptySnapshot(), false);
}

void PresetTree::addListener(PresetTreeListener* listener)
{
    if (listener == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(mWriting);
    // Not owned, and not checked for duplicates: a listener added twice is called twice per notice
    // and needs two removals.
    mListeners.push_back(listener);
}

void PresetTree::removeListener(PresetTreeListener* listener)
{
    // Waits for a pass running on another thread, so once this returns, that pass no longer calls
    // the listener.
    std::lock_guard<std::recursive_mutex> lock(mWriting);
    const auto found = std::find(mListeners.begin(), mListeners.end(), listener);
    if (found != mListeners.end())
        mListeners.erase(found);
}

void PresetTree::notifyBankListChanged()
{
    notify(&PresetTreeListener::bankListChanged);
}

void PresetTree::notifySubBankListChanged()
{
    notify(&PresetTreeListener::subBankListChanged);
}

void PresetTree::notifyPresetListChanged()
{
    notify(&PresetTreeListener::presetListChanged);
}

void PresetTree::notify(void (PresetTreeListener::*notice)())
{
    // The mutex is recursive because publish arrives here with it already held, and a listener may
    // call back into the tree.
    std::lock_guard<std::recursive_mutex> lock(mWriting);
    // The pass goes over the list as it stood when it began, so that a listener may change the
    // list from inside its notice; one it removed meanwhile is skipped, never called.
    const std::vector<PresetTreeListener*> pass = mListeners;
    for (PresetTreeListener* listener : pass)
    {
        if (std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
            (listener->*notice)();
    }
}

const TreeSnapshot& PresetTree::current() const
{
    // Relaxed is enough because callers hold mWriting, under which the pointer is replaced. The
    // reference is good only until the caller publishes.
    return *mPublished.load(std::memory_order_relaxed);
}

void PresetTree::publish(std::unique_ptr<TreeSnapshot> next, bool tellListeners)
{
    // Owns the old snapshot until the function returns, hence until after the wait below; freeing
    // it earlier would pull it from under a view. Listeners are told after the swap, so they find
    // the new tree. A caller must not hold a view itself, or the wait would be for its own thread.
    const std::unique_ptr<const TreeSnapshot> replaced(mPublished.exchange(next.release()));
    if (tellListeners)
    {
        notifyBankListChanged();
        notifySubBankListChanged();
        notifyPresetListChanged();
    }
    mGate.waitForReaders();
}

std::unique_ptr<TreeSnapshot> PresetTree::emptySnapshot() const
{
    auto snapshot = std::make_unique<TreeSnapshot>();
    // allBank is never left null: merging and copying dereference it without a check.
    snapshot->allBank = std::make_shared<Bank>(mSettings);
    return snapshot;
}

void PresetTree::appendBank(TreeSnapshot& snapshot, std::unique_ptr<Bank> bank) const
{
    if (bank == nullptr)
        return;
    // The size before the push is the position the bank is about to take, so index and position
    // agree.
    bank->mIndex = static_cast<int>(snapshot.banks.size());
    snapshot.banks.push_back(std::move(bank));
}

void PresetTree::mergeIntoAllBank(TreeSnapshot& snapshot) const
{
    Bank& all = *snapshot.allBank;
    for (std::size_t i = 0; i < snapshot.banks.size(); ++i)
    {
        const Bank& bank = *snapshot.banks[i];
        for (std::size_t j = 0; j < bank.mSubBanks.size(); ++j)
        {
            const SubBank& subBank = *bank.mSubBanks[j];
            SubBank* merged = nullptr;
            // Sub-banks of the same name from different banks share one entry in "All". If banks 0
            // and 1 each have "Bass" as sub-bank 0, both feed one "Bass", and the first preset
            // from bank 1 carries origin 1, 0, 0.
            if (const int found = all.findSubBank(subBank.getName()); found >= 0)
            {
                merged = all.mSubBanks[found];
            }
            else
            {
                auto created = std::make_unique<SubBank>(mSettings);
                (void)created->setName(subBank.getName());
                // Taken before ownership moves away on the next line.
                merged = created.get();
                all.addSubBank(std::move(created), "", false);
            }
            for (std::size_t k = 0; k < subBank.mPresets.size(); ++k)
            {
                Preset* preset = subBank.mPresets[k];
                preset->mOriginBank.store(static_cast<int>(i), std::memory_order_relaxed);
                preset->mOriginSubBank.store(static_cast<int>(j), std::memory_order_relaxed);
                preset->mOriginIndex.store(static_cast<int>(k), std::memory_order_relaxed);
                merged->addPresetReference(preset);
            }
        }
        auto& sources = snapshot.allBankSources;
        // Compares pointers, so a bank merged again is still held only once.
        if (std::find(sources.begin(), sources.end(), snapshot.banks[i]) == sources.end())
            sources.push_back(snapshot.banks[i]);
    }
}

std::shared_ptr<Bank> PresetTree::copyOfAllBank(const Bank& allBank) const
{
    auto copy = std::make_shared<Bank>(mSettings);
    for (const SubBank* subBank : allBank.mSubBanks)
    {
        // Sub-banks are made anew because merging adds to them; the presets are shared, not
        // copied.
        auto listed = std::make_unique<SubBank>(mSettings);
        (void)listed->setName(subBank->getName());
        for (Preset* preset : subBank->mPresets)
            listed->addPresetReference(preset);
        copy->addSubBank(std::move(listed), "", false);
    }
    return copy;
}
