// The preset bar's store entries over a real store, headless: choosing each one carries out its
// command (after its question, where it asks one), and the menus rebuilt at the next idle show
// the result; a command that cannot be written says why and keeps the sound marked as changed.

#include "BarFixture.h"
#include "TempFolder.h"
#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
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

namespace
{
std::string& chosenFile()
{
    static std::string path;
    return path;
}

std::atomic<bool>& dialogOpen()
{
    static std::atomic<bool> open{false};
    return open;
}

// The file dialog's stand-in: the chosen file, or cancelled when there is none; it stays open
// while dialogOpen() is set.
bool chooseFile(bool, std::string& path)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (dialogOpen().load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    path = chosenFile();
    return !path.empty();
}

// Idles the bar until the import or export in progress has ended.
void settle(Fixture& bar)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (bar.interface().fileCommandPending() && std::chrono::steady_clock::now() < end)
    {
        bar.idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(bar.interface().fileCommandPending());
    bar.idle();
}
} // namespace

// The export menu writes the selected preset to the file chosen, the import button adds it back
// as a new preset, loaded; a cancelled dialog does nothing, a file that is not valid shows one
// message with what was wrong and adds nothing.
TEST(PresetBarStoreEntries, ExportAndImportGoThroughTheChosenFile)
{
    Fixture bar;
    TempFolder files;
    bar.interface().setFileFunction(chooseFile);
    shownMessages().clear();
    chosenFile() = files / "soft.tessbank";
    bar.choose(5014, {2}); // Preset
    settle(bar);
    EXPECT_TRUE(shownMessages().empty());
    const std::string written = readTextFile(chosenFile());
    EXPECT_EQ(written.rfind("TESSBANK 1\nPRESET ", 0), 0u) << written.substr(0, 40);
    EXPECT_EQ(bar.field(5003), "* Soft"); // exporting stores no sound

    bar.choose(5013, {});
    settle(bar);
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(bar.shown(122), "Warm|Soft|Wide|Soft_2*|-|New preset ...|-|Delete preset \"Soft_2\"");
    EXPECT_EQ(bar.field(5003), "Soft_2");
    EXPECT_EQ(readTextFile(bar.presetStore().presetFolder(2, 0, 3) + "/Parametres"),
              readTextFile(bar.presetStore().presetFolder(2, 0, 1) + "/Parametres"));

    chosenFile().clear(); // cancelled
    bar.choose(5013, {});
    settle(bar);
    bar.choose(5014, {0});
    settle(bar);
    EXPECT_TRUE(shownMessages().empty());

    chosenFile() = files / "bad.tessbank";
    writeTextFile(chosenFile(), "TESSBANK 7\n");
    bar.choose(5013, {});
    settle(bar);
    ASSERT_EQ(shownMessages().size(), 1u);
    EXPECT_EQ(shownMessages()[0].title, "Unable to import");
    EXPECT_NE(shownMessages()[0].text.find("version"), std::string::npos)
        << shownMessages()[0].text;
    EXPECT_EQ(bar.shown(122), "Warm|Soft|Wide|Soft_2*|-|New preset ...|-|Delete preset \"Soft_2\"");
}

// While a dialog is open the bar's idle runs on without waiting for it, and a second import is
// refused; the chosen file is imported once the dialog ends.
TEST(PresetBarStoreEntries, TheEditorIdlesWhileAFileDialogIsOpen)
{
    Fixture bar;
    TempFolder files;
    bar.interface().setFileFunction(chooseFile);
    chosenFile() = files / "soft.tessbank";
    bar.choose(5014, {2});
    settle(bar);
    shownMessages().clear();

    dialogOpen() = true;
    bar.choose(5013, {});
    EXPECT_EQ(bar.interface().runStoreCommand({StoreCommand::Import, StoreLevel::Bank}),
              TessaphonInterface::kStoreCommandCancelled);
    for (int i = 0; i < 20; ++i)
        bar.idle();
    EXPECT_TRUE(bar.interface().fileCommandPending()); // the dialog is still open
    EXPECT_EQ(bar.shown(122), "Warm|Soft*|Wide|-|New preset ...|-|Delete preset \"Soft\"");
    dialogOpen() = false;
    settle(bar);
    EXPECT_EQ(bar.shown(122), "Warm|Soft|Wide|Soft_2*|-|New preset ...|-|Delete preset \"Soft_2\"");
    EXPECT_TRUE(shownMessages().empty());
}
