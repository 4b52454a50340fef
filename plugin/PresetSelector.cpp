/*
 * Keeps the selected place as three indexes into a preset tree shared by the process, and loads
 * that preset's text into the program. Direct selections and an armed parameter change end in
 * loadCurrentPreset, which wraps the indexes, stores them as parameters, finds the text and parses
 * it through a ProgramReader. After a reload of the tree, presetTreeChanged finds the selection by
 * name and reads the texts again. Those texts pass to the audio thread through an atomic pointer,
 * and the old ones are deleted once the gate's readers have left. Without a joined tree, counts
 * are 0 and names read "Error".
 */
#include "PresetSelector.h"

#include "PresetText.h"
#include "PresetTexts.h"
#include "ProgramStore.h"
#include "brisvanepresets/Bank.h"
#include "brisvanepresets/CCPFileIO.h"
#include "brisvanepresets/PluginSpecific.h"
#include "brisvanepresets/Preset.h"
#include "brisvanepresets/PresetTree.h"
#include "brisvanepresets/SubBank.h"
#include "parameters/BoundedText.h"
#include "parameters/ParameterTable.h"

#include <cstring>
#include <mutex>
#include <string>

namespace
{
// The tree every instance of the process shares, with its own copy of the settings of the
// instance that created it: that instance may go first.
struct SharedPresetTree
{
    explicit SharedPresetTree(const PluginSpecific& creator) : settings(creator), tree(&settings) {}
    // Must stay declared above tree: members are built in this order and destroyed in reverse, so
    // the address given to tree is valid for its whole life.
    PluginSpecific settings;
    PresetTree tree;
};

// Hosts may create and close instances on several threads: the tree, the count of instances
// using it and the sanitiser's run are kept under one lock.
std::mutex gTreeMutex;
// Created by the first joinTree and deleted by the leaveTree that brings the count to 0; both run
// under gTreeMutex.
SharedPresetTree* gSharedTree = nullptr;
int gInstanceCount = 0;

// The pairs of a parameter text into the program; attributes to the preset, when there is one
// to give them to (the audio thread has none: the texts read ahead gave them already).
class ProgramReader : public PresetTextHandler
{
public:
    ProgramReader(ProgramStore& program, const Preset* preset) : program(program), preset(preset) {}
    bool attribute(const char* text) override
    {
        if (preset != nullptr)
            return preset->addAttribute(text) == kAttributeOk;
        // Without a preset, a word holding '=' counts as an attribute. Any other word returns
        // false, which makes readPresetText take it as the first parameter key.
        return std::strchr(text, '=') != nullptr;
    }
    void value(const char* key, float value) override { program.setValueByKey(key, value); }

private:
    ProgramStore& program;
    const Preset* preset;
};

// The first of count names equal to name; -1 when none is.
template <typename NameOf> int findName(const char* name, int count, NameOf nameOf)
{
    for (int i = 0; i < count; ++i)
        if (std::strcmp(nameOf(i), name) == 0)
            return i;
    return -1;
}
} // namespace

PresetSelector::PresetSelector(ProgramStore& program, PresetLoadHost& host)
    : program(program), host(host)
{
}

PresetSelector::~PresetSelector()
{
    // Frees only the texts. The instance count falls in leaveTree, which is not called from here.
    forgetTexts();
}

void PresetSelector::joinTree(const PluginSpecific& settings, PresetTreeListener* listener)
{
    const std::lock_guard<std::mutex> lock(gTreeMutex);
    if (gSharedTree == nullptr)
        gSharedTree = new SharedPresetTree(settings);
    ++gInstanceCount;
    tree = &gSharedTree->tree;
    tree->addListener(listener);
    // The store is put in order whenever no other process uses it.
    if (tree->countRunningInstances() == 1)
        (void)tree->sanitizeStore();
}

void PresetSelector::leaveTree(PresetTreeListener* listener)
{
    // Makes a second call, or one without a join, do nothing; otherwise the count would fall twice
    // for one instance.
    if (tree == nullptr)
        return;
    const std::lock_guard<std::mutex> lock(gTreeMutex);
    tree->removeListener(listener);
    tree = nullptr;
    // With two instances joined, the first to leave brings the count to 1 and the tree stays; the
    // second brings it to 0 and the tree is closed and deleted.
    if (--gInstanceCount == 0)
    {
        gSharedTree->tree.clearLists();
        gSharedTree->tree.close();
        delete gSharedTree;
        gSharedTree = nullptr;
    }
}

