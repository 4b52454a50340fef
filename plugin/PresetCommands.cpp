// The preset store's commands: saving the sound, new entries, deleting, renaming, and the
// exchange of sounds through ".tessbank" files (BankFile.h). Each is one
// change of the store through the tree (PresetTree::changeStore); the indexes a command is given
// are those of the tree, which the change confirms the store still holds.

#include "PresetSelector.h"

#include "PresetTextWriter.h"
#include "PresetTexts.h"
#include "ProgramStore.h"
#include "brisvanepresets/Bank.h"
#include "brisvanepresets/BankFile.h"
#include "brisvanepresets/CCPFileIO.h"
#include "brisvanepresets/Preset.h"
#include "brisvanepresets/PresetAttribute.h"
#include "brisvanepresets/PresetStore.h"
#include "brisvanepresets/PresetTree.h"
#include "brisvanepresets/StoreEditor.h"
#include "brisvanepresets/SubBank.h"
#include "parameters/BoundedText.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <unistd.h>
#include <vector>

namespace
{
// These defaults are starting points: addEntry and importFile pass a name through uniqueName
// before writing it, so a second new bank beside "NewBank" becomes "NewBank_2".
constexpr const char* kNewBankName = "NewBank";
constexpr const char* kNewSubBankName = "NewSubBank";
constexpr const char* kNewPresetName = "NewPreset";
// New names stay within what the preset bar shows and lets a user type.
constexpr std::size_t kNewNameLength = 31;

// Texts shared by several commands; refuse puts one of them in failure for the caller to show.
constexpr const char* kNoStore = "There is no preset store";
constexpr const char* kFactory = "Factory presets cannot be changed";

// A name as the store keeps it: one word of 1 to 255 characters.
bool isStoreName(const char* name)
{
    const std::size_t length = std::strlen(name);
    if (length == 0 || length > kMaxNameLength)
        return false;
    // The cast matters where char is signed: a byte from 0x80 up would be negative there, compare
    // below the space and be refused. With it, just control characters and the space are turned
    // down.
    return std::none_of(name, name + length,
                        [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// base when no entry bears it, else base_2, base_3, ... (base shortened to keep the name short).
template <typename Taken> std::string uniqueName(std::string base, Taken taken)
{
    // The length is cut before the first test, so the name tested is the name returned.
    if (base.size() > kNewNameLength)
        base.resize(kNewNameLength);
    if (!taken(base.c_str()))
        return base;
    // The suffix counts within the limit: a taken base of 31 characters is cut to 29 for "_2" and
    // to 28 for "_10", so the result never exceeds 31. The loop ends at the first free number,
    // which means `taken` must answer false for some name.
    for (int n = 2;; ++n)
    {
        const std::string suffix = "_" + std::to_string(n);
        const std::string name =
            base.substr(0, std::min(base.size(), kNewNameLength - suffix.size())) + suffix;
        if (!taken(name.c_str()))
            return name;
    }
}

// Walks down the three levels and gives null as soon as the bank or the sub-bank is missing, so
// callers test one pointer instead of three.
const Preset* presetAt(const PresetTreeView& view, int bank, int subBank, int preset)
{
    const Bank* b = view.getBank(bank);
    const SubBank* s = b != nullptr ? b->getSubBank(subBank) : nullptr;
    return s != nullptr ? s->getPreset(preset) : nullptr;
}

// A real user bank of the tree: not a factory bank, not the "All" bank.
bool isRealUserBank(const PresetTreeView& view, int bank)
{
    // The range test must come first: the index equal to getRealBankCount() is the "All" bank,
    // which is no place to write to, and isUserBank is then asked about real banks alone.
    return bank >= 0 && bank < view.getRealBankCount() && view.isUserBank(bank);
}

// Copies the attributes out as "key=value" texts, so that they can be used after the tree view is
// gone. A null preset gives an empty list, and a null key or value becomes empty text, because a
// std::string must not be built from a null pointer.
std::vector<std::string> attributesOf(const Preset* preset)
{
    std::vector<std::string> texts;
    for (int i = 0; preset != nullptr && i < preset->getAttributeCount(); ++i)
    {
        const PresetAttribute* attribute = preset->getAttribute(i);
        texts.push_back(std::string(attribute->key() ? attribute->key() : "") + "=" +
                        (attribute->value() ? attribute->value() : ""));
    }
    return texts;
}

// Fills a preset's folder with its two files, the name and the parameters. The && stops at the
// first write that fails, and the false travels up through the enclosing addElement callbacks to
// the store change.
bool fillPreset(StoreEditor& editor, const std::string& folder, const std::string& name,
                const std::string& text)
{
    return editor.writeFile(editor.join(folder, kPresetNameFile), name) &&
           editor.writeFile(editor.join(folder, kParametersFile), text);
}

// Fills a new sub-bank's folder: its name, then one preset at index 0, so that a sub-bank made
// here does not start out empty.
bool fillSubBank(StoreEditor& editor, const std::string& folder, const std::string& name,
                 const std::string& presetName, const std::string& text)
{
    return editor.writeFile(editor.join(folder, kSubBankNameFile), name) &&
           editor.addElement(folder, StoreLevel::Preset, 0,
                             [&](const std::string& preset)
                             { return fillPreset(editor, preset, presetName, text); });
}
} // namespace

// What a command that adds an entry writes: a preset at the end of sub-bank (bank, subBank), a
// sub-bank at the end of bank (subBank -1) or a bank at the end of the banks (bank -1), with
// one sub-bank and one preset below it where it is a new level.
struct PresetSelector::NewEntry
{
    // The two indexes together choose the level in addEntry: (-1, -1) adds a bank, (2, -1) a
    // sub-bank in bank 2, and (2, 0) a preset in that bank's first sub-bank. A sub-bank index
    // without a bank is refused there.
    int bank = -1;
    int subBank = -1;
    std::string bankName = kNewBankName;
    std::string subBankName = kNewSubBankName;
    std::string presetName = kNewPresetName;
    bool holdsSound = false; // the current sound, or the default program; loaded when it is new
};

// Keeps the reason in failure and returns the failure code, so a command can leave with a single
// return statement.
int PresetSelector::refuse(const std::string& why)
{
    failure = why;
    return kStoreCommandFailed;
}

// The one way from the commands here to PresetTree::changeStore. It returns 0 or the failure code,
// and reports separately through `changed` whether the store now holds the change, since the two
// can differ.
int PresetSelector::changeStore(const std::function<bool(StoreEditor&)>& change, bool* changed)
{
    // Set before any return, so a caller may read the flag whatever the result.
    if (changed != nullptr)
        *changed = false;
    if (tree == nullptr)
        return refuse(kNoStore);
    std::string why;
    const int result = tree->changeStore(change, why);
    // kErrStoreNotAnnounced counts as changed although the command still returns a failure.
    // Callers therefore move the selection by this flag and not by the result; going by the result
    // would leave the indexes on the state before the change.
    if (changed != nullptr)
        *changed = result == kStoreChangeOk || result == kErrStoreNotAnnounced;
    if (result != kStoreChangeOk)
        return refuse(why);
    failure.clear();
    return 0;
}

// Moves the selection to an entry without loading it, for the case where the current sound has
// just been written there. Call it after a change has succeeded: it uses the tree unchecked and
// needs a view that already contains the entry.
void PresetSelector::pointAt(int bank, int subBank, int preset)
{
    // A fresh view is taken because the counts have to include the entry just added; a view from
    // before the change would be one short.
    const PresetTreeView view = tree->view();
    bankCount = view.getBankCount();
    bankIndex = bank;
    subBankCount = view.getSubBankCount(bank);
    subBankIndex = subBank;
    presetCount = view.getPresetCount(bank, subBank);
    presetIndex = preset;
    // The indexes and counts must all be set before this, as the selection is stored and marked as
    // loaded from them.
    storeSelection();
    markLoaded(view);
}

// Adds a preset, a sub-bank or a bank in three steps: under a tree view it checks the place and
// settles a free name, then it composes the parameter text, and last it changes the store and
// moves the selection. Nothing is written if the checks refuse.
int PresetSelector::addEntry(const NewEntry& asked)
{
    if (tree == nullptr)
        return refuse(kNoStore);
    // A copy, because the name at the level being added may be altered to make it unique.
    NewEntry entry = asked;
    // Bank, sub-bank and preset index the new entry will have. Indexes below the level being added
    // stay 0, since a new bank or sub-bank starts with one entry at each level under it.
    int place[3] = {0, 0, 0};
    std::vector<std::string> attributes;
    {
        // The view, and the bank and subBank pointers taken from it, are used in this block alone;
        // what the later steps need leaves it as indexes and strings.
        const PresetTreeView view = tree->view();
        const Bank* bank = entry.bank >= 0 ? view.getBank(entry.bank) : nullptr;
        const SubBank* subBank =
            bank != nullptr && entry.subBank >= 0 ? bank->getSubBank(entry.subBank) : nullptr;
        if (entry.bank >= 0 && !isRealUserBank(view, entry.bank))
            return refuse(kFactory);
        // This also catches a sub-bank index given with bank -1, since subBank stays null when no
        // bank was looked up.
        if (entry.subBank >= 0 && subBank == nullptr)
            return refuse("There is no such sub-bank");
        if (entry.bank < 0)
        {
            entry.bankName = uniqueName(entry.bankName,
                                        [&](const char* name) { return view.findBank(name) >= 0; });
            // A new entry goes to the end, so its index is the present count. With three real
            // banks the new one gets index 3, which until then stood for the "All" bank.
            place[0] = view.getRealBankCount();
        }
        else if (entry.subBank < 0)
        {
            entry.subBankName = uniqueName(entry.subBankName, [&](const char* name)
                                           { return bank->findSubBank(name) >= 0; });
            place[0] = entry.bank;
            place[1] = bank->getSubBankCount();
        }
        else
        {
            // Only the level being added needs a free name. The names below it go into a new
            // folder, where they have no siblings.
            entry.presetName = uniqueName(entry.presetName, [&](const char* name)
                                          { return subBank->findPreset(name) >= 0; });
            place[0] = entry.bank;
            place[1] = entry.subBank;
            place[2] = subBank->getPresetCount();
        }
        // The attributes belong to the selected preset, so they go with the sound only while that
        // preset is the one loaded. Otherwise they would describe a different sound, and the list
        // stays empty.
        if (entry.holdsSound && selectionIsLoaded())
            attributes = attributesOf(presetAt(view, bankIndex, subBankIndex, presetIndex));
    }
    std::string text;
    if (entry.holdsSound)
    {
        // Must follow the naming above, because the text carries the preset's final name.
        text = writePresetText(entry.presetName.c_str(), attributes, program);
    }
    else
    {
        // A separate ProgramStore supplies the default values, so creating an empty entry does not
        // overwrite the program being played.
        ProgramStore defaults;
        defaults.setDefaultProgram();
        text = writePresetText(entry.presetName.c_str(), {}, defaults);
    }
    bool changed = false;
    const int result = changeStore(
        [&](StoreEditor& editor)
        {
            // The callbacks nest as the folders do: the bank's name, then sub-bank 0 with its
            // name, then preset 0 with its two files. A false at any depth becomes the result of
            // the outermost call.
            if (entry.bank < 0)
                return editor.addElement(
                    editor.storeFolder(), StoreLevel::Bank, place[0],
                    [&](const std::string& folder)
                    {
                        return editor.writeFile(editor.join(folder, kBankNameFile),
                                                entry.bankName) &&
                               editor.addElement(folder, StoreLevel::SubBank, 0,
                                                 [&](const std::string& subBank) {
                                                     return fillSubBank(editor, subBank,
                                                                        entry.subBankName,
                                                                        entry.presetName, text);
                                                 });
                    });
            if (entry.subBank < 0)
                return editor.addElement(editor.bankFolder(entry.bank), StoreLevel::SubBank,
                                         place[1],
                                         [&](const std::string& folder) {
                                             return fillSubBank(editor, folder, entry.subBankName,
                                                                entry.presetName, text);
                                         });
            return editor.addElement(editor.subBankFolder(entry.bank, entry.subBank),
                                     StoreLevel::Preset, place[2],
                                     [&](const std::string& folder) {
                                         return fillPreset(editor, folder, entry.presetName, text);
                                     });
        },
        &changed);
    if (changed)
    {
        // A saved sound is already in the program, so the selection just moves to it. A default
        // entry is not, so it is selected in the ordinary way. The outcome of that selection is
        // dropped on purpose of the return value: the command reports on the store change.
        if (entry.holdsSound)
            pointAt(place[0], place[1], place[2]);
        else
            (void)selectBankSubBankPreset(place[0], place[1], place[2]);
    }
    return result;
}

// Saves over the selected preset when it lies in a user bank. A factory preset is left alone, and
// the sound goes as a new preset into the first sub-bank of the first user bank.
int PresetSelector::saveSound()
{
    if (tree == nullptr)
        return refuse(kNoStore);
    int place[3] = {bankIndex, subBankIndex, presetIndex};
    std::string name;
    std::vector<std::string> attributes;
    int firstUserBank = -1;
    {
        const PresetTreeView view = tree->view();
        const Preset* preset = presetAt(view, bankIndex, subBankIndex, presetIndex);
        if (preset == nullptr)
            return refuse("There is no preset to save the sound into");
        // The "All" bank lists presets that live in other banks, so the place to write is the
        // preset's origin. Its indexes replace the shown ones before the test for a user bank,
        // which would otherwise refuse them.
        if (bankIndex == view.getRealBankCount())
        {
            place[0] = preset->getOriginBank();
            place[1] = preset->getOriginSubBank();
            place[2] = preset->getOriginIndex();
        }
        name = preset->getName();
        if (selectionIsLoaded())
            attributes = attributesOf(preset);
        if (!isRealUserBank(view, place[0]))
        {
            // The loop condition ends the search at the first match. firstUserBank stays -1 when
            // the preset can be overwritten, and the code below uses that to tell the two cases
            // apart.
            for (int i = 0; i < view.getRealBankCount() && firstUserBank < 0; ++i)
                if (view.isUserBank(i))
                    firstUserBank = i;
            if (firstUserBank < 0 || view.getSubBankCount(firstUserBank) < 1)
                return refuse("There is no user sub-bank to save the sound into");
        }
    }
    // For example, with user bank 2 holding five presets in its first sub-bank, a factory sound
    // "Bell" becomes preset 5 there, named "Bell_2" if "Bell" is taken. addEntry gathers the
    // attributes and moves the selection itself.
    if (firstUserBank >= 0)
    {
        NewEntry entry;
        entry.bank = firstUserBank;
        entry.subBank = 0;
        entry.presetName = name;
        entry.holdsSound = true;
        return addEntry(entry);
    }
    const std::string text = writePresetText(name.c_str(), attributes, program);
    // Just the parameter file is rewritten; the name file and the selection stay as they are, so
    // no `changed` flag is asked for.
    return changeStore(
        [&](StoreEditor& editor)
        {
            return editor.writeFile(
                editor.join(editor.presetFolder(place[0], place[1], place[2]), kParametersFile),
                text);
        });
}

// Writes the current sound into a preset chosen by index. The target keeps its own name, while the
// attributes come from the selected preset if it is loaded, since they belong to the sound. An
// index of the "All" bank is refused here, not followed to its origin as in saveSound.
int PresetSelector::saveSoundOver(int bank, int subBank, int preset)
{
    if (tree == nullptr)
        return refuse(kNoStore);
    std::string name;
    std::vector<std::string> attributes;
    {
        const PresetTreeView view = tree->view();
        const Preset* target = presetAt(view, bank, subBank, preset);
        if (!isRealUserBank(view, bank))
            return refuse(kFactory);
        if (target == nullptr)
            return refuse("There is no such preset");
        name = target->getName();
        if (selectionIsLoaded())
            attributes = attributesOf(presetAt(view, bankIndex, subBankIndex, presetIndex));
    }
    const std::string text = writePresetText(name.c_str(), attributes, program);
    bool changed = false;
    const int result = changeStore(
        [&](StoreEditor& editor)
        {
            return editor.writeFile(
                editor.join(editor.presetFolder(bank, subBank, preset), kParametersFile), text);
        },
        &changed);
    // The target now holds the sound being played, so it becomes the selection without a load.
    if (changed)
        pointAt(bank, subBank, preset);
    return result;
}

// The selected preset's name, or the default one when there is no tree or no preset. It need not
// be free: saving "Bell" as a new preset beside itself makes addEntry choose "Bell_2".
std::string PresetSelector::soundName() const
{
    if (tree == nullptr)
        return kNewPresetName;
    const PresetTreeView view = tree->view();
    const Preset* preset = presetAt(view, bankIndex, subBankIndex, presetIndex);
    return preset != nullptr ? preset->getName() : kNewPresetName;
}

// Both indexes have to be 0 or more, because addEntry reads a negative one as a request for a
// higher level.
int PresetSelector::saveSoundAsNewPreset(int bank, int subBank)
{
    NewEntry entry;
    entry.bank = bank;
    entry.subBank = subBank;
    entry.presetName = soundName();
    entry.holdsSound = true;
    return addEntry(entry);
}

int PresetSelector::saveSoundAsNewSubBank(int bank)
{
    NewEntry entry;
    // subBank keeps its -1, which is what makes addEntry add a sub-bank.
    entry.bank = bank;
    entry.presetName = soundName();
    entry.holdsSound = true;
    return addEntry(entry);
}

int PresetSelector::saveSoundAsNewBank()
{
    NewEntry entry;
    entry.presetName = soundName();
    entry.holdsSound = true;
    return addEntry(entry);
}

int PresetSelector::createBank()
{
    // An untouched NewEntry has both indexes at -1 and holds no sound: a new bank with one
    // sub-bank and one default preset.
    return addEntry(NewEntry{});
}

int PresetSelector::createSubBank(int bank)
{
    NewEntry entry;
    entry.bank = bank;
    return addEntry(entry);
}

int PresetSelector::createPreset(int bank, int subBank)
{
    NewEntry entry;
    entry.bank = bank;
    entry.subBank = subBank;
    return addEntry(entry);
}

// Deletes at the level the negative indexes choose: subBank -1 means the whole bank, preset -1 the
// whole sub-bank. The checks keep at least one user bank, one sub-bank in a bank and one preset in
// a sub-bank, so a neighbour is left to select.
int PresetSelector::deleteEntry(int bank, int subBank, int preset)
{
    if (tree == nullptr)
        return refuse(kNoStore);
    // The number of siblings before the removal. It goes to removeElement with the index and then
    // gives the last index that remains, count - 2.
    int count = 0;
    {
        const PresetTreeView view = tree->view();
        if (!isRealUserBank(view, bank))
            return refuse(kFactory);
        if (subBank < 0)
        {
            int userBanks = 0;
            for (int i = 0; i < view.getRealBankCount(); ++i)
                userBanks += view.isUserBank(i) ? 1 : 0;
            // User banks are counted apart from the real banks: with three factory banks and one
            // user bank there are four real banks, yet the user bank must stay.
            if (userBanks < 2)
                return refuse("The last user bank cannot be deleted");
            // The count covers factory banks too, because the index being removed runs over all
            // real banks.
            count = view.getRealBankCount();
        }
        else if (preset < 0)
        {
            count = view.getSubBankCount(bank);
            if (subBank >= count)
                return refuse("There is no such sub-bank");
            if (count < 2)
                return refuse("The last sub-bank of a bank cannot be deleted");
        }
        else
        {
            count = view.getPresetCount(bank, subBank);
            if (preset >= count)
                return refuse("There is no such preset");
            if (count < 2)
                return refuse("The last preset of a sub-bank cannot be deleted");
        }
    }
    bool changed = false;
    const int result = changeStore(
        [&](StoreEditor& editor)
        {
            // Tested in the same order as above, bank before sub-bank before preset, so that
            // `count` belongs to the level being removed.
            if (subBank < 0)
                return editor.removeElement(editor.storeFolder(), StoreLevel::Bank, bank, count);
            if (preset < 0)
                return editor.removeElement(editor.bankFolder(bank), StoreLevel::SubBank, subBank,
                                            count);
            return editor.removeElement(editor.subBankFolder(bank, subBank), StoreLevel::Preset,
                                        preset, count);
        },
        &changed);
    if (changed)
    {
        // The entry that took its place, or the one before it when it was the last.
        const int neighbour =
            std::min(subBank < 0 ? bank : (preset < 0 ? subBank : preset), count - 2);
        // With five entries, deleting index 2 selects index 2 again, now the next entry, and
        // deleting index 4 selects min(4, 3) = 3. Levels below the deleted one start again at 0.
        // count was at least 2, so the result is not negative.
        if (subBank < 0)
            (void)selectBankSubBankPreset(neighbour, 0, 0);
        else if (preset < 0)
            (void)selectBankSubBankPreset(bank, neighbour, 0);
        else
            (void)selectBankSubBankPreset(bank, subBank, neighbour);
    }
    return result;
}

int PresetSelector::deleteBank(int bank)
{
    return deleteEntry(bank, -1, -1);
}

int PresetSelector::deleteSubBank(int bank, int subBank)
{
    return deleteEntry(bank, subBank < 0 ? 0 : subBank, -1);
}

int PresetSelector::deletePreset(int bank, int subBank, int preset)
{
    // Negative indexes have to stop here: deleteEntry would take them as an order to delete the
    // sub-bank or the whole bank.
    if (subBank < 0 || preset < 0)
        return refuse("There is no such preset");
    return deleteEntry(bank, subBank, preset);
}

// Takes the three names as they should be for the current selection and renames the one that
// differs. The place comes from the selection's indexes, not from the names.
int PresetSelector::renameEntry(const char* bank, const char* subBank, const char* preset)
{
    if (tree == nullptr)
        return refuse(kNoStore);
    if (bank == nullptr || subBank == nullptr || preset == nullptr)
        return refuse("A name is missing");
    const char* asked[3] = {bank, subBank, preset};
    // These point into selectionNames itself, so the copy after the change updates the selection's
    // name in place.
    char* current[3] = {selectionNames.bank, selectionNames.subBank, selectionNames.preset};
    // 0 for the bank, 1 for the sub-bank, 2 for the preset, and -1 while no difference is found. A
    // second difference is refused, since the change below writes a single name file.
    int level = -1;
    for (int i = 0; i < 3; ++i)
    {
        if (std::strcmp(asked[i], current[i]) == 0)
            continue;
        if (level >= 0)
            return refuse("Only one name can change at a time");
        level = i;
    }
    if (level < 0)
        return 0; // no name changes
    const std::string name = asked[level];
    if (!isStoreName(name.c_str()))
        return refuse("A name is one word of 1 to 255 characters");
    const int b = bankIndex;
    const int s = subBankIndex;
    const int p = presetIndex;
    {
        const PresetTreeView view = tree->view();
        if (!isRealUserBank(view, b))
            return refuse("You cannot rename factory presets");
        const Bank* inBank = view.getBank(b);
        const SubBank* inSubBank = inBank->getSubBank(s);
        // The order of the tests protects the pointers: getPreset is reached at level 2 alone,
        // after a missing sub-bank has already ended the condition.
        if ((level >= 1 && inSubBank == nullptr) ||
            (level == 2 && inSubBank->getPreset(p) == nullptr))
            return refuse("There is nothing to rename there");
        // The new name is compared with siblings of the same level, so a preset may bear the name
        // of a preset in another sub-bank. Unlike a new entry, a rename is refused on a clash and
        // gets no number.
        const bool taken = level == 0   ? view.findBank(name.c_str()) >= 0
                           : level == 1 ? inBank->findSubBank(name.c_str()) >= 0
                                        : inSubBank->findPreset(name.c_str()) >= 0;
        if (taken)
            return refuse("This name is already taken. Please choose another one.");
    }
    bool changed = false;
    const int result = changeStore(
        [&](StoreEditor& editor)
        {
            const std::string file =
                level == 0   ? editor.join(editor.bankFolder(b), kBankNameFile)
                : level == 1 ? editor.join(editor.subBankFolder(b, s), kSubBankNameFile)
                             : editor.join(editor.presetFolder(b, s, p), kPresetNameFile);
            return editor.writeFile(file, name);
        },
        &changed);
    if (changed)
    {
        // The steps depend on each other: the new name goes into selectionNames first, and then
        // savedNames and the program's preset path take it from there.
        copyText(current[level], kSelectionNameLength, name.c_str());
        savedNames = selectionNames;
        program.joinPresetPath(selectionNames);
    }
    return result;
}

namespace
{
// The whole file at path, a regular file of at most kMaxBankFileBytes.
bool readBankFileBytes(const char* path, std::string& bytes, std::string& why)
{
    bytes.clear();
    const int fd = platform::openRegularForReading(path, kMaxBankFileBytes);
    if (fd < 0)
    {
        why = "The file cannot be read: it must be a file of at most 16 MiB";
        return false;
    }
    char block[65536];
    // One read may return less than a block, so the loop goes on until read gives 0, the end of
    // the file.
    for (;;)
    {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0)
        {
            ::close(fd);
            why = "The file cannot be read";
            return false;
        }
        if (got == 0)
            break;
        bytes.append(block, static_cast<std::size_t>(got));
        if (bytes.size() > kMaxBankFileBytes)
            break; // grown since it was opened: the reader refuses it
    }
    ::close(fd);
    return true;
}

// The name of the file, or a default when the file's failed the name rule, made unique among
// those taken (the store's at the place of import, or the file's own siblings).
template <typename Taken>
std::string importedName(const std::string& name, const char* fallback, Taken taken)
{
    return uniqueName(name.empty() ? fallback : name, taken);
}

// Sibling names made unique among themselves.
template <typename Item> void uniqueSiblings(std::vector<Item>& items, const char* fallback)
{
    // Earlier items win: "Bell", "Bell", "Bell_2" become "Bell", "Bell_2", "Bell_2_2", because the
    // third finds its own name already given to the second.
    std::set<std::string> seen;
    for (Item& item : items)
    {
        item.name = importedName(item.name, fallback,
                                 [&](const char* name) { return seen.count(name) > 0; });
        // The name is recorded after it was settled, so later siblings are compared with what will
        // be written.
        seen.insert(item.name);
    }
}

int firstUserBank(const PresetTreeView& view)
{
    for (int i = 0; i < view.getRealBankCount(); ++i)
        if (view.isUserBank(i))
            return i;
    return -1;
}
} // namespace

// Gathers a bank (level 0), a sub-bank (1) or a preset (2) into a BankFile in memory and then
// writes it in one go. A refusal along the way leaves the file at path untouched.
int PresetSelector::exportEntry(int level, int bank, int subBank, int preset, const char* path)
{
    if (tree == nullptr)
        return refuse(kNoStore);
    if (path == nullptr || *path == '\0')
        return refuse("No file was chosen");
    BankFile file;
    {
        const PresetTreeView view = tree->view();
        // An index outside the real banks is accepted for a single preset that the view can show.
        // The arguments are then replaced by the preset's origin, since its parameters are opened
        // by that place.
        if (bank < 0 || bank >= view.getRealBankCount())
        {
            const Preset* shown = presetAt(view, bank, subBank, preset);
            if (level != 2 || shown == nullptr)
                return refuse("Only a preset of the All bank can be exported");
            bank = shown->getOriginBank();
            subBank = shown->getOriginSubBank();
            preset = shown->getOriginIndex();
        }
        const Bank* inBank = view.getBank(bank);
        // Each part is needed from its level on: the bank for all, the sub-bank from level 1, the
        // preset for level 2. The loops below then use the pointers without testing them.
        if (inBank == nullptr || (level > 0 && inBank->getSubBank(subBank) == nullptr) ||
            (level > 1 && presetAt(view, bank, subBank, preset) == nullptr))
            return refuse("There is nothing to export there");
        file.level = level == 0   ? BankFileLevel::Bank
                     : level == 1 ? BankFileLevel::SubBank
                                  : BankFileLevel::Preset;
        file.bankName = inBank->getName();
        // One pair of loops serves the three levels by narrowing the bounds. Level 0 runs over all
        // sub-banks and presets, level 1 with sub-bank 2 runs j from 2 to 2 over all its presets,
        // and level 2 visits exactly one preset.
        const int firstSubBank = level == 0 ? 0 : subBank;
        const int lastSubBank = level == 0 ? inBank->getSubBankCount() - 1 : subBank;
        for (int j = firstSubBank; j <= lastSubBank; ++j)
        {
            const SubBank* s = inBank->getSubBank(j);
            BankFileSubBank out;
            out.name = s->getName();
            const int firstPreset = level == 2 ? preset : 0;
            const int lastPreset = level == 2 ? preset : s->getPresetCount() - 1;
            for (int k = firstPreset; k <= lastPreset; ++k)
            {
                BankFilePreset p;
                p.name = s->getPreset(k)->getName();
                std::unique_ptr<CCPFileIO> text = tree->openPresetParameters(bank, j, k);
                // The outcome is kept so that the file can be closed before a failure returns.
                const bool read = text != nullptr && readWholeFile(*text, p.text);
                if (text != nullptr)
                    (void)text->close();
                // One unreadable sound refuses the whole export, so no file is written with a
                // preset left out.
                if (!read)
                    return refuse("The sound of the preset " + p.name + " cannot be read");
                out.presets.push_back(std::move(p));
            }
            file.subBanks.push_back(std::move(out));
        }
    }
    std::string why;
    if (!platform::replaceFileAtomically(path, writeBankFile(file), why))
        return refuse("The file cannot be written: " + why);
    failure.clear();
    return 0;
}

// Reads and parses the whole file before it looks at the store, then settles the place and free
// names under a view, and finally adds everything in one store change and selects the first
// imported preset.
int PresetSelector::importFile(const char* path)
{
    if (tree == nullptr)
        return refuse(kNoStore);
    if (path == nullptr || *path == '\0')
        return refuse("No file was chosen");
    std::string bytes;
    std::string why;
    BankFile file;
    // Both calls put their reason in `why`, and the || keeps the parser from running on bytes that
    // could not be read.
    if (!readBankFileBytes(path, bytes, why) || !readBankFile(bytes, file, why))
        return refuse(why);
    int place[3] = {0, 0, 0};
    {
        const PresetTreeView view = tree->view();
        // The selected bank is preferred. A factory bank or the "All" bank cannot take the import,
        // so the first user bank stands in, or -1 if there is none, which matters for a sub-bank
        // or preset file alone.
        int bank = isRealUserBank(view, bankIndex) ? bankIndex : firstUserBank(view);
        if (file.level == BankFileLevel::Bank)
        {
            file.bankName =
                importedName(file.bankName, kNewBankName,
                             [&](const char* name) { return view.findBank(name) >= 0; });
            place[0] = view.getRealBankCount();
        }
        else
        {
            if (bank < 0)
                return refuse("There is no user bank to import into");
            const Bank* inBank = view.getBank(bank);
            place[0] = bank;
            if (file.level == BankFileLevel::SubBank)
            {
                BankFileSubBank& s = file.subBanks[0];
                s.name =
                    importedName(s.name, kNewSubBankName,
                                 [&](const char* name) { return inBank->findSubBank(name) >= 0; });
                place[1] = inBank->getSubBankCount();
            }
            else
            {
                // The selected sub-bank index means something in the selected bank only. With
                // factory bank 0 and sub-bank 4 selected and user bank 2 standing in, the preset
                // goes to sub-bank 0 of bank 2, not to 4.
                const int subBank = bank == bankIndex && inBank->getSubBank(subBankIndex) != nullptr
                                        ? subBankIndex
                                        : 0;
                const SubBank* inSubBank = inBank->getSubBank(subBank);
                if (inSubBank == nullptr)
                    return refuse("There is no user sub-bank to import into");
                BankFilePreset& p = file.subBanks[0].presets[0];
                p.name = importedName(p.name, kNewPresetName,
                                      [&](const char* name)
                                      { return inSubBank->findPreset(name) >= 0; });
                place[1] = subBank;
                place[2] = inSubBank->getPresetCount();
            }
        }
    }
    // The top entry was compared with the store above. Everything below it lands in a new folder,
    // so it is enough that those names differ among themselves. A preset file has no such lower
    // level.
    if (file.level == BankFileLevel::Bank)
        uniqueSiblings(file.subBanks, kNewSubBankName);
    if (file.level != BankFileLevel::Preset)
        for (BankFileSubBank& s : file.subBanks)
            uniqueSiblings(s.presets, kNewPresetName);
    // Within this function the lambda hides the helper of the same name, which writes a single
    // preset; this one writes all the presets the file gives for the sub-bank.
    const auto fillSubBank =
        [](StoreEditor& editor, const std::string& folder, const BankFileSubBank& subBank)
    {
        if (!editor.writeFile(editor.join(folder, kSubBankNameFile), subBank.name))
            return false;
        // k is also the number of presets already added to the new folder, so each one is appended
        // at the end and the file's order is kept.
        for (std::size_t k = 0; k < subBank.presets.size(); ++k)
        {
            const BankFilePreset& p = subBank.presets[k];
            if (!editor.addElement(folder, StoreLevel::Preset, static_cast<int>(k),
                                   [&](const std::string& preset)
                                   { return fillPreset(editor, preset, p.name, p.text); }))
                return false;
        }
        return true;
    };
    bool changed = false;
    const int result = changeStore(
        [&](StoreEditor& editor)
        {
            // The level picks the parent folder and the index: the end of the chosen sub-bank, of
            // the chosen bank, or of the store's banks. The indexes were settled under the view
            // above.
            if (file.level == BankFileLevel::Preset)
            {
                const BankFilePreset& p = file.subBanks[0].presets[0];
                return editor.addElement(editor.subBankFolder(place[0], place[1]),
                                         StoreLevel::Preset, place[2],
                                         [&](const std::string& folder)
                                         { return fillPreset(editor, folder, p.name, p.text); });
            }
            if (file.level == BankFileLevel::SubBank)
                return editor.addElement(editor.bankFolder(place[0]), StoreLevel::SubBank, place[1],
                                         [&](const std::string& folder)
                                         { return fillSubBank(editor, folder, file.subBanks[0]); });
            return editor.addElement(
                editor.storeFolder(), StoreLevel::Bank, place[0],
                [&](const std::string& folder)
                {
                    if (!editor.writeFile(editor.join(folder, kBankNameFile), file.bankName))
                        return false;
                    for (std::size_t j = 0; j < file.subBanks.size(); ++j)
                        if (!editor.addElement(folder, StoreLevel::SubBank, static_cast<int>(j),
                                               [&](const std::string& subBank) {
                                                   return fillSubBank(editor, subBank,
                                                                      file.subBanks[j]);
                                               }))
                            return false;
                    return true;
                });
        },
        &changed);
    // The imported sound is not in the program yet, so it is selected in the ordinary way instead
    // of through pointAt. For a bank or sub-bank the remaining indexes are 0, its first preset.
    if (changed)
        (void)selectBankSubBankPreset(place[0], place[1], place[2]);
    return result;
}
