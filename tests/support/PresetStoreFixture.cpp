/*
 * Writes preset stores to disk as nested folders with name and parameter files, and builds or
 * prints the same structure in memory. write walks the description and calls the three single
 * writers, which get their paths from the folder functions, so an item's position in its vector
 * becomes its folder number. makeBank and describeTree work on the Bank, SubBank and Preset
 * objects instead.
 */
#include "PresetStoreFixture.h"

#include "Bank.h"
#include "Preset.h"
#include "PresetTree.h"
#include "SubBank.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

PresetStoreFixture::PresetStoreFixture(std::string installDir) : install(std::move(installDir))
{
    std::error_code error;
    // Missing parents are created too, and a folder that already exists is accepted. The
    // error_code overload does not throw on a file system error; construction goes on.
    std::filesystem::create_directories(storeFolder(), error);
}

void PresetStoreFixture::write(const std::vector<StoreBank>& banks) const
{
    for (std::size_t i = 0; i < banks.size(); ++i)
    {
        const int bank = static_cast<int>(i);
        // The name is written before going down a level, so a bank without sub-banks still gets
        // its folder and name file.
        writeBank(bank, banks[i].name);
        for (std::size_t j = 0; j < banks[i].subBanks.size(); ++j)
        {
            const StoreSubBank& subBank = banks[i].subBanks[j];
            writeSubBank(bank, static_cast<int>(j), subBank.name);
            for (std::size_t k = 0; k < subBank.presets.size(); ++k)
                writePreset(bank, static_cast<int>(j), static_cast<int>(k), subBank.presets[k].name,
                            subBank.presets[k].parameters);
        }
    }
}

void PresetStoreFixture::writeBank(int bank, const std::string& nameText) const
{
    writeTextFile(bankFolder(bank) + "/NomPreset", nameText);
}

void PresetStoreFixture::writeSubBank(int bank, int subBank, const std::string& nameText) const
{
    writeTextFile(subBankFolder(bank, subBank) + "/NomBanque", nameText);
}

void PresetStoreFixture::writePreset(int bank, int subBank, int preset, const std::string& nameText,
                                     const std::string& parameters) const
{
    const std::string folder = presetFolder(bank, subBank, preset);
    writeTextFile(folder + "/NomInstrument", nameText);
    // Written on every call, so writing a preset again without parameters replaces its earlier
    // text with an empty one.
    writeTextFile(folder + "/Parametres", parameters);
}

std::string PresetStoreFixture::bankFolder(int bank) const
{
    return storeFolder() + "/P" + std::to_string(bank);
}

std::string PresetStoreFixture::subBankFolder(int bank, int subBank) const
{
    return bankFolder(bank) + "/B" + std::to_string(subBank);
}

std::string PresetStoreFixture::presetFolder(int bank, int subBank, int preset) const
{
    // Each level extends the one above: presetFolder(0, 1, 2) is the install folder plus
    // /save/P0/B1/I2.
    return subBankFolder(bank, subBank) + "/I" + std::to_string(preset);
}

std::unique_ptr<Bank> makeBank(PluginSpecific* settings, const StoreBank& bank, bool isUser)
{
    auto made = std::make_unique<Bank>(settings);
    // A refused name fails the test and is printed, but building goes on, so one run can show
    // several bad names.
    EXPECT_EQ(made->setName(bank.name.c_str()), 0) << bank.name;
    made->setUser(isUser);
    for (const StoreSubBank& subBank : bank.subBanks)
    {
        auto madeSubBank = std::make_unique<SubBank>(settings);
        EXPECT_EQ(madeSubBank->setName(subBank.name.c_str()), 0) << subBank.name;
        for (const StorePreset& preset : subBank.presets)
        {
            // Only the name is carried over; a StorePreset's parameter text is not used in memory.
            auto madePreset = std::make_unique<Preset>();
            EXPECT_EQ(madePreset->setName(preset.name.c_str()), 0) << preset.name;
            madeSubBank->addPreset(std::move(madePreset), "", -1, false);
        }
        // The sub-bank is handed over only once its presets are in, because the move leaves
        // madeSubBank empty.
        made->addSubBank(std::move(madeSubBank), "", false);
    }
    return made;
}

std::string describeTree(const PresetTree& tree)
{
    const PresetTreeView view = tree.view();
    std::string text;
    for (int i = 0; i < view.getRealBankCount(); ++i)
    {
        const Bank& bank = *view.getBank(i);
        // The std::string in the middle makes both additions string concatenation; the separator
        // alone is a plain character pointer. A bank without sub-banks prints as its bare name,
        // and an empty sub-bank as Lead[].
        text += (i > 0 ? " | " : "") + std::string(bank.getName()) + (bank.isUser() ? "" : "*");
        for (int j = 0; j < bank.getSubBankCount(); ++j)
        {
            const SubBank& subBank = *bank.getSubBank(j);
            text += " " + std::string(subBank.getName()) + "[";
            for (int k = 0; k < subBank.getPresetCount(); ++k)
                text += (k > 0 ? " " : "") + std::string(subBank.getPreset(k)->getName());
            text += "]";
        }
    }
    return text;
}