int PresetSelector::readTextsAhead()
{
    if (tree == nullptr)
        return 0;
    const std::lock_guard<std::mutex> lock(presetTextWriting);
    // The new texts are complete before the exchange, so an audio-thread load finds the old set or
    // the new one, never a part of one.
    std::unique_ptr<PresetTexts> next = PresetTexts::read(*tree);
    // Read now, because release() below leaves next null.
    const int missing = next->missing;
    const PresetTexts* old = presetTexts.exchange(next.release(), std::memory_order_acq_rel);
    // A load enters the gate before it fetches the pointer, so one already inside may still be
    // parsing the old texts; they can be deleted only after it leaves.
    presetTextGate.waitForReaders();
    delete old;
    return missing;
}

void PresetSelector::forgetTexts()
{
    const std::lock_guard<std::mutex> lock(presetTextWriting);
    // From here until the next readTextsAhead, a load on the audio thread finds no texts and
    // returns 1.
    const PresetTexts* old = presetTexts.exchange(nullptr, std::memory_order_acq_rel);
    presetTextGate.waitForReaders();
    delete old;
}

int PresetSelector::getBankCount() const
{
    return tree != nullptr ? tree->getBankCount() : 0;
}

int PresetSelector::getSubBankCount(int bank) const
{
    return tree != nullptr ? tree->getSubBankCount(bank) : 0;
}

int PresetSelector::getPresetCount(int bank, int subBank) const
{
    return tree != nullptr ? tree->getPresetCount(bank, subBank) : 0;
}

void PresetSelector::getBankName(char* text, int bank) const
{
    // The caller's buffer needs room for kTreeNameBytes bytes, as in the two methods below.
    copyText(text, kTreeNameBytes, tree != nullptr ? tree->getBankName(bank).c_str() : "Error");
}

void PresetSelector::getSubBankName(char* text, int subBank, int bank) const
{
    // A negative bank stands for the selected one.
    if (bank < 0)
        bank = bankIndex;
    copyText(text, kTreeNameBytes,
             tree != nullptr ? tree->getSubBankName(bank, subBank).c_str() : "Error");
}

void PresetSelector::getPresetName(char* text, int preset, int bank, int subBank) const
{
    if (bank < 0)
        bank = bankIndex;
    if (subBank < 0)
        subBank = subBankIndex;
    copyText(text, kTreeNameBytes,
             tree != nullptr ? tree->getPresetName(bank, subBank, preset).c_str() : "Error");
}

bool PresetSelector::isUserBank(int bank) const
{
    return tree != nullptr && tree->isUserBank(bank);
}

bool PresetSelector::bankExists(const char* name) const
{
    return tree != nullptr && tree->findBank(name) != -1;
}

bool PresetSelector::subBankExists(const char* name, int bank) const
{
    if (tree == nullptr)
        return false;
    const PresetTreeView view = tree->view();
    const Bank* found = view.getBank(bank);
    return found != nullptr && found->findSubBank(name) != -1;
}

bool PresetSelector::presetExists(const char* name, int bank, int subBank) const
{
    if (tree == nullptr)
        return false;
    const PresetTreeView view = tree->view();
    const Bank* found = view.getBank(bank);
    const SubBank* sub = found != nullptr ? found->getSubBank(subBank) : nullptr;
    return sub != nullptr && sub->findPreset(name) != -1;
}

void PresetSelector::addTreeListener(PresetTreeListener* listener)
{
    // Before joinTree the listener is dropped, not kept for later.
    if (tree != nullptr)
        tree->addListener(listener);
}

void PresetSelector::reloadTreeIfModified()
{
    if (tree != nullptr)
        (void)tree->reloadIfModified();
}

void PresetSelector::removeTreeListener(PresetTreeListener* listener)
{
    if (tree != nullptr)
        tree->removeListener(listener);
}

void PresetSelector::storeSelection()
{
    // The cached counts must belong to the same tree state as the indexes, since each value is
    // their quotient: bank 2 of 4 is stored as 0.5.
    ProgramRecord& record = program.current();
    storeValue(record, parameterSlot(Param::FICHIER_MENU), selectionValue(bankIndex, bankCount));
    storeValue(record, parameterSlot(Param::BANQUE_MENU),
               selectionValue(subBankIndex, subBankCount));
    storeValue(record, parameterSlot(Param::INSTRUMENT_MENU),
               selectionValue(presetIndex, presetCount));
}

