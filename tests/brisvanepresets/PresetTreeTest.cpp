// The preset tree in memory: lookups and their answers for what is missing, the "All" bank and
// the origins of its presets, attributes, names, listeners and the replacement of the banks.

#include "PresetTree.h"
#include "Bank.h"
#include "CCPFileIO.h"
#include "InstalledProduct.h"
#include "Preset.h"
#include "PresetAttribute.h"
#include "PresetNames.h"
#include "PresetStoreFixture.h"
#include "PresetTreeListener.h"
#include "SubBank.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Compares the answers of an in-memory preset tree with expected values, many of them in tables.
// Tests append real banks with add(), which leaves the contents of the "All" bank as they were, so
// buildAllBank() has to run before those are read. Lookups go either straight to the tree or
// through a PresetTreeView, which keeps one set of banks readable for as long as it lives. The
// listener tests write every recorder's notices into one shared log, because the order between
// listeners is part of what is checked.
class Tree : public testing::Test
{
protected:
    // Appends one bank, whose index is then the number of real banks that were there before. The
    // caller still has to build the "All" bank.
    void add(const StoreBank& bank, bool isUser = true)
    {
        tree.addBank(makeBank(&settings, bank, isUser), false);
    }
    // The preset at the place its origin names, in the real banks.
    static const Preset* atOrigin(const PresetTreeView& view, const Preset& preset)
    {
        const Bank* bank = view.getBank(preset.getOriginBank());
        // getBank() also answers for the "All" bank, at index getRealBankCount(). With three real
        // banks, an origin of 3 would find "All", so it is rejected here.
        if (bank == nullptr || preset.getOriginBank() >= view.getRealBankCount())
            return nullptr;
        // A sub-bank or preset index out of range gives null, so a wrong origin makes the
        // comparison in the test fail instead of reading past a list.
        const SubBank* subBank = bank->getSubBank(preset.getOriginSubBank());
        return subBank != nullptr ? subBank->getPreset(preset.getOriginIndex()) : nullptr;
    }

    PluginSpecific settings{"tessaphon", "TESS"};
    // Takes a pointer to settings, so it is declared after it and destroyed before it.
    PresetTree tree{&settings, PresetTree::kInMemory};
};

using Recorder = RecordingListener;

// Builds the banks in the order of the shapes, which becomes their index order once the vector is
// handed to replaceBanks(). The caller owns them until then.
std::vector<std::unique_ptr<Bank>> banksNamed(PluginSpecific* settings,
                                              const std::vector<StoreBank>& shapes)
{
    std::vector<std::unique_ptr<Bank>> banks;
    for (const StoreBank& shape : shapes)
        banks.push_back(makeBank(settings, shape));
    return banks;
}
} // namespace

TEST_F(Tree, TheAllBankSitsAfterTheRealBanks)
{
    add({"Analog", {{"Bass", {"Fat"}}, {"Lead", {"Solo"}}}}, false);
    add({"Mine", {{"Pad", {"Warm"}}}});
    add({"Yours", {}});
    // Built once after the last add(), so it takes index 3, just after the real banks 0 to 2.
    tree.buildAllBank();

    EXPECT_EQ(tree.getRealBankCount(), 3);
    EXPECT_EQ(tree.getBankCount(), 4);
    const struct
    {
        int i;
        bool exists;
        const char* name;
        bool user;
        // "All" has three: Bass and Lead from "Analog" and Pad from "Mine". "Yours" is empty and
        // adds none. Rows -1 and 4 probe one step outside each end.
        int subBanks;
    } rows[] = {
        {-1, false, "Error", false, 0}, {0, true, "Analog", false, 2},
        {1, true, "Mine", true, 1},     {2, true, "Yours", true, 0},
        {3, true, "All", false, 3},     {4, false, "Error", false, 0},
    };
    const PresetTreeView view = tree.view();
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "bank " << row.i);
        EXPECT_EQ(view.getBank(row.i) != nullptr, row.exists);
        EXPECT_STREQ(view.getBankName(row.i), row.name);
        // The view hands out a C string, which needs the STREQ comparison above; the tree returns
        // a string object, so EXPECT_EQ compares the characters.
        EXPECT_EQ(tree.getBankName(row.i), row.name);
        EXPECT_EQ(tree.isUserBank(row.i), row.user);
        EXPECT_EQ(tree.getSubBankCount(row.i), row.subBanks);
        if (row.exists && row.i < 3)
        {
            EXPECT_EQ(view.getBank(row.i)->getIndex(), row.i);
        }
    }
}

