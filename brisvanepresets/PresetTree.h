#pragma once

// PresetTree: the in-memory picture of the preset store, one per process, shared by every
// instrument instance in it. A list of banks, each with sub-banks, each with presets (Bank,
// SubBank, Preset), read from the store folders (see PresetStore.h), and after them the "All"
// bank, which gathers the sub-banks of every bank by name: one "All" sub-bank per distinct name,
// in the order names first appear, listing the presets of every sub-bank of that name bank by
// bank. Those are the real Preset objects, each stamped with its origin, the real bank, sub-bank
// and index where its parameter text lies.
//
// Threads. The instrument reads names, counts and presets from the host's threads, the audio
// thread included (a MIDI program change); the preset bar reads them on the user-interface
// thread, where a reload replaces the banks. Readers never lock and never wait: the banks are
// published as an immutable snapshot that a change replaces whole, in one atomic exchange, so a
// reader sees the tree before the change or after it, never between. A replaced snapshot is
// freed only after the listeners were told and once no reader can still hold it (ReadGate).
//
//     const PresetTreeView now = tree.view();    // pins one snapshot: pointers stay valid
//     const int count = tree.getBankCount();     // one lookup, on the snapshot of the moment
//
// Changes (adding banks, building the "All" bank, replacing the banks, listeners) are made one
// at a time, under a lock that readers never take.
//
// On disk. The tree of a process lives beside the other processes that share the install folder
// and its preset store, and meets them through small files there:
//
//     running<n>    this process's running marker, n its instance number, held locked for the
//                   tree's life: a marker nobody locks was left by a process that is gone
//     modified<n>   asks process n to read the store again (reloadIfModified)
//     session.dat   left by the last process to end: the cache it wrote can be trusted
//     ptcf.dat      the tree cache: the banks as a scan of the store found them (Chunk.h)
//
// Every piece of work on these files and on the store (taking the number, the clean-up at start
// and the load, every rewrite of the cache, the sanitiser, leaving) holds an exclusive lock on
// the install folder (StoreLock), so processes do it one at a time; the cache is written aside
// and renamed over the old one, so no process ever reads half a cache. The banks of a load or a
// reload are built aside and replace the old ones in one change: readers never see part of a
// tree, and what cannot be read whole never replaces what was there.
//
// Ownership: the tree owns its banks, each bank its sub-banks, each sub-bank its presets, each
// preset its attributes. "All" sub-banks belong to the "All" bank but own no preset. Listeners
// are never deleted by the tree.

#include "FileLock.h"
#include "PresetTreeView.h"
#include "ReadGate.h"
#include "StoreLock.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CCPFileIO;
class PluginSpecific;
class PresetTreeListener;
class StoreEditor;

// Answers of PresetTree::changeStore.
constexpr int kStoreChangeOk = 0;
constexpr int kErrStoreReadOnly = -1;         // the store is only read: nothing is written
constexpr int kErrStoreChangedElsewhere = -2; // another process changed it since it was read
constexpr int kErrStoreNotChanged = -3;       // the change could not be made
constexpr int kErrStoreNotAnnounced = -4;     // changed, but the cache or a reload request failed

using BankList = std::vector<std::unique_ptr<Bank>>;

class PresetTree
{
public:
    struct InMemory
    {
        explicit InMemory() = default;
    };
    static constexpr InMemory kInMemory{};

    // The process's tree on its store, keeping settings, which must outlive it: takes the
    // instance number and this process's running marker, cleans up after the last session and
    // loads the banks from the cache or the store. Any thread (the one that creates the first
    // instrument of the process); waits while another process works on the install folder.
    explicit PresetTree(PluginSpecific* settings);
    // A tree in memory only, with no bank yet and an empty "All" bank: it reads and writes
    // nothing on disk by itself, takes no marker, and its close leaves the disk alone.
    PresetTree(PluginSpecific* settings, InMemory);
    ~PresetTree(); // no reader may still hold a view; a running marker still held goes stale
    PresetTree(const PresetTree&) = delete;
    PresetTree& operator=(const PresetTree&) = delete;

    // Reading, any thread.
    PresetTreeView view() const;
    // The lookups of PresetTreeView, each on the snapshot of the moment. The names are copies;
    // the audio thread reads them through a view, which copies nothing.
    int getRealBankCount() const { return view().getRealBankCount(); }
    int getBankCount() const { return view().getBankCount(); }
    int findBank(const char* name) const { return view().findBank(name); }
    bool isUserBank(int i) const { return view().isUserBank(i); }
    std::string getBankName(int i) const { return view().getBankName(i); }
    std::string getSubBankName(int i, int j) const { return view().getSubBankName(i, j); }
    std::string getPresetName(int i, int j, int k) const { return view().getPresetName(i, j, k); }
    int getSubBankCount(int i) const { return view().getSubBankCount(i); }
    int getPresetCount(int i, int j) const { return view().getPresetCount(i, j); }