bool PresetSelector::selectionIsLoaded() const
{
    // Compares places, not names. The loaded place starts at -1, so the selection 0, 0, 0 does not
    // match before a first load.
    return bankIndex == loadedBank && subBankIndex == loadedSubBank && presetIndex == loadedPreset;
}

// The load wraps the indexes against the tree's counts as it stands and stores the selection.
int PresetSelector::selectPreset(int preset)
{
    presetIndex = preset;
    return loadCurrentPreset();
}

int PresetSelector::selectBankSubBankPreset(int bank, int subBank, int preset)
{
    bankIndex = bank;
    subBankIndex = subBank;
    presetIndex = preset;
    return loadCurrentPreset();
}

int PresetSelector::loadCurrentPreset()
{
    // These two steps come before the first return, so a load that fails has also silenced the
    // instrument and reset the program.
    host.silenceForLoad();
    program.setDefaultProgram();
    if (tree == nullptr)
        return 1;
    // The audio thread reads the text read ahead and opens no file; it must not allocate, so
    // the text of a file is read only on the other threads.
    const bool audioThread = host.loadsOnAudioThread();
    // Declared outside the block because text points into it until parsing ends.
    std::string fileText;
    {
        const PresetTreeView view = tree->view();
        // Top down: each count is read for the index just wrapped above it, so changing the order
        // would wrap against another bank's or sub-bank's count.
        bankCount = view.getBankCount();
        bankIndex = wrapIndex(bankIndex, bankCount);
        subBankCount = view.getSubBankCount(bankIndex);
        subBankIndex = wrapIndex(subBankIndex, subBankCount);
        presetCount = view.getPresetCount(bankIndex, subBankIndex);
        presetIndex = wrapIndex(presetIndex, presetCount);
        // The selection parameters name what is loaded: the re-send below turns them back into
        // these same indexes.
        storeSelection();

        const Bank* bank = view.getBank(bankIndex);
        const SubBank* subBank = bank != nullptr ? bank->getSubBank(subBankIndex) : nullptr;
        const Preset* preset = subBank != nullptr ? subBank->getPreset(presetIndex) : nullptr;
        int textBank = bankIndex;
        int textSubBank = subBankIndex;
        int textPreset = presetIndex;
        // The bank just past the real ones holds presets that name an origin, and the text is
        // looked up there. With 5 real banks, a preset in bank 5 whose origin is 2, 1, 7 has its
        // text read from 2, 1, 7, while the selection stays in bank 5.
        if (bankIndex == view.getRealBankCount() && preset != nullptr)
        {
            textBank = preset->getOriginBank();
            textSubBank = preset->getOriginSubBank();
            textPreset = preset->getOriginIndex();
        }

        const char* text = nullptr;
        std::size_t length = 0;
        int side = 0;
        if (audioThread)
        {
            // Each path from here must leave the gate with the same side, or a writer in
            // waitForReaders would go on waiting.
            side = presetTextGate.enter();
            const PresetTexts* texts = presetTexts.load(std::memory_order_acquire);
            const std::string* found =
                texts != nullptr ? texts->find(textBank, textSubBank, textPreset) : nullptr;
            if (found == nullptr)
            {
                presetTextGate.leave(side);
                return 1;
            }
            // Points into the published texts without a copy, so the gate is left only after
            // readPresetText is done.
            text = found->data();
            length = found->size();
        }
        else
        {
            std::unique_ptr<CCPFileIO> file =
                tree->openPresetParameters(textBank, textSubBank, textPreset);
            if (file == nullptr)
                return 1;
            // The result is kept so that the file is closed whether or not it was read whole.
            const bool whole = readWholeFile(*file, fileText);
            (void)file->close();
            if (!whole)
                return 1;
            text = fileText.data();
            length = fileText.size();
        }

        // Reached only once the text is in hand: a failed load keeps the names and place of the
        // preset loaded before.
        markLoaded(view);

        ProgramReader reader(program, audioThread ? nullptr : preset);
        // Parameters the text does not name keep the defaults set at the start.
        readPresetText(text, length, reader);
        if (audioThread)
            presetTextGate.leave(side);
    }
    // Called after the view has ended and the gate has been left.
    host.presetLoaded();
    return 0;
}