// Sub-banks of "All" come in the order in which their names first appear: Lead and Pad from
// "First", then Bass from "Second" and Empty from "Third". Inside each, presets follow bank order.
TEST_F(Tree, TheAllBankGathersSubBanksByNameAndListsTheRealPresetsWithTheirOrigins)
{
    add({"First", {{"Lead", {"a", "b"}}, {"Pad", {"p"}}}});
    add({"Second", {{"Bass", {"x"}}, {"Lead", {"c"}}}});
    add({"Third", {{"Pad", {"q", "r"}}, {"Empty", {}}}});
    tree.buildAllBank();

    const PresetTreeView view = tree.view();
    const int all = view.getRealBankCount();
    const struct
    {
        const char* subBank;
        std::vector<std::string> presets;
        // Each origin is real bank, sub-bank, preset. "c" has {1, 1, 0}: bank 1 is "Second", where
        // Lead comes after Bass.
        std::vector<std::vector<int>> origins;
    } expected[] = {
        {"Lead", {"a", "b", "c"}, {{0, 0, 0}, {0, 0, 1}, {1, 1, 0}}},
        {"Pad", {"p", "q", "r"}, {{0, 1, 0}, {2, 0, 0}, {2, 0, 1}}},
        {"Bass", {"x"}, {{1, 0, 0}}},
        {"Empty", {}, {}},
    };
    ASSERT_EQ(view.getSubBankCount(all), 4);
    for (int j = 0; j < 4; ++j)
    {
        SCOPED_TRACE(expected[j].subBank);
        EXPECT_STREQ(view.getSubBankName(all, j), expected[j].subBank);
        EXPECT_EQ(view.getBank(all)->getSubBank(j)->getIndex(), j);
        // Stops the test on a wrong count, because the loop below indexes the expected lists with
        // k.
        ASSERT_EQ(view.getPresetCount(all, j), static_cast<int>(expected[j].presets.size()));
        for (int k = 0; k < view.getPresetCount(all, j); ++k)
        {
            const Preset& preset = *view.getBank(all)->getSubBank(j)->getPreset(k);
            EXPECT_EQ(view.getPresetName(all, j, k), expected[j].presets[k]);
            EXPECT_EQ(tree.getPresetName(all, j, k), expected[j].presets[k]);
            const std::vector<int> origin = {preset.getOriginBank(), preset.getOriginSubBank(),
                                             preset.getOriginIndex()};
            EXPECT_EQ(origin, expected[j].origins[k]);
            EXPECT_EQ(atOrigin(view, preset), &preset) << "the same object as in its real bank";
            // Being listed in "All" does not renumber a preset: "c" stands third in the gathered
            // Lead, yet its index stays 0.
            EXPECT_EQ(preset.getIndex(), preset.getOriginIndex()) << "its index in its real bank";
        }
    }
}

