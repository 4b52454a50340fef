/*
 * Builds a bank's ordered list of sub-banks and looks them up by index or name; raw pointers give
 * the order while a second list owns the objects.
 */
#include "Bank.h"

#include "PresetNames.h"
#include "PresetStore.h"
#include "SubBank.h"

Bank::Bank(PluginSpecific* settings) : mSettings(settings), mName("Bank?") {}

Bank::~Bank() = default;

int Bank::setName(const char* name)
{
    return assignName(mName, name);
}

void Bank::addSubBank(std::unique_ptr<SubBank> subBank, const std::string& bankFolder,
                      bool writeToDisk)
{
    if (subBank == nullptr)
        return;
    subBank->mIndex = getSubBankCount();
    mSubBanks.push_back(subBank.get());
    if (writeToDisk)
        (void)createSubBankFolder(subBank->getName(), bankFolder, subBank->mIndex);
    // Moved last, since the lines above still read subBank, which is null afterwards.
    mOwnedSubBanks.push_back(std::move(subBank));
}

void Bank::forgetSubBanks()
{
    // Ownership stays in mOwnedSubBanks; the next sub-bank added gets index 0 again.
    mSubBanks.clear();
}

int Bank::createSubBankFolder(const std::string& name, const std::string& bankFolder, int j)
{
    return createStoreFolder(mSettings, bankFolder, StoreLevel::SubBank, j, name);
}

const SubBank* Bank::getSubBank(int j) const
{
    return j >= 0 && j < getSubBankCount() ? mSubBanks[j] : nullptr;
}

int Bank::findSubBank(const char* name) const
{
    return findByName(mSubBanks, name);
}
