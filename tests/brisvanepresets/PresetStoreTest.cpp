// The preset store on disk: which folders exist and count, what the name files say, the paths,
// the parameter text and the creators, on small stores built in a temporary install folder.

#include "PresetStore.h"
#include "Bank.h"
#include "CCPFileIO.h"
#include "InstalledProduct.h"
#include "MessageBoxRecorder.h"
#include "Preset.h"
#include "PresetNames.h"
#include "PresetStoreFixture.h"
#include "PresetTree.h"
#include "SubBank.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// A new fixture object is built for each test, so every test starts in its own install folder.
// Members are constructed in declaration order, and store takes its path from product, so product
// has to stay declared above it.
class PresetStoreOnDisk : public testing::Test
{
protected:
    PluginSpecific* settings() { return &product.settings(); }
    std::string installed(const std::string& relative) const
    {
        return product.installDir() + "/" + relative;
    }

    InstalledProduct product;
    MessageBoxRecorder boxes;
    PresetStoreFixture store{product.installDir()};
};
} // namespace

// Runs six folder layouts against three levels of the store. Each level supplies its own functions
// for writing, checking and counting, so one loop body covers banks, sub-banks and presets.
TEST_F(PresetStoreOnDisk, CountsStopAtTheFirstIndexWhoseNameFileDoesNotOpen)
{
    // Each level in bank 0, sub-bank 0 of a store that has them.
    const struct
    {
        const char* what;
        // Writes the enclosing folders with their name files, so that the level under test is the
        // one part of the path that varies.
        std::function<void(const PresetStoreFixture&)> parents;
        std::function<void(const PresetStoreFixture&, int)> write;
        std::function<std::string(const PresetStoreFixture&, int)> folder;
        std::function<int(PluginSpecific*, int)> exists;
        std::function<int(PluginSpecific*)> count;
    } levels[] = {
        {"banks", [](const PresetStoreFixture&) {},
         [](const PresetStoreFixture& d, int n) { d.writeBank(n, "Bank"); },
         [](const PresetStoreFixture& d, int n) { return d.bankFolder(n); },
         [](PluginSpecific* s, int n) { return bankFolderExists(s, n); },
         [](PluginSpecific* s) { return countBankFolders(s); }},
        {"sub-banks", [](const PresetStoreFixture& d) { d.writeBank(0, "Bank"); },
         [](const PresetStoreFixture& d, int n) { d.writeSubBank(0, n, "Sub"); },
         [](const PresetStoreFixture& d, int n) { return d.subBankFolder(0, n); },
         [](PluginSpecific* s, int n) { return subBankFolderExists(s, "save/P0", n); },
         [](PluginSpecific* s) { return countSubBankFolders(s, "save/P0"); }},
        {"presets",
         [](const PresetStoreFixture& d)
         {
             d.writeBank(0, "Bank");
             d.writeSubBank(0, 0, "Sub");
         },
         [](const PresetStoreFixture& d, int n) { d.writePreset(0, 0, n, "Preset"); },
         [](const PresetStoreFixture& d, int n) { return d.presetFolder(0, 0, n); },
         [](PluginSpecific* s, int n) { return presetFolderExists(s, "save/P0", 0, n); },
         [](PluginSpecific* s) { return countPresetFolders(s, "save/P0", 0); }},
    };
    const struct
    {
        const char* what;
        // Traced for {0, 1, 3}: indexes 0 and 1 open, 2 does not, so the count is 2 although
        // folder 3 has its name file.
        std::vector<int> named;    // folders with their name file
        std::vector<int> nameless; // folders without it
        int expected;
    } cases[] = {
        {"none", {}, {}, 0},
        {"three in a row", {0, 1, 2}, {}, 3},
        {"a gap hides what follows", {0, 1, 3}, {}, 2},
        {"no first folder", {1, 2}, {}, 0},
        {"a first folder without its name file", {1, 2}, {0}, 0},
        {"a folder without its name file in the middle", {0, 2}, {1}, 1},
    };
    for (const auto& level : levels)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << level.what << ", " << c.what);
            // The fixture's own product is left aside here: a new install folder per case keeps
            // the folders of one case from being counted in the next.
            InstalledProduct fresh;
            const PresetStoreFixture disk(fresh.installDir());
            level.parents(disk);
            for (int n : c.named)
                level.write(disk, n);
            // These folders exist but hold no name file. With folder 0 nameless and 1 and 2 named,
            // the count must be 0, so a mere directory is not enough.
            for (int n : c.nameless)
                fs::create_directories(level.folder(disk, n));

            EXPECT_EQ(level.count(&fresh.settings()), c.expected);
            // Existence is asked of each index on its own and ignores gaps. For {0, 1, 3} index 3
            // still answers kFileOk while the count is 2. The loop ends at 3, the highest index
            // used in the table.
            for (int n = 0; n < 4; ++n)
            {
                const bool named = std::find(c.named.begin(), c.named.end(), n) != c.named.end();
                EXPECT_EQ(level.exists(&fresh.settings(), n), named ? kFileOk : kErrOpenFailed)
                    << "index " << n;
            }
        }
    }
    // A name file that does not open is an ordinary answer while counting and must not raise a
    // message box.
    EXPECT_TRUE(boxes.boxes().empty());
}