TEST_F(Tree, MissingElementsAnswerTheirFixedAnswers)
{
    add({"Analog", {{"Bass", {"Fat", "Thin"}}}});
    // A real bank that happens to be called "All" sits at index 1 and pushes the built one to
    // index 2.
    add({"All", {{"Lead", {}}}});
    tree.buildAllBank();
    const int all = 2;

    EXPECT_EQ(tree.getPresetCount(all, 0), 2);
    // A missing sub-bank counts 0 presets in the "All" bank but -1 in a real bank, and a missing
    // bank gives -1 too. A caller cannot tell a missing sub-bank of "All" from an empty one by
    // this answer.
    EXPECT_EQ(tree.getPresetCount(all, 99), 0);
    EXPECT_EQ(tree.getPresetCount(0, 99), -1);
    // This sub-bank exists and is empty, hence 0 and not -1.
    EXPECT_EQ(tree.getPresetCount(1, 0), 0);
    EXPECT_EQ(tree.getPresetCount(7, 0), -1);
    EXPECT_EQ(tree.getPresetCount(-1, 0), -1);
    EXPECT_EQ(tree.getSubBankName(0, 1), "Error");
    EXPECT_EQ(tree.getSubBankName(9, 0), "Error");
    EXPECT_EQ(tree.getPresetName(0, 0, 2), "Error");
    EXPECT_EQ(tree.getPresetName(all, 1, 0), "Error");
    EXPECT_EQ(tree.getPresetName(all, 0, -1), "Error");

    // Exact, case-sensitive, the first of equal names, and never the "All" bank itself.
    EXPECT_EQ(tree.findBank("Analog"), 0);
    EXPECT_EQ(tree.findBank("analog"), -1);
    EXPECT_EQ(tree.findBank("All"), 1) << "a real bank of that name";
    EXPECT_EQ(tree.findBank(nullptr), -1);
    // A second tree without a real bank called "All" shows that the search covers the real banks
    // only: its built bank is at index 1, but findBank() does not report it.
    PresetTree other(&settings, PresetTree::kInMemory);
    other.addBank(makeBank(&settings, {"Analog", {}}), false);
    other.buildAllBank();
    EXPECT_EQ(other.findBank("All"), -1);

    const PresetTreeView view = tree.view();
    const Bank& bank = *view.getBank(0);
    const SubBank& bass = *bank.getSubBank(0);
    EXPECT_EQ(bank.getSubBank(1), nullptr);
    EXPECT_EQ(bank.getSubBank(-1), nullptr);
    EXPECT_EQ(view.getBank(1)->getSubBank(0)->getPreset(0), nullptr) << "an empty sub-bank";
    EXPECT_EQ(bass.getPreset(2), nullptr);
    EXPECT_EQ(bank.findSubBank("Bass"), 0);
    EXPECT_EQ(bank.findSubBank("Bass "), -1);
    EXPECT_EQ(bass.findPreset("Thin"), 1);
    // The beginning of a name is not a match, just as the trailing space above is not ignored.
    EXPECT_EQ(bass.findPreset("Fa"), -1);
    EXPECT_EQ(view.getBank(1)->getSubBank(0)->findPreset("Fat"), -1);
}

TEST_F(Tree, TheAllBankChangesOnlyWhenItIsBuilt)
{
    add({"First", {{"Lead", {"a"}}}});
    tree.buildAllBank();
    // Adding a bank moves "All" from index 1 to 2, while its contents stay those of the last
    // build: one sub-bank with one preset.
    add({"Second", {{"Lead", {"b"}}, {"Pad", {"p"}}}});
    EXPECT_EQ(tree.getRealBankCount(), 2);
    EXPECT_EQ(tree.getSubBankCount(2), 1) << "not yet gathered";
    EXPECT_EQ(tree.getPresetCount(2, 0), 1);

    tree.rebuildAllBank();
    EXPECT_EQ(tree.getSubBankCount(2), 2);
    EXPECT_EQ(tree.getPresetCount(2, 0), 2);
    EXPECT_EQ(tree.getPresetName(2, 0, 1), "b");
    EXPECT_EQ(tree.getPresetName(2, 1, 0), "p");

    // Emptied lists keep the "All" bank and the presets it lists until the end of the tree.
    std::vector<std::string> log;
    Recorder listener("r", log);
    tree.addListener(&listener);
    // With the real banks gone, "All" moves to index 0. It still lists "a" and "b", so the presets
    // behind those entries must outlive the emptied lists.
    tree.clearLists();
    EXPECT_EQ(tree.getRealBankCount(), 0);
    EXPECT_EQ(tree.getBankName(0), "All");
    EXPECT_EQ(tree.getPresetName(0, 0, 1), "b");
    // A replacement notifies listeners even when it brings no banks, so an empty log proves that
    // the registration is gone.
    tree.replaceBanks({});
    EXPECT_TRUE(log.empty()) << "the listener list was emptied";

    tree.addBank(makeBank(&settings, {"Third", {{"Lead", {"c"}}}}), false);
    tree.buildAllBank();
    // Unlike clearLists(), close() also empties the "All" bank; the bank itself stays, at index 0.
    tree.close();
    EXPECT_EQ(tree.getBankCount(), 1);
    EXPECT_EQ(tree.getSubBankCount(0), 0);
}

