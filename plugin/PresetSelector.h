#pragma once

// PresetSelector: the instrument's side of the process-wide preset tree. It joins and leaves
// the tree every instance of the process shares, keeps the selection (bank, sub-bank and preset
// indexes, the counts cached from the tree, the names of the preset last loaded and the names
// by which the selection is found again after a reload), lists the tree for the preset bar, and
// loads the selected preset's parameter text into the program.
//
// Threads: the user-interface thread (the bar, the tree's reloads), the constructor, and the
// audio thread for a MIDI program change. On the audio thread a load reads the texts read
// ahead at creation and after every reload of the tree, so it opens no file there; the texts
// are published for lock-free readers.

#include "brisvanepresets/ReadGate.h"
#include "interface/PresetBrowser.h"
#include "parameters/PresetSelection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class PluginSpecific;
class PresetTexts;
class PresetTree;
class PresetTreeListener;
class PresetTreeView;
class ProgramStore;
class StoreEditor;

// What a load asks of the instrument around it.
class PresetLoadHost
{
public:
    virtual void silenceForLoad() = 0;           // every key released before a new program
    virtual bool loadsOnAudioThread() const = 0; // this thread runs a processing call
    virtual void presetLoaded() = 0;             // the program is re-sent, the host told

protected:
    ~PresetLoadHost() = default;
};

class PresetSelector : public PresetBrowser
{
public:
    PresetSelector(ProgramStore& program, PresetLoadHost& host);
    ~PresetSelector() override;
    PresetSelector(const PresetSelector&) = delete;
    PresetSelector& operator=(const PresetSelector&) = delete;

    // The process-wide tree: the first instance creates it from its settings (the tree keeps a
    // copy), the last one closes it. `listener` hears the tree's reloads while joined. Joining
    // puts the store in order when no other process uses it.
    void joinTree(const PluginSpecific& settings, PresetTreeListener* listener);
    void leaveTree(PresetTreeListener* listener);
    bool storeIsWritable() const; // false only for a tree whose store is only read

    // The parameter texts for the audio thread's loads: read again from the tree as it stands
    // (how many of its presets have no readable text), or forgotten.
    int readTextsAhead();
    void forgetTexts();

    // The first preset of the first bank, its counts cached. A tree that names a preset whose
    // text is gone (a cache trusted after the store changed) is built again from the store, once.
    void selectFirst();

    // Loads the selected preset: 0, or 1 when its parameter text did not open (the program then
    // holds the defaults, and the engine still plays the previous sound).
    int loadCurrentPreset();
    // After a reload of the tree: the selection is found again by the names last loaded.
    void presetTreeChanged();
    // The selection parameters turned back into indexes, each level narrowing the next, for a
    // change of parameter `id` (120-122); an armed load then loads the preset.
    void applySelectionParameters(int32_t id, float bank, float subBank, float preset);
    // A MIDI program change arms the load that the next selection change runs.
    bool loadIsArmed() const { return loadArmed; }
    void armLoad(bool armed) { loadArmed = armed; }
    bool selectionIsLoaded() const; // the selection names the preset last loaded
    int cachedBankCount() const { return bankCount; }
    int cachedSubBankCount() const { return subBankCount; }
    // The names of a restored program's path, which also find the selection after a reload.
    void restoreNames(const SelectionNames& names);

    // The preset browser.
    int getBankIndex() const override { return bankIndex; }
    int getSubBankIndex() const override { return subBankIndex; }
    int getPresetIndex() const override { return presetIndex; }
    int getBankCount() const override;
    int getSubBankCount(int bank) const override;
    int getPresetCount(int bank, int subBank) const override;
    int getPresetCountCached() const override { return presetCount; }
    void getSelectionNames(char* bank, char* subBank, char* preset) override;
    void getBankName(char* text, int bank) const override;
    void getSubBankName(char* text, int subBank, int bank) const override;
    void getPresetName(char* text, int preset, int bank, int subBank) const override;
    bool isUserBank(int bank) const override;
    bool bankExists(const char* name) const override;
    bool subBankExists(const char* name, int bank) const override;
    bool presetExists(const char* name, int bank, int subBank) const override;
    void addTreeListener(PresetTreeListener* listener) override;
    void removeTreeListener(PresetTreeListener* listener) override;
    void reloadTreeIfModified() override;
    int selectPreset(int preset) override;
    int selectBankSubBankPreset(int bank, int subBank, int preset) override;

    // The store's commands (PresetBrowser.h); the sound they save is the current program.
    const char* storeFailure() const override { return failure.c_str(); }
    int saveSound() override;
    int saveSoundOver(int bank, int subBank, int preset) override;
    int saveSoundAsNewPreset(int bank, int subBank) override;
    int saveSoundAsNewSubBank(int bank) override;
    int saveSoundAsNewBank() override;
    int createBank() override;
    int createSubBank(int bank) override;
    int createPreset(int bank, int subBank) override;
    int deleteBank(int bank) override;
    int deleteSubBank(int bank, int subBank) override;
    int deletePreset(int bank, int subBank, int preset) override;
    int renameEntry(const char* bank, const char* subBank, const char* preset) override;
    int exportEntry(int level, int bank, int subBank, int preset, const char* path) override;
    int importFile(const char* path) override;

private:
    struct NewEntry; // what a command that adds an entry writes, and where
    int addEntry(const NewEntry& entry);
    int deleteEntry(int bank, int subBank, int preset);
    // A change of the store through the tree: 0, or kStoreCommandFailed with the reason kept.
    // changed tells whether the store changed (also when announcing it failed).
    int changeStore(const std::function<bool(StoreEditor&)>& change, bool* changed = nullptr);
    int refuse(const std::string& why);
    // The selected preset's name, which a saved sound takes; NewPreset when there is none.
    std::string soundName() const;
    // The selection moved to a preset that holds the current sound, without loading it.
    void pointAt(int bank, int subBank, int preset);

    void storeSelection(); // the selection's indexes into parameters 120-122
    // The selection's names, its path in the program, and its place, as what is now loaded.
    void markLoaded(const PresetTreeView& view);

    ProgramStore& program;
    PresetLoadHost& host;
    PresetTree* tree = nullptr; // the process-wide tree, null until joined
    bool loadArmed = false;

    int bankIndex = 0;
    int subBankIndex = 0;
    int presetIndex = 0;
    int bankCount = 0;
    int subBankCount = 0;
    int presetCount = 0;
    int loadedBank = -1; // the place of the preset last loaded
    int loadedSubBank = -1;
    int loadedPreset = -1;
    SelectionNames selectionNames{}; // as last loaded or restored
    SelectionNames savedNames{};     // by which the selection is found again after a reload

    std::string failure; // why the last store command failed

    std::atomic<const PresetTexts*> presetTexts{nullptr};
    ReadGate presetTextGate;
    std::mutex presetTextWriting; // one reading ahead at a time
};
