#pragma once

// SubBank: one sub-bank of the preset tree (folder B<number> of a bank), listing its presets.
// A sub-bank of a real bank owns the presets it was given with addPreset; a sub-bank of the
// "All" bank lists presets of the real sub-banks by reference and owns none of them.
//
// Built before it joins a tree and never changed afterwards: once in a tree, any thread may read
// it (the preset's attributes aside, see Preset).

#include <memory>
#include <string>
#include <vector>

class PluginSpecific;
class Preset;

class SubBank
{
public:
    explicit SubBank(PluginSpecific* settings);
    ~SubBank(); // with the presets it owns
    SubBank(const SubBank&) = delete;
    SubBank& operator=(const SubBank&) = delete;

    // kErrNameRefused (the name unchanged) for null or more than kMaxNameLength characters.
    [[nodiscard]] int setName(const char* name);
    // Appends preset, which the sub-bank then owns, at index getPresetCount(); nothing for null.
    // With writeToDisk also creates its folder in sub-bank subBankIndex of bankFolder.
    void addPreset(std::unique_ptr<Preset> preset, const std::string& bankFolder, int subBankIndex,
                   bool writeToDisk);
    // Appends a preset that another sub-bank owns, leaving its index as it is.
    void addPresetReference(Preset* preset);
    // Creates the folder I<k> in <bankFolder>/B<j> with the name file holding name and an empty
    // parameter text: 0, or the code of the file access that failed.
    [[nodiscard]] int createPresetFolder(const std::string& name, const std::string& bankFolder,
                                         int j, int k);

    const char* getName() const { return mName.c_str(); }
    // Position in its bank; -1 until it is added to one.
    int getIndex() const { return mIndex; }
    int getPresetCount() const { return static_cast<int>(mPresets.size()); }
    // Null outside the list.
    const Preset* getPreset(int k) const;
    // The first preset of exactly that name; -1 when none.
    int findPreset(const char* name) const;

private:
    friend class Bank;       // sets the index
    friend class PresetTree; // reads the presets to list them in the "All" bank

    std::vector<Preset*> mPresets;                      // in order; owned or referenced
    std::vector<std::unique_ptr<Preset>> mOwnedPresets; // those added with addPreset
    int mIndex = -1;
    PluginSpecific* mSettings; // owned by the instrument that created the tree
    std::string mName;
};