void PresetSelector::markLoaded(const PresetTreeView& view)
{
    copyText(selectionNames.bank, kSelectionNameLength, view.getBankName(bankIndex));
    copyText(selectionNames.subBank, kSelectionNameLength,
             view.getSubBankName(bankIndex, subBankIndex));
    copyText(selectionNames.preset, kSelectionNameLength,
             view.getPresetName(bankIndex, subBankIndex, presetIndex));
    // Both sets of names now agree, so the next tree reload searches for this preset.
    savedNames = selectionNames;
    program.joinPresetPath(selectionNames);
    loadedBank = bankIndex;
    loadedSubBank = subBankIndex;
    loadedPreset = presetIndex;
}

void PresetSelector::presetTreeChanged()
{
    if (tree == nullptr)
        return;
    {
        // Nothing is loaded here; only the indexes and counts move. If a new bank pushes the saved
        // one from 2 to 3, the search by name sets bankIndex to 3.
        const PresetTreeView view = tree->view();
        bankCount = view.getBankCount();
        const int bank =
            findName(savedNames.bank, bankCount, [&](int i) { return view.getBankName(i); });
        // A name that is not found keeps the old index, which may lie past the new count until the
        // next load wraps it.
        if (bank >= 0)
            bankIndex = bank;
        subBankCount = view.getSubBankCount(bankIndex);
        const int subBank = findName(savedNames.subBank, subBankCount,
                                     [&](int j) { return view.getSubBankName(bankIndex, j); });
        if (subBank >= 0)
            subBankIndex = subBank;
        presetCount = view.getPresetCount(bankIndex, subBankIndex);
        const int preset =
            findName(savedNames.preset, presetCount,
                     [&](int k) { return view.getPresetName(bankIndex, subBankIndex, k); });
        if (preset >= 0)
            presetIndex = preset;
    }
    // The audio thread's loads read the texts of the tree as it now stands.
    (void)readTextsAhead();
}

void PresetSelector::applySelectionParameters(int32_t id, float bank, float subBank, float preset)
{
    // Each level narrows the next: a bank change re-reads its sub-bank count, a sub-bank change
    // its preset count.
    if (id == Param::FICHIER_MENU)
    {
        bankIndex = selectionIndex(bank, bankCount);
        subBankCount = getSubBankCount(bankIndex);
    }
    // For a sub-bank change the bank argument is not read and bankIndex stands; for a preset
    // change neither upper level is.
    if (id != Param::INSTRUMENT_MENU)
    {
        subBankIndex = selectionIndex(subBank, subBankCount);
        presetCount = getPresetCount(bankIndex, subBankIndex);
    }
    // Worked out for each id, since a new count can change the item: value 0.5 names item 4 of 8
    // but item 3 of 5.
    presetIndex = selectionIndex(preset, presetCount);
    if (loadArmed)
    {
        // Cleared before the load, so one arming gives one load, even if it fails or its re-send
        // comes back through this method.
        loadArmed = false;
        (void)loadCurrentPreset();
    }
}

void PresetSelector::selectFirst()
{
    bankIndex = 0;
    subBankIndex = 0;
    presetIndex = 0;
    bankCount = getBankCount();
    subBankCount = getSubBankCount(bankIndex);
    presetCount = getPresetCount(bankIndex, subBankIndex);
    if (readTextsAhead() > 0 && tree != nullptr)
    {
        (void)tree->writeCacheFile(true);
        // The rebuilt tree may have other counts, so those cached above are read again.
        bankCount = getBankCount();
        subBankCount = getSubBankCount(bankIndex);
        presetCount = getPresetCount(bankIndex, subBankIndex);
    }
}

bool PresetSelector::storeIsWritable() const
{
    return tree == nullptr || tree->storeIsWritable();
}

void PresetSelector::restoreNames(const SelectionNames& names)
{
    // The indexes do not move here; presetTreeChanged matches them to these names later.
    selectionNames = names;
    savedNames = selectionNames;
}

void PresetSelector::getSelectionNames(char* bank, char* subBank, char* preset)
{
    // Each of the three buffers needs room for kSelectionNameLength bytes.
    copyText(bank, kSelectionNameLength, selectionNames.bank);
    copyText(subBank, kSelectionNameLength, selectionNames.subBank);
    copyText(preset, kSelectionNameLength, selectionNames.preset);
}
