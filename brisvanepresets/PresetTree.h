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
// Ownership: the tree owns its banks, each bank its sub-banks, each sub-bank its presets, each
// preset its attributes. "All" sub-banks belong to the "All" bank but own no preset. Listeners
// are never deleted by the tree.

#include "PresetTreeView.h"
#include "ReadGate.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CCPFileIO;
class PluginSpecific;
class PresetTreeListener;

class PresetTree
{
public:
    // A tree with no bank yet and an empty "All" bank, keeping settings, which must outlive it.
    explicit PresetTree(PluginSpecific* settings);
    ~PresetTree(); // no reader may still hold a view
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
    // The end of the tree, called once by the last instance after clearLists: forgets the
    // listeners and frees every bank and the "All" bank.
    void close();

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

    // TODO: the tree cache (load, writeCacheFile, readCache and their steps, with the codec,
    // the scratch buffer and the cache code), the process markers (countRunningInstances, the
    // markers, cleanUpAtStart, leaveSession, reloadIfModified with its guard, the instance number
    // and the name table) and the store sanitiser (sanitizeStore and its levels) join this class
    // with those pieces. A reload builds its new banks aside and hands them to replaceBanks.

private:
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
};
