#pragma once

// StoreEditor: the writing side of one change of the preset store. PresetTree::changeStore hands
// one to the change it runs under the store lock; its operations each either happen whole or
// leave the store as it was, and say why in reason() when they fail:
//
//     editor.writeFile(editor.join(editor.presetFolder(1, 0, 2), kParametersFile), text);
//     editor.addElement(editor.subBankFolder(1, 0), StoreLevel::Preset, 3,
//                       [&](const std::string& folder) { return fillPreset(folder); });
//     editor.removeElement(editor.bankFolder(1), StoreLevel::SubBank, 2, 4);
//
// Paths are relative to the install folder, as everywhere in the store (PresetStore.h).

#include "PresetStore.h"

#include <functional>
#include <string>

class PluginSpecific;

class StoreEditor
{
public:
    // An editor on the install folder of settings; ready() is false when it cannot be found.
    explicit StoreEditor(PluginSpecific* settings);

    bool ready() const { return !mInstall.empty(); }
    const std::string& reason() const { return mReason; }
    // Records why the change cannot be made; false.
    bool fail(const std::string& why);

    std::string storeFolder() const;
    std::string bankFolder(int bank) const;
    std::string subBankFolder(int bank, int subBank) const;
    std::string presetFolder(int bank, int subBank, int preset) const;
    std::string join(const std::string& folder, const std::string& name) const;

    // The file holds exactly bytes afterwards, or what it held before (see
    // platform::replaceFileAtomically).
    bool writeFile(const std::string& relative, const std::string& bytes);
    // Element number of level in parent (the store folder, a bank or a sub-bank folder), filled
    // by fill, which writes the element's files into the folder it is given and answers whether
    // it could. The element is built in a folder of its own beside the others and renamed into
    // place only once it is whole; it never replaces anything that bears its name.
    bool addElement(const std::string& parent, StoreLevel level, int number,
                    const std::function<bool(const std::string& folder)>& fill);
    // Removes element number of the count elements of level in parent, and renumbers those
    // after it, so that they run without a gap again. The element is first renamed aside; the
    // later ones move down one by one, and when one cannot, those moved go back and so does the
    // element. Only then is the element removed with everything in it, through the support
    // library, which follows no link and never leaves the folder it is given.
    bool removeElement(const std::string& parent, StoreLevel level, int number, int count);

private:
    std::string absolute(const std::string& relative) const;
    // Renames, never over anything that bears the new name.
    bool move(const std::string& from, const std::string& to);
    // Removes what a change cut short left at relative, before it is used again.
    void clearLeftover(const std::string& relative);

    PluginSpecific* mSettings;
    std::string mInstall;   // absolute; empty when not found
    std::string mSeparator; // of the settings
    std::string mReason;
};