// The text is split at its first equals sign, so "k=v=w" gives key "k" and value "v=w". A key that
// is already present answers kAttributeOk but adds nothing.
TEST_F(Tree, AnAttributeIsKeyEqualsValueAndItsFirstValueStays)
{
    const std::string longText(200, 'k');
    // The rows build on each other, since all go to the same preset: "style=pad" is a duplicate
    // only because "style=lead" came first, and "=y" repeats the empty key of "=x".
    const struct
    {
        const char* text;
        int result;
        const char* key; // of the attribute added, or null when none is
        const char* value;
    } rows[] = {
        {"style=lead", kAttributeOk, "style", "lead"},
        {"style=pad", kAttributeOk, nullptr, nullptr},
        {"a", kErrNotAnAttribute, nullptr, nullptr},
        {"", kErrNotAnAttribute, nullptr, nullptr},
        {nullptr, kErrNotAnAttribute, nullptr, nullptr},
        {"=x", kAttributeOk, "", "x"},
        {"empty=", kAttributeOk, "empty", ""},
        {"k=v=w", kAttributeOk, "k", "v=w"},
        {"=y", kAttributeOk, nullptr, nullptr},
    };
    const Preset preset;
    int count = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text != nullptr ? row.text : "null");
        EXPECT_EQ(preset.addAttribute(row.text), row.result);
        if (row.key != nullptr)
        {
            ++count;
            // Has to hold before the new attribute is fetched, as getAttribute() gives null past
            // the end and the pointer is used unchecked below.
            ASSERT_EQ(preset.getAttributeCount(), count);
            const PresetAttribute* added = preset.getAttribute(count - 1);
            EXPECT_STREQ(added->key(), row.key);
            EXPECT_STREQ(added->value(), row.value);
            EXPECT_TRUE(preset.hasAttribute(row.key));
        }
        // Also covers the rows that add nothing: the count must not have moved.
        EXPECT_EQ(preset.getAttributeCount(), count);
    }
    EXPECT_STREQ(preset.getAttribute(0)->value(), "lead");
    EXPECT_EQ(preset.getAttribute(count), nullptr);
    EXPECT_EQ(preset.getAttribute(-1), nullptr);
    // Only keys are searched; "lead" is a value.
    EXPECT_FALSE(preset.hasAttribute("lead"));

    // Key and value hold at most 127 characters each.
    EXPECT_EQ(preset.addAttribute((longText + "=" + longText).c_str()), kAttributeOk);
    // count was not raised for this attribute, so it is the index of the new last one.
    const PresetAttribute* cut = preset.getAttribute(count);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(std::string(cut->key()), std::string(127, 'k'));
    EXPECT_EQ(std::string(cut->value()), std::string(127, 'k'));

    PresetAttribute attribute;
    // An attribute that was never filled has null for both parts, which differs from the empty
    // string that "empty=" leaves as its value.
    EXPECT_EQ(attribute.key(), nullptr);
    EXPECT_EQ(attribute.value(), nullptr);
}