    // The store, any thread (not the audio thread's budget: these touch files).
    // save/P<i>, relative to the install folder.
    std::string bankFolderPath(int i) const;
    // The parameter text of preset (bank, subBank, preset) of the real banks, open for reading
    // ("rt"); null when it does not open. For a preset reached through the "All" bank pass its
    // origin.
    std::unique_ptr<CCPFileIO> openPresetParameters(int bank, int subBank, int preset) const;
    // Creates the folder P<i> and its name file holding name (a user bank): 0, or the code of the
    // file access that failed.
    [[nodiscard]] int createBankFolder(const std::string& name, int i);

    // The tree cache, any thread but the audio thread; each waits for the install folder lock.
    // Like the changes below, none of these that replace the banks may be called by a thread
    // that holds a view of the tree.
    // Builds the banks from the cache when it can be read whole, else from a scan of the store,
    // which writes a new cache: 0, the scan's code, or kErrChunkReadShort when the install
    // folder cannot be read. Listeners are told as for a reload.
    int load();
    // Scans the store and replaces the cache with what it found; with build the tree takes the
    // banks found too. 0, or the code of the name file that stopped the scan; a cache that
    // cannot be written whole is removed rather than left behind, stale or partial.
    int writeCacheFile(bool build);
    // Reads a cache from file, open for reading, and replaces the banks with what it holds when
    // it reads whole: 0, or the first failure (kErrNoChunkFile, kErrChunkReadShort,
    // kErrChunkTooLong, kErrCacheCountBelowOne), and then the banks stay as they were.
    int readCache(CCPFileIO* file);

    // The processes sharing the install folder, any thread but the audio thread.
    // The running markers that a live process holds. Markers left by processes that are gone
    // are removed on the way; 0 when the install folder cannot be listed.
    int countRunningInstances();
    // False when the store folder is a symbolic link, or holds no store (neither the MIDI-learn
    // map nor a first bank with its name file): the store is then only read, and nothing of the
    // install folder is written but the running marker (a message said so at construction).
    bool storeIsWritable() const { return mStoreWritable; }
    // This process's number (its running marker's), taken at construction; 0 in memory only.
    int getInstanceNumber() const { return mInstanceNumber; }
    // The editor's idle, user-interface thread: when another process runs and this process's
    // reload marker is there, rereads the store and replaces the banks (see replaceBanks), then
    // removes the marker. A reread that fails keeps the old banks and the marker, for a later
    // idle. Always 0.
    int reloadIfModified();
    // The store sanitiser: when this process is the only one running, brings the store into
    // the shape the scan expects (only the files and folders the layout names, every name file,
    // a first child at each level, folders numbered 0, 1, 2, ...) and, when that changed the
    // store, rebuilds the banks from it. What it takes out is moved, as it is, into
    // save-removed/<date and time>/ beside the store, at its path in the store, and written to
    // stderr; nothing is deleted. Nothing is done on a store that is only read (see
    // storeIsWritable). Always 0.
    int sanitizeStore();

    // Changing, one thread at a time (the user-interface thread). None of these may be called
    // by a thread that holds a view of the tree.

    // Appends bank (nothing for null) at index getRealBankCount(); with writeToDisk also
    // creates its folder. The "All" bank is left as it is until it is built again.
    void addBank(std::unique_ptr<Bank> bank, bool writeToDisk);
    // Merges every real bank, in order, into the "All" bank, stamping each preset's origin; run
    // after every load of the tree.
    void buildAllBank();
    // Empties the "All" bank and builds it again.
    void rebuildAllBank();
    // Replaces the whole bank list with banks (nulls skipped) and the "All" bank with one built
    // from them, as one change; then tells every listener, a pass of bankListChanged, one of
    // subBankListChanged, one of presetListChanged, and only then frees the banks replaced, once
    // no reader holds them.
    void replaceBanks(std::vector<std::unique_ptr<Bank>> banks);
    // Empties the bank list and the listener list. The "All" bank stays as it is, with the banks
    // whose presets it lists.
    void clearLists();
    // The end of the tree, called once by the last instance after clearLists: on its store
    // rewrites the cache, leaves the clean-shutdown marker when no other process runs and
    // removes this process's running marker; then forgets the listeners and frees every bank
    // and the "All" bank.
    void close();