// The second word has to equal FACTORY exactly, in case and length. "My Bank" therefore reads as
// the user bank "My", and the words after the second change nothing.
TEST_F(PresetStoreOnDisk, ABankNameFileGivesTheFirstWordAndFactoryAsTheSecondMarksAFactoryBank)
{
    const struct
    {
        const char* text;
        std::string name;
        bool factory;
    } cases[] = {
        {"Analog FACTORY", "Analog", true},
        {"Analog factory", "Analog", false},
        {"My Bank", "My", false},
        {"Analog FACTORYX", "Analog", false},
        {"Analog FACTORY and more words", "Analog", true},
        {"\r\n  Analog\r\nFACTORY\r\n", "Analog", true}, // written on Windows
        {"FACTORY", "FACTORY", false}, // no second word: a user bank named FACTORY
        {"Analog", "Analog", false},
        {"back\\slash", "back\\slash", false}, // an ordinary character in a name
        {"", "", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        store.writeBank(0, c.text);
        // Both outputs start with values the case does not expect, so a reader that returns
        // kFileOk without setting them fails. For the empty file the name must become empty, not
        // stay "unchanged".
        std::string name = "unchanged";
        bool factory = !c.factory;
        ASSERT_EQ(readBankName(settings(), 0, name, factory), kFileOk);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(factory, c.factory);
    }
    std::string name;
    bool factory = false;
    // Bank 1 was not written in this test, so this is the missing file, as opposed to the empty
    // file in the table, which reads with kFileOk.
    EXPECT_EQ(readBankName(settings(), 1, name, factory), kErrOpenFailed);
}

// The length limit is enforced when a name is set, not when it is read: reading an overlong word
// still answers kFileOk, and setName then refuses it.
TEST_F(PresetStoreOnDisk, NamesAreSingleWordsOfAtMost255Characters)
{
    // The longest name accepted. The table adds one character to it to reach the first length that
    // is refused.
    const std::string longest(255, 'n');
    const struct
    {
        const char* what;
        std::string text;
        std::string name; // what a sub-bank and a preset named from the file are called
        bool refused;     // they keep their default names
    } cases[] = {
        {"two words", "Fat Bass", "Fat", false},
        {"white space around", "\tFat\n", "Fat", false},
        {"255 characters", longest, longest, false},
        {"256 characters", longest + "n", "", true},
        {"far too long, then a second word", std::string(1000, 'n') + " Bass", "", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        store.writeSubBank(0, 0, c.text);
        store.writePreset(0, 0, 0, c.text);

        std::string read;
        // The reader must hand on enough of an overlong word for setName to see that it is too
        // long. If it cut 256 characters down to 255, setName would accept the result and the
        // refused case would fail.
        ASSERT_EQ(readSubBankName(settings(), "save/P0", 0, read), kFileOk);
        SubBank subBank(settings());
        EXPECT_EQ(subBank.setName(read.c_str()), c.refused ? kErrNameRefused : kNameOk);
        // A refused name leaves the object as it was built, with its default name, not with a
        // shortened or empty one.
        EXPECT_EQ(subBank.getName(), c.refused ? "SubBank?" : c.name);

        ASSERT_EQ(readPresetName(settings(), "save/P0", 0, 0, read), kFileOk);
        Preset preset;
        EXPECT_EQ(preset.setName(read.c_str()), c.refused ? kErrNameRefused : kNameOk);
        EXPECT_EQ(preset.getName(), c.refused ? "Preset?" : c.name);
    }
}

// The caller owns the reader it gets, and a null pointer is the one sign that the preset could not
// be opened.
TEST_F(PresetStoreOnDisk, TheParameterTextOpensOnlyForAPresetThatIsThere)
{
    // One bank with one sub-bank and presets 0 to 4. Only E, at index 4, is given parameter text
    // here.
    store.write({{"Analog", {{"Bass", {"A", "B", "C", "D", {"E", "CUT_OFF 0.25\n"}}}}}});
    const PresetTree tree(settings(), PresetTree::kInMemory);
    // The path is worked out from the index alone: bank 12 does not exist, yet it has a path. The
    // result is relative to the install folder.
    EXPECT_EQ(tree.bankFolderPath(12), "save/P12");
    EXPECT_EQ(tree.bankFolderPath(0), "save/P0");

    std::unique_ptr<CCPFileIO> text = tree.openPresetParameters(0, 0, 4);
    ASSERT_NE(text, nullptr);
    char key[32];
    float value = 0;
    // Key and value are read in the order they stand in the text. The size passed with the buffer
    // bounds the token.
    EXPECT_EQ(text->readToken(key, sizeof key), kFileOk);
    EXPECT_STREQ(key, "CUT_OFF");
    EXPECT_EQ(text->readFloat(&value), kFileOk);
    // An exact comparison is fine because 0.25 has an exact binary representation.
    EXPECT_EQ(value, 0.25f);
    EXPECT_EQ(text->close(), kFileOk);

    // Preset 5 is one past the last, sub-bank 1 and bank 1 do not exist, and the negative indexes
    // must be refused in the same way.
    const struct
    {
        int bank, subBank, preset;
    } missing[] = {{0, 0, 5}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, -1}};
    for (const auto& m : missing)
    {
        SCOPED_TRACE(testing::Message() << m.bank << ", " << m.subBank << ", " << m.preset);
        EXPECT_EQ(tree.openPresetParameters(m.bank, m.subBank, m.preset), nullptr);
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(PresetStoreOnDisk, TheCreatorsWriteAStoreThatReadsBack)
{
    // The tree starts without banks, so the first one added with writeToDisk gets index 0 and the
    // folder save/P0.
    PresetTree tree(settings(), PresetTree::kInMemory);
    auto bank = std::make_unique<Bank>(settings());
    ASSERT_EQ(bank->setName("Mine"), 0);
    tree.addBank(std::move(bank), true);
    EXPECT_EQ(readTextFile(installed("save/P0/NomPreset")), "Mine");

    // Sub-bank and preset folders go into a bank folder that is there; the objects are built
    // before their bank joins the tree.
    Bank second(settings());
    EXPECT_EQ(tree.createBankFolder("Second", 1), kFileOk);
    auto subBank = std::make_unique<SubBank>(settings());
    ASSERT_EQ(subBank->setName("Lead"), 0);
    // The reference is taken before the move, which leaves the pointer null. It stays usable
    // because second then owns the sub-bank.
    SubBank& lead = *subBank;
    second.addSubBank(std::move(subBank), "save/P1", true);
    auto preset = std::make_unique<Preset>();
    ASSERT_EQ(preset->setName("Fat"), 0);
    lead.addPreset(std::move(preset), "save/P1", 0, true);
    // The two calls here write folders at an index given by the caller, next to the ones the add
    // methods wrote: I1 beside I0, and B1 beside B0.
    EXPECT_EQ(lead.createPresetFolder("Thin", "save/P1", 0, 1), kFileOk);
    EXPECT_EQ(second.createSubBankFolder("Pad", "save/P1", 1), kFileOk);

    EXPECT_EQ(readTextFile(installed("save/P1/B0/NomBanque")), "Lead");
    EXPECT_EQ(readTextFile(installed("save/P1/B0/I0/NomInstrument")), "Fat");
    // Existence is checked apart from the content, so that an empty read cannot pass for a missing
    // file.
    EXPECT_TRUE(fileExists(installed("save/P1/B0/I0/Parametres")));
    EXPECT_EQ(readTextFile(installed("save/P1/B0/I0/Parametres")), "");

    EXPECT_EQ(countBankFolders(settings()), 2);
    EXPECT_EQ(countSubBankFolders(settings(), "save/P1"), 2);
    EXPECT_EQ(countPresetFolders(settings(), "save/P1", 0), 2);
    std::string name;
    // Starts as true so that the false expected below has to come from the read.
    bool factory = true;
    EXPECT_EQ(readBankName(settings(), 1, name, factory), kFileOk);
    EXPECT_EQ(name, "Second");
    EXPECT_FALSE(factory) << "a new bank is a user bank";
    EXPECT_EQ(readPresetName(settings(), "save/P1", 0, 1, name), kFileOk);
    EXPECT_EQ(name, "Thin");

    // Without writeToDisk nothing is written.
    auto quiet = std::make_unique<Bank>(settings());
    tree.addBank(std::move(quiet), false);
    // The two counts agree for different reasons. The tree holds "Mine" and the unwritten bank,
    // since second never joined it, while the disk holds P0 and P1.
    EXPECT_EQ(tree.getRealBankCount(), 2);
    EXPECT_EQ(countBankFolders(settings()), 2);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(PresetStoreOnDisk, ACreatorThatCannotWriteAnswersTheCodeOfTheFailure)
{
    // A plain file takes the folder's name, so the bank folder cannot be made there. Bank 1 is
    // real, which leaves its missing sub-bank 3 as the cause in the last case.
    writeTextFile(installed("save/P0"), "a file where the bank folder should be");
    store.writeBank(1, "Bank");
    PresetTree tree(settings(), PresetTree::kInMemory);
    SubBank subBank(settings());
    Bank bank(settings());
    const struct
    {
        const char* what;
        // The functions capture by reference and keep no result, so the same three calls can be
        // repeated once the key is gone.
        std::function<int()> create;
    } cases[] = {
        {"bank over a file", [&] { return tree.createBankFolder("X", 0); }},
        {"sub-bank in a missing bank", [&] { return bank.createSubBankFolder("X", "save/P7", 0); }},
        {"preset in a missing sub-bank",
         [&] { return subBank.createPresetFolder("X", "save/P1", 3, 0); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.create(), kErrOpenFailed);
    }
    // A failed write is reported by its code alone. The message box is kept for the missing
    // install folder, tested next.
    EXPECT_TRUE(boxes.boxes().empty());

    product.unregisterKey();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.what << ", not installed");
        // Cleared for each case, so the count of 1 below means one box per call.
        boxes.clear();
        EXPECT_EQ(c.create(), kErrInstallFolderMissing);
        EXPECT_EQ(boxes.count("Alert"), 1);
    }
}

TEST_F(PresetStoreOnDisk, AnUnreadableInstallFolderMakesTheStoreLookEmpty)
{
    // The store is complete before the key goes, so the empty answers below come from the lost
    // install folder and not from missing files.
    store.write({{"Analog", {{"Bass", {"Fat"}}}}});
    product.unregisterKey();
    const PresetTree tree(settings(), PresetTree::kInMemory);

    EXPECT_EQ(bankFolderExists(settings(), 0), kErrInstallFolderMissing);
    EXPECT_EQ(boxes.count("Alert"), 1);
    boxes.clear();
    // The first index already fails, which ends the count at 0 after a single box.
    EXPECT_EQ(countBankFolders(settings()), 0);
    EXPECT_EQ(countPresetFolders(settings(), "save/P0", 0), 0);
    EXPECT_EQ(boxes.count("Alert"), 2) << "one box for each count";
    EXPECT_EQ(tree.openPresetParameters(0, 0, 0), nullptr);
}