TEST_F(Tree, ANameOfMoreThan255CharactersIsRefusedAndTheOldNameStays)
{
    Bank bank(&settings);
    SubBank subBank(&settings);
    Preset preset;
    EXPECT_STREQ(bank.getName(), "Bank?");
    EXPECT_STREQ(subBank.getName(), "SubBank?");
    EXPECT_STREQ(preset.getName(), "Preset?");
    EXPECT_EQ(bank.getIndex(), -1);
    EXPECT_TRUE(bank.isUser());
    EXPECT_EQ(preset.getOriginBank(), -1);

    const std::string longest(255, 'x');
    const std::string tooLong = longest + "x";
    // The order matters: the first two rows check that a refusal keeps the initial name, the
    // fourth that it keeps the 255 characters set just before. An empty name is accepted.
    const struct
    {
        const char* what;
        const char* text;
        int result;
    } rows[] = {
        {"256 characters", tooLong.c_str(), kErrNameRefused},
        {"null", nullptr, kErrNameRefused},
        {"255 characters", longest.c_str(), kNameOk},
        {"256 characters after a name", tooLong.c_str(), kErrNameRefused},
        {"empty", "", kNameOk},
    };
    std::string bankName = "Bank?";
    std::string subBankName = "SubBank?";
    std::string presetName = "Preset?";
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The expected names move on only for accepted rows, so after a refusal the checks below
        // compare with the previous name.
        if (row.result == kNameOk)
            bankName = subBankName = presetName = row.text;
        EXPECT_EQ(bank.setName(row.text), row.result);
        EXPECT_EQ(subBank.setName(row.text), row.result);
        EXPECT_EQ(preset.setName(row.text), row.result);
        EXPECT_EQ(bank.getName(), bankName);
        EXPECT_EQ(subBank.getName(), subBankName);
        EXPECT_EQ(preset.getName(), presetName);
    }
}

TEST_F(Tree, AReplacementTellsEveryListenerPassByPassWhileTheOldBanksStayValid)
{
    add({"Old", {{"Lead", {"a"}}}});
    tree.buildAllBank();
    // The temporary view ends with this statement, so nothing but the replacement itself keeps
    // this preset alive. The pointer may be used inside the notices but not after replaceBanks()
    // has returned.
    const Preset* old = tree.view().getBank(0)->getSubBank(0)->getPreset(0);

    std::vector<std::string> log;
    Recorder first("1", log);
    Recorder second("2", log);
    tree.addListener(&first);
    tree.addListener(&second);
    // Registering twice is allowed and means being told twice in each pass. The null registration
    // below leaves no trace in the log.
    tree.addListener(&first);
    tree.addListener(nullptr);
    std::vector<std::string> seen;
    // Calls back into the tree from inside a notice, so lookups have to work while replaceBanks()
    // is still running. Bank 1 is "All", whose "b" shows that it was already gathered from the new
    // banks.
    second.onNotice = [&](const std::string&) {
        seen.push_back(tree.getBankName(0) + "/" + tree.getPresetName(1, 0, 0) + "/" +
                       old->getName());
    };

    tree.replaceBanks(banksNamed(&settings, {{"New", {{"Pad", {"b"}}}}}));
    EXPECT_EQ(log,
              (std::vector<std::string>{"1B", "2B", "1B", "1S", "2S", "1S", "1P", "2P", "1P"}));
    // One entry for each of the three passes, as this listener is registered once.
    EXPECT_EQ(seen, std::vector<std::string>(3, "New/b/a"))
        << "the listeners read the new banks; the old ones are not freed yet";
    EXPECT_EQ(tree.getBankName(1), "All");
    EXPECT_EQ(tree.view().getBank(0)->getIndex(), 0);

    // The first registration goes; a listener removed during a pass is not told.
    log.clear();
    // Leaves "2" followed by the later registration of "1".
    tree.removeListener(&first);
    second.onNotice = [&](const std::string& notice)
    {
        // "2" is told first and removes "1" before its turn, so not even "1B" reaches the log. The
        // pass has to cope with its list shrinking under it.
        if (notice == "B")
            tree.removeListener(&first);
    };
    tree.replaceBanks({});
    EXPECT_EQ(log, (std::vector<std::string>{"2B", "2S", "2P"}));
    EXPECT_EQ(tree.getBankCount(), 1);
    log.clear();
    tree.removeListener(&first); // no longer there: nothing
    tree.replaceBanks({});
    EXPECT_EQ(log, (std::vector<std::string>{"2B", "2S", "2P"}));
}

