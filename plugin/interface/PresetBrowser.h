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

    // The store's own operations (renaming an entry, committing a changed preset) join this
    // interface when the store can write them.
};