    // A change of the store, one short transaction under the store lock (the user-interface
    // thread; not by a thread that holds a view of the tree). First the store is scanned: when
    // it no longer holds what this tree shows, another process changed it since this one read
    // it, nothing is written and the tree takes the store as it now stands
    // (kErrStoreChangedElsewhere): the indexes the change was meant for may name other entries.
    // Then change writes through the editor, and answers whether it could; a change that
    // cannot be made whole leaves the store as it was (kErrStoreNotChanged), as the editor's
    // operations do. Once made, the cache is rewritten, every other running process is asked
    // to read the store again (its reload marker), and this tree takes the store as it now
    // stands, the listeners told. kStoreChangeOk only when all of that was written; otherwise
    // why holds the reason. Nothing is ever written on a store that is only read.
    int changeStore(const std::function<bool(StoreEditor&)>& change, std::string& why);

    // Listeners, on any thread but one that holds a view of the tree (a change in progress may
    // be waiting for that view). In registration order, duplicates included; null is ignored.
    void addListener(PresetTreeListener* listener);
    // Removes the first registration of listener; nothing when it has none. Once this returns,
    // the listener hears nothing more.
    void removeListener(PresetTreeListener* listener);
    // Tell every listener, in list order. A listener removed during a pass is not told.
    void notifyBankListChanged();
    void notifySubBankListChanged();
    void notifyPresetListChanged();

private:
    struct FolderLevel;

    // Each of these runs under the store lock.
    int loadBanks(BankList& banks);
    // The scan's code; cacheWritten, when given, tells whether a whole cache replaced the old.
    int rewriteCache(BankList& banks, bool* cacheWritten = nullptr);
    int scanStore(BankList& banks);
    bool holdsStore(const BankList& scanned) const;
    // Creates the reload marker of every other running process: false when one could not be.
    bool askOthersToReload();
    std::vector<int> runningNumbers();
    int readCacheFile(CCPFileIO* file, BankList& banks);
    bool checkStoreFolder();
    void takeInstanceNumber();
    bool createRunningMarker(int n, bool* nameTaken);
    void deleteRunningMarker(int n);
    bool modifiedMarkerExists(int n);
    void deleteModifiedMarker(int n);
    void cleanUpAtStart();
    void leaveSession();
    int sanitizeBankFolder(int bank);
    int sanitizeSubBankFolder(int bank, int subBank);
    int sanitizePresetFolder(int bank, int subBank, int preset);
    void sanitizeFolder(const std::string& folder, const FolderLevel& level,
                        const std::function<void(int)>& sanitizeChild);
    void removeEntry(CCPFileIO& file, const std::string& folder, const std::string& name,
                     bool isFolder);
    void writeNewFile(CCPFileIO& file, const std::string& path, const std::string& bytes);
    // Moves an entry of the store (path relative to the install folder) into this run's folder
    // beside the store: where it went, relative to the install folder, or empty when it stays.
    std::string moveAside(const std::string& path);

    const TreeSnapshot& current() const; // the writer's view of its own last publication
    // Publishes next; with tellListeners runs the three passes; frees the replaced snapshot once
    // no reader can still hold it.
    void publish(std::unique_ptr<TreeSnapshot> next, bool tellListeners);
    std::unique_ptr<TreeSnapshot> emptySnapshot() const;
    void appendBank(TreeSnapshot& snapshot, std::unique_ptr<Bank> bank) const;
    void mergeIntoAllBank(TreeSnapshot& snapshot) const;
    std::shared_ptr<Bank> copyOfAllBank(const Bank& allBank) const;
    void notify(void (PresetTreeListener::*notice)());

    std::vector<PresetTreeListener*> mListeners; // not owned
    std::atomic<const TreeSnapshot*> mPublished; // owned; never null
    ReadGate mGate;
    // Held by every change and every notification pass; recursive, so that a listener may
    // register, leave or change the tree from inside a notice.
    std::recursive_mutex mWriting;
    PluginSpecific* mSettings; // of the instance that created the tree; owned by it

    // The disk side; under mStoreLock but for mReloading.
    StoreLock mStoreLock;
    bool mOnStore = false;
    bool mStoreWritable = false; // on a store that may be written (see storeIsWritable)
    int mInstanceNumber = 0;
    platform::FileLock mRunningMarker;    // this process's, while it runs
    char mCode[4] = {'0', '0', '0', '0'}; // carried in the cache's first chunk
    std::atomic<bool> mReloading{false};  // a reload in progress
    int mSanitizerChanges = 0;            // of the sanitiser's run in progress
    std::string mRemovedRun;              // its folder beside the store, once it moved one
};