TEST_F(Tree, AReplacementWaitsForAViewOfTheOldBanksBeforeFreeingThem)
{
    add({"Old", {{"Lead", {"a"}}}});
    tree.buildAllBank();
    std::vector<std::string> log;
    Recorder listener("r", log);
    tree.addListener(&listener);

    // Two signals fix the order of events: holding says that the reader has its view, release that
    // the last pass of notices has begun.
    std::promise<void> holding;
    std::promise<void> release;
    std::atomic<bool> replaced{false};
    std::string readAfterTheNotices;
    std::thread reader(
        [&]
        {
            // Lives until the end of the lambda, and replaceBanks() cannot return before then.
            const PresetTreeView view = tree.view();
            holding.set_value();
            release.get_future().wait();
            // The listeners have been told; this view still reads the old banks.
            readAfterTheNotices = std::string(view.getBankName(0)) + "/" +
                                  view.getBank(1)->getSubBank(0)->getPreset(0)->getName();
            // Checked while the view is still alive; a true value would mean that the replacement
            // returned without waiting for it.
            EXPECT_FALSE(replaced.load());
        });
    // Without this wait the replacement could finish before the reader takes its view, which would
    // then show "New".
    holding.get_future().wait();
    listener.onNotice = [&](const std::string& notice)
    {
        // The pass "P" comes once per replacement, and a promise may be set only once. If
        // replaceBanks() waited for the view before telling the listeners, this would never run
        // and both threads would hang.
        if (notice == "P")
            release.set_value();
    };
    tree.replaceBanks(banksNamed(&settings, {{"New", {{"Pad", {"b"}}}}}));
    replaced = true;
    // The join also makes the reader's plain string safe to read on this thread.
    reader.join();
    EXPECT_EQ(readAfterTheNotices, "Old/a");
    EXPECT_EQ(log, (std::vector<std::string>{"rB", "rS", "rP"}));
    EXPECT_EQ(tree.getBankName(0), "New");
}

TEST_F(Tree, AnAllBankPresetOpensTheParameterTextAtItsOrigin)
{
    InstalledProduct product;
    const std::vector<StoreBank> banks = {
        {"First", {{"Lead", {{"a", "CUT_OFF 0.1\n"}}}}},
        {"Second", {{"Pad", {{"p", "CUT_OFF 0.2\n"}}}, {"Lead", {{"b", "CUT_OFF 0.3\n"}}}}},
    };
    // The same shapes go to disk and into the tree, so an origin in the tree names the matching
    // place in the store.
    PresetStoreFixture(product.installDir()).write(banks);
    PresetTree onDisk(&product.settings(), PresetTree::kInMemory);
    onDisk.replaceBanks(banksNamed(&product.settings(), banks));

    const PresetTreeView view = onDisk.view();
    const SubBank& lead = *view.getBank(view.getRealBankCount())->getSubBank(0);
    ASSERT_STREQ(lead.getName(), "Lead");
    ASSERT_EQ(lead.getPresetCount(), 2);
    // Second in the gathered Lead, but its origin is bank 1, sub-bank 1, preset 0. The three
    // presets hold different values, so opening at a wrong place would show up as 0.1 or 0.2
    // instead of 0.3.
    const Preset& b = *lead.getPreset(1);
    std::unique_ptr<CCPFileIO> text =
        onDisk.openPresetParameters(b.getOriginBank(), b.getOriginSubBank(), b.getOriginIndex());
    ASSERT_NE(text, nullptr);
    char key[32];
    float value = 0;
    EXPECT_EQ(text->readToken(key, sizeof key), kFileOk);
    EXPECT_EQ(text->readFloat(&value), kFileOk);
    EXPECT_EQ(value, 0.3f);
    EXPECT_EQ(text->close(), kFileOk);
}
