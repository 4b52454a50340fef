#pragma once

// PresetBrowser: the preset selection as the editor's preset bar sees it. The instrument plays
// one preset of the process-wide preset tree; these operations list the tree's banks, sub-banks
// and presets, tell which one is selected, and select another (which loads it).
//
// Threads: the user-interface thread (the bar); a MIDI program change selects on the audio
// thread through the instrument's own road, not through this interface.

#include "parameters/PresetSelection.h"

class PresetTreeListener;

class PresetBrowser
{
public:
    // Tree names hold up to 255 characters and a terminator.
    static constexpr int kTreeNameBytes = 256;

    virtual ~PresetBrowser() = default;

    // The selection's indexes, and the counts of the tree.
    virtual int getBankIndex() const = 0;
    virtual int getSubBankIndex() const = 0;
    virtual int getPresetIndex() const = 0;
    virtual int getBankCount() const = 0; // real banks and the "All" bank
    virtual int getSubBankCount(int bank) const = 0;
    virtual int getPresetCount(int bank, int subBank) const = 0;
    virtual int getPresetCountCached() const = 0; // presets of the selected sub-bank

    // The names of the selection as last loaded; each text takes kSelectionNameLength bytes.
    virtual void getSelectionNames(char* bank, char* subBank, char* preset) = 0;
    // Tree names into texts of kTreeNameBytes bytes ("Error" for a missing entry). A negative
    // bank (sub-bank) stands for the selected one.
    virtual void getBankName(char* text, int bank) const = 0;
    virtual void getSubBankName(char* text, int subBank, int bank) const = 0;
    virtual void getPresetName(char* text, int preset, int bank, int subBank) const = 0;
    virtual bool isUserBank(int bank) const = 0;
    virtual bool bankExists(const char* name) const = 0;
    virtual bool subBankExists(const char* name, int bank) const = 0;
    virtual bool presetExists(const char* name, int bank, int subBank) const = 0;

    // The bar hears the tree's reloads; nothing happens while the instrument has no tree.
    virtual void addTreeListener(PresetTreeListener* listener) = 0;
    virtual void removeTreeListener(PresetTreeListener* listener) = 0;

    // Select, with each index wrapped against its count, then load: 0, or 1 when the preset's
    // parameter text did not open.
    virtual int selectPreset(int preset) = 0;
    virtual int selectBankSubBankPreset(int bank, int subBank, int preset) = 0;

    // The editor's idle: reads the store again when another process asked this one to (its
    // "modified" marker). A browser with no store behind it has nothing to read.
    virtual void reloadTreeIfModified() {}

    // The store's commands (user-interface thread). Each is one change of the store, made whole
    // or not at all, on user banks only (factory banks are never written), seen by every
    // process that shares the store once it reads it again. 0 when done; otherwise
    // kStoreCommandFailed, the store as it was, and storeFailure() says why. A browser with no
    // store behind it carries none out.
    static constexpr int kStoreCommandFailed = -1;
    virtual const char* storeFailure() const { return "There is no preset store"; }

    // Save: the sound over the selected preset when it lies in a user bank (through the "All"
    // bank, at its real place); from a factory bank, as a new preset of the first user bank's
    // first sub-bank, named after the selected one. The saved preset is then the selection.
    virtual int saveSound() { return kStoreCommandFailed; }
    // Save as: over the preset given, or as a new preset at the end of the sub-bank given, or
    // as a new sub-bank (bank) of one preset holding the sound; the new entry is selected.
    virtual int saveSoundOver(int, int, int) { return kStoreCommandFailed; }
    virtual int saveSoundAsNewPreset(int, int) { return kStoreCommandFailed; }
    virtual int saveSoundAsNewSubBank(int) { return kStoreCommandFailed; }
    virtual int saveSoundAsNewBank() { return kStoreCommandFailed; }
    // New: the level (a bank with one sub-bank, a sub-bank with one preset) holding the default
    // program, named NewBank, NewSubBank and NewPreset made unique, selected and loaded.
    virtual int createBank() { return kStoreCommandFailed; }
    virtual int createSubBank(int) { return kStoreCommandFailed; }
    virtual int createPreset(int, int) { return kStoreCommandFailed; }
    // Delete: the entry with everything in it, the entries after it renumbered; its neighbour
    // is selected and loaded. The last user bank, and the last sub-bank or preset of its
    // level, stay.
    virtual int deleteBank(int) { return kStoreCommandFailed; }
    virtual int deleteSubBank(int, int) { return kStoreCommandFailed; }
    virtual int deletePreset(int, int, int) { return kStoreCommandFailed; }
    // Rename: the three names of the selection with one of them new; that level of the
    // selection takes the new name, a single word, unique at its level.
    virtual int renameEntry(const char*, const char*, const char*) { return kStoreCommandFailed; }
    // Export: the bank (level 0), sub-bank (1) or preset (2) at that place into the ".tessbank"
    // file at path, replaced whole. Import: what such a file holds as a new bank, a new
    // sub-bank of the selected user bank or a new preset of the selected user sub-bank (of the
    // first user bank when a factory bank is selected), names made unique; the first new
    // preset is selected and loaded. A file that is not valid adds nothing.
    virtual int exportEntry(int, int, int, int, const char*) { return kStoreCommandFailed; }
    virtual int importFile(const char*) { return kStoreCommandFailed; }
};
