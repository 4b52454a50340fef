/*
 * Resolves indices against one borrowed snapshot, going from bank to sub-bank to preset and
 * stopping at the first null. getBank alone decides what a bank index means, and the name and
 * count lookups rely on its range check. The destructor gives back the gate count, after which the
 * snapshot may be freed.
 */
#include "PresetTreeView.h"

#include "Bank.h"
#include "Preset.h"
#include "PresetNames.h"
#include "ReadGate.h"
#include "SubBank.h"
#include "TreeSnapshot.h"

PresetTreeView::~PresetTreeView()
{
    // Must be the side this reader was counted on: leaving by the other would unbalance both
    // counters, so waitForReaders could hang or return too early.
    mGate.leave(mSide);
}

int PresetTreeView::getRealBankCount() const
{
    return static_cast<int>(mSnapshot.banks.size());
}

const Bank* PresetTreeView::getBank(int i) const
{
    const int real = getRealBankCount();
    if (i >= 0 && i < real)
        return mSnapshot.banks[i].get();
    // With 3 real banks, 0 to 2 are real, 3 is the "All" bank, and -1 or 4 gives null.
    return i == real ? mSnapshot.allBank.get() : nullptr;
}

int PresetTreeView::findBank(const char* name) const
{
    return findByName(mSnapshot.banks, name);
}

bool PresetTreeView::isUserBank(int i) const
{
    const Bank* bank = getBank(i);
    return bank != nullptr && i != getRealBankCount() && bank->isUser();
}

const char* PresetTreeView::getBankName(int i) const
{
    if (i == getRealBankCount())
        return kAllBankName;
    const Bank* bank = getBank(i);
    return bank != nullptr ? bank->getName() : kMissingName;
}

const char* PresetTreeView::getSubBankName(int i, int j) const
{
    const Bank* bank = getBank(i);
    const SubBank* subBank = bank != nullptr ? bank->getSubBank(j) : nullptr;
    return subBank != nullptr ? subBank->getName() : kMissingName;
}

const char* PresetTreeView::getPresetName(int i, int j, int k) const
{
    const Bank* bank = getBank(i);
    const SubBank* subBank = bank != nullptr ? bank->getSubBank(j) : nullptr;
    const Preset* preset = subBank != nullptr ? subBank->getPreset(k) : nullptr;
    return preset != nullptr ? preset->getName() : kMissingName;
}

int PresetTreeView::getSubBankCount(int i) const
{
    const Bank* bank = getBank(i);
    return bank != nullptr ? bank->getSubBankCount() : 0;
}

int PresetTreeView::getPresetCount(int i, int j) const
{
    const Bank* bank = getBank(i);
    const SubBank* subBank = bank != nullptr ? bank->getSubBank(j) : nullptr;
    if (subBank != nullptr)
        return subBank->getPresetCount();
    // With 3 real banks and no such sub-bank, i = 3 gives 0 but i = 2 or 4 gives -1.
    return i == getRealBankCount() ? 0 : -1;
}
