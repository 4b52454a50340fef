// The preset bar's store entries over a real store, headless: choosing each one carries out its
// command (after its question, where it asks one), and the menus rebuilt at the next idle show
// the result; a command that cannot be written says why and keeps the sound marked as changed.

#include "BarFixture.h"
#include "TempFolder.h"
#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Bank menu positions: F, "-", U1, U2, "-", All, "-", "New bank ...", "-", "Delete bank ...".
constexpr long kU1 = 1 + 1, kU2 = 3;
constexpr int kOk = 1, kCancel = 2;

struct Fixture : BarFixture
{
    Fixture()
    {
        menus.choose({kU2, 0, 1}); // U2/Pads/Soft
        clickControl(120);
        idle();
        instrument().setParameter(Param::CUT_OFF, 0.3f); // the sound changed
        idle();
    }
    void choose(int tag, const COptionMenuPath& path)
    {
        if (path.empty())
        {
            clickControl(tag);
            return;
        }
        menus.choose(path);
        clickControl(tag);
        EXPECT_TRUE(menus.finished());
    }
    std::string shown(int tag)
    {
        return describeEntries(*static_cast<COptionMenu*>(bar().findControl(tag)));
    }
    std::string field(int tag)
    {
        return static_cast<CTextEdit*>(bar().findControl(tag))->getText();
    }
};
} // namespace

TEST(PresetBarStoreEntries, EachEntryCarriesOutItsCommandAndTheMenusShowIt)
{
    struct Case
    {
        const char* name;
        int tag;
        COptionMenuPath path; // empty: a click on a button
        int answer;           // to the question, where there is one
        int menu;             // the menu shown that tells the result
        const char* entries;
        const char* selection;
        const char* preset; // the preset field
    };
    const char* kPads = "Warm|Soft*|Wide|-|New preset ...|-|Delete preset \"Soft\"";
    const std::vector<Case> cases = {
        {"save", 5000, {}, kOk, 122, kPads, "2/0/1", "Soft"},
        {"save as over a preset",
         5009,
         {1, 0, 0},
         kOk,
         122,
         "Warm*|Soft|Wide|-|New preset ...|-|Delete preset \"Warm\"",
         "2/0/0",
         "Warm"},
        {"save as over a preset, cancelled",
         5009,
         {1, 0, 0},
         kCancel,
         122,
         kPads,
         "2/0/1",
         "* Soft"},
        {"save as a new preset",
         5009,
         {1, 0, 4},
         kOk,
         122,
         "Warm|Soft|Wide|Soft_2*|-|New preset ...|-|Delete preset \"Soft_2\"",
         "2/0/3",
         "Soft_2"},
        {"save as a new sub-bank",
         5009,
         {1, 2},
         kOk,
         121,
         "Pads>|NewSubBank>*|-|New subbank ...|-|Delete sub bank \"NewSubBank\"",
         "2/1/0",
         "Soft"},
        {"save as a new bank",
         5009,
         {3},
         kOk,
         120,
         "F>|-|U1>|U2>|NewBank>*|-|All>|-|New bank ...|-|Delete bank \"NewBank\"",
         "3/0/0",
         "Soft"},
        {"new bank", 120, {7}, kOk, 122, "NewPreset*|-|New preset ...", "3/0/0", "NewPreset"},
        {"new sub-bank",
         120,
         {kU1, 2},
         kOk,
         121,
         "Lead>|NewSubBank>*|-|New subbank ...|-|Delete sub bank \"NewSubBank\"",
         "1/1/0",
         "NewPreset"},
        {"new preset",
         120,
         {kU2, 0, 4},
         kOk,
         122,
         "Warm|Soft|Wide|NewPreset*|-|New preset ...|-|Delete preset \"NewPreset\"",
         "2/0/3",
         "NewPreset"},
        {"delete the preset",
         120,
         {kU2, 0, 6},
         kOk,
         122,
         "Warm|Wide*|-|New preset ...|-|Delete preset \"Wide\"",
         "2/0/1",
         "Wide"},
        {"delete the preset, cancelled", 122, {6}, kCancel, 122, kPads, "2/0/1", "* Soft"},
        {"delete the bank", 120, {9}, kOk, 120, "F>|-|U1>*|-|All>|-|New bank ...", "1/0/0", "Solo"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fixture bar;
        ASSERT_EQ(bar.field(5003), "* Soft");
        questionAnswer() = c.answer;
        shownMessages().clear();
        bar.choose(c.tag, c.path);
        bar.idle();
        EXPECT_EQ(bar.shown(c.menu), c.entries);
        EXPECT_EQ(bar.selection(), c.selection);
        EXPECT_EQ(bar.field(5003), c.preset);
        for (const ShownMessage& m : shownMessages())
            EXPECT_EQ(m.kind, 3) << m.title << ": " << m.text; // questions only, no failure
    }
}

TEST(PresetBarStoreEntries, ARenamedFieldIsWrittenAndTheSoundStaysMarked)
{
    Fixture bar;
    static_cast<CTextEdit*>(bar.bar().findControl(5002))->simulateEdit("Strings");
    bar.idle();
    EXPECT_EQ(bar.shown(121), "Strings>*|-|New subbank ...");
    EXPECT_EQ(bar.field(5002), "Strings");
    EXPECT_EQ(bar.field(5003), "* Soft");
    EXPECT_EQ(readTextFile(bar.presetStore().subBankFolder(2, 0) + "/NomBanque"), "Strings");
    EXPECT_TRUE(shownMessages().empty());
}

TEST(PresetBarStoreEntries, ACommandThatCannotBeWrittenSaysWhyAndKeepsTheMark)
{
    Fixture bar;
    const std::string presets = bar.presetStore().subBankFolder(2, 0);
    writeTextFile(presets + "/I3", "a file where the new preset goes");
    bar.choose(5009, {1, 0, 4}); // save as a new preset
    bar.idle();
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].title, "Unable to save");
    EXPECT_NE(shownMessages()[0].text.find("I3"), std::string::npos) << shownMessages()[0].text;
    EXPECT_EQ(bar.shown(122), "Warm|Soft*|Wide|-|New preset ...|-|Delete preset \"Soft\"");
    EXPECT_EQ(bar.field(5003), "* Soft");

    // A renaming that cannot be written: "Unable to rename" with the reason, the name as it was.
    std::filesystem::create_directories(presets + "/I1/NomInstrument.new");
    shownMessages().clear();
    static_cast<CTextEdit*>(bar.bar().findControl(5003))->simulateEdit("Softer");
    bar.idle();
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].title, "Unable to rename");
    EXPECT_NE(shownMessages()[0].text.find("NomInstrument.new"), std::string::npos)
        << shownMessages()[0].text;
    EXPECT_EQ(bar.field(5003), "* Soft");
    EXPECT_EQ(readTextFile(presets + "/I1/NomInstrument"), "Soft");
}
