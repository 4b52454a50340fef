// The preset bar over a real instrument and a small store: its menus read back entry by
// entry, selection through the bank menu's sub-menus (parameters, values and sound), renaming
// with its checks and messages, the modified mark, the parameter menus and switches, the lamp,
// previous and next, the page button, the store's entries, and stores that stretch the bar.

#include "BarFixture.h"
#include "CFrame.h"
#include "CKickButton.h"
#include "CMovieBitmap.h"
#include "COptionMenu.h"
#include "CTextEdit.h"
#include "RecordingContext.h"
#include "SignalMeasure.h"
#include "parameters/ParameterTable.h"
#include "parameters/PresetSelection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Bank menu positions of the store: F, "-", U1, U2, "-", All, "-", "New bank ...".
constexpr long kF = 0, kU1 = 2, kU2 = 3, kAll = 5;

class PresetBarTest : public testing::Test, protected BarFixture
{
protected:
    // Chooses through a menu of the bar as a user does, then lets the bar idle.
    void choose(int tag, COptionMenuPath path, bool thenIdle = true)
    {
        menus.choose(std::move(path));
        clickControl(tag);
        ASSERT_TRUE(menus.finished());
        if (thenIdle)
            idle();
    }
    void select(long bankEntry, long subBank, long preset)
    {
        choose(120, {bankEntry, subBank, preset});
    }

    std::string shown(int tag) { return describeEntries(*menuOf(tag)); }
    COptionMenu* menuOf(int tag) { return static_cast<COptionMenu*>(bar().findControl(tag)); }
    // A menu hanging below the bank menu (or the save-as menu), by the entries leading to it.
    std::string below(COptionMenu* menu, std::vector<long> path)
    {
        for (long entry : path)
            menu = menu->getSubMenu(entry);
        return menu != nullptr ? describeEntries(*menu) : "(none)";
    }
    std::string field(int tag)
    {
        return static_cast<CTextEdit*>(bar().findControl(tag))->getText();
    }
    float parameter(int id) { return instrument().getParameter(id); }

    // Note 57 at 220 Hz against 440 Hz: above 1 on the 8' range, near 0 on the 4' range.
    double lowToHighOctave()
    {
        host().process(44100 / 10);
        MidiBlock on;
        on.noteOn(57, 100, 0);
        host().process(on, 512);
        std::vector<float> out;
        for (int block = 0; block < 32; ++block)
        {
            host().process(512);
            for (size_t n = 0; n < 512; ++n)
                out.push_back(host().leftOutput()[n] + host().rightOutput()[n]);
        }
        MidiBlock off;
        off.noteOff(57, 0);
        host().process(off, 44100);
        return measure::toneAmplitude(out, 220.0, 44100.0) /
               measure::toneAmplitude(out, 440.0, 44100.0);
    }
};

TEST_F(PresetBarTest, MenusReadBackEntryByEntryForEachCurrentSelection)
{
    struct Case
    {
        COptionMenuPath select;
        std::string selection; // bank/sub-bank/preset indexes
        std::string bankMenu, subBankShown, presetShown;
        std::vector<long> other; // a preset menu that is not shown, below the bank menu
        std::string otherEntries;
    };
    const Case cases[] = {
        {{kF, 0, 1},
         "0/0/1",
         "F>*|-|U1>|U2>|-|All>|-|New bank ...",
         "Bass>*",
         "Fat|Thin*",
         {kU2, 0},
         "Warm|Soft|Wide|-|New preset ..."},
        {{kU2, 0, 1},
         "2/0/1",
         "F>|-|U1>|U2>*|-|All>|-|New bank ...|-|Delete bank \"U2\"",
         "Pads>*|-|New subbank ...",
         "Warm|Soft*|Wide|-|New preset ...|-|Delete preset \"Soft\"",
         {kF, 0},
         "Fat|Thin"},
        {{kU1, 0, 0},
         "1/0/0",
         "F>|-|U1>*|U2>|-|All>|-|New bank ...|-|Delete bank \"U1\"",
         "Lead>*|-|New subbank ...",
         "Solo*|-|New preset ...",
         {kU2, 0},
         "Warm|Soft|Wide|-|New preset ..."},
        {{kAll, 2, 2},
         "3/2/2",
         "F>|-|U1>|U2>|-|All>*|-|New bank ...",
         "Bass>|Lead>|Pads>*",
         "Warm|Soft|Wide*",
         {kU1, 0},
         "Solo|-|New preset ..."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.selection);
        choose(120, c.select);
        EXPECT_EQ(selection(), c.selection);
        EXPECT_EQ(shown(120), c.bankMenu);
        EXPECT_EQ(shown(121), c.subBankShown);
        EXPECT_EQ(shown(122), c.presetShown);
        EXPECT_EQ(below(bar().getBankMenu(), c.other), c.otherEntries);
        // The save-as menus list the user banks alone.
        EXPECT_EQ(shown(5009), "U1>|U2>|-|New bank ...");
        EXPECT_EQ(below(bar().getSaveAsMenu(), {1}), "Pads>|-|New subbank ...");
        EXPECT_EQ(below(bar().getSaveAsMenu(), {1, 0}), "Warm|Soft|Wide|-|New preset ...");
    }
    EXPECT_EQ(shown(5014), "Bank|Subbank|Preset");
    EXPECT_EQ(shown(148).substr(0, 12), "All| 1| 2| 3");
    EXPECT_EQ(shown(147), "1|2|3|4|5|6|7|8|16|32");
    EXPECT_EQ(shown(143), "Low|High|Last");
}

TEST_F(PresetBarTest, ChoosingAPresetThroughTheSubMenusLoadsItAndShowsItAtTheNextIdle)
{
    select(kF, 0, 0);
    ASSERT_EQ(field(5003), "Fat");
    EXPECT_GT(lowToHighOctave(), 1.0);

    choose(120, {kU2, 0, 2}, false);
    EXPECT_EQ(selection(), "2/0/2");
    EXPECT_FLOAT_EQ(parameter(Param::FICHIER_MENU), selectionValue(2, 4));
    EXPECT_FLOAT_EQ(parameter(Param::BANQUE_MENU), selectionValue(0, 1));
    EXPECT_FLOAT_EQ(parameter(Param::INSTRUMENT_MENU), selectionValue(2, 3));
    EXPECT_FLOAT_EQ(parameter(Param::CUT_OFF), 0.33f);
    EXPECT_TRUE(bar().isRebuildPending());
    EXPECT_EQ(shown(122), "Fat*|Thin"); // the menus wait for the idle
    idle();
    EXPECT_FALSE(bar().isRebuildPending());
    EXPECT_EQ(field(5001), "U2");
    EXPECT_EQ(field(5002), "Pads");
    EXPECT_EQ(field(5003), "Wide");
    EXPECT_EQ(shown(122), "Warm|Soft|Wide*|-|New preset ...|-|Delete preset \"Wide\"");
    EXPECT_LT(lowToHighOctave(), 0.1); // the preset's 4' range sounds

    // The current preset again: nothing is loaded (the changed cutoff stays).
    instrument().setParameter(Param::CUT_OFF, 0.9f);
    choose(120, {kU2, 0, 2}, false);
    choose(122, {2}, false);
    EXPECT_FALSE(bar().isRebuildPending());
    EXPECT_FLOAT_EQ(parameter(Param::CUT_OFF), 0.9f);
}

TEST_F(PresetBarTest, RenamingChecksTheNameAndTellsWhyItRefuses)
{
    const std::string invalid = "This name contains invalid characters";
    const std::string taken = "This name is already taken. Please choose another one.";
    const std::string factory = "You cannot rename factory presets";
    struct Case
    {
        COptionMenuPath select;
        int field;
        std::string name;
        std::string message; // "" none
        bool accepted;
    };
    const Case cases[] = {
        {{kU2, 0, 1}, 5003, "Lead_2", "", true},
        {{kU2, 0, 1}, 5003, "my lead", invalid, false},
        {{kU2, 0, 1}, 5003, "", invalid, false},
        {{kU2, 0, 1}, 5003, "a(b)+c-d.e&f", "", true},
        {{kU2, 0, 1}, 5003, std::string(31, 'a'), "", true},
        {{kU2, 0, 1}, 5003, std::string(32, 'a'), "", false},
        {{kU2, 0, 1}, 5003, std::string(40, 'a') + " ", "", false},
        {{kU2, 0, 1}, 5003, "Warm", taken, false},
        {{kU2, 0, 1}, 5002, "Pads", taken, false},
        {{kU2, 0, 1}, 5001, "U1", taken, false},
        {{kU2, 0, 1}, 5001, "Mine", "", true},
        {{kF, 0, 0}, 5003, "Lead_2", factory, false},
        {{kF, 0, 0}, 5001, "U1", factory, false},
        {{kAll, 0, 0}, 5002, "Other", factory, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name + " in " + std::to_string(c.field));
        select(c.select[0], c.select[1], c.select[2]);
        const std::string before = field(c.field);
        shownMessages().clear();
        static_cast<CTextEdit*>(bar().findControl(c.field))->simulateEdit(c.name.c_str());
        if (c.message.empty())
            EXPECT_TRUE(shownMessages().empty()) << shownMessages()[0].text;
        else
        {
            ASSERT_EQ(shownMessages().size(), 1u);
            const ShownMessage& m = shownMessages()[0];
            EXPECT_EQ(m.kind, 1);
            EXPECT_EQ(m.title, "Unable to rename");
            EXPECT_EQ(m.text, c.message);
            EXPECT_EQ(m.button, "OK");
            EXPECT_EQ(m.extra, 0);
        }
        EXPECT_EQ(bar().isRebuildPending(), c.accepted);
        // An accepted name is written and shown (as far as a selection name reaches, 23
        // characters); a refused one leaves the instrument's name.
        const std::string after = c.accepted ? c.name.substr(0, 23) : before;
        EXPECT_EQ(field(c.field), after);
        idle();
        EXPECT_EQ(field(c.field), after);
    }
}

TEST_F(PresetBarTest, AChangedSoundIsMarkedUntilAPresetIsLoaded)
{
    select(kU2, 0, 0);
    instrument().setParameter(Param::PITCH_BEND, 0.3f);
    idle();
    EXPECT_EQ(field(5003), "Warm");

    instrument().setParameter(Param::CUT_OFF, 0.3f);
    EXPECT_EQ(field(5003), "Warm"); // the field is written at the idle
    idle();
    EXPECT_EQ(field(5003), "* Warm");

    // A rename stores no sound: the mark stays.
    static_cast<CTextEdit*>(bar().findControl(5003))->simulateEdit("Lead_2");
    idle();
    EXPECT_EQ(field(5003), "* Lead_2");

    select(kU2, 0, 1);
    EXPECT_EQ(field(5003), "Soft");
    // A program change made by the instrument itself clears it too.
    instrument().setParameter(Param::CUT_OFF, 0.4f);
    idle();
    ASSERT_EQ(field(5003), "* Soft");
    bar().presetSelectionChanged();
    idle();
    EXPECT_EQ(field(5003), "Soft");
}

TEST_F(PresetBarTest, ParameterMenusAndSwitchesSetTheirParameters)
{
    struct Case
    {
        int tag;
        long entry;
        float value;
    };
    for (const Case& c : {Case{Param::MIDI_CHANNEL, 5, 5.0f}, Case{Param::NBR_VOIES, 8, 8.0f},
                          Case{Param::MODE_ZONE, 2, 2.0f}})
    {
        SCOPED_TRACE(c.tag);
        choose(c.tag, {c.entry});
        EXPECT_FLOAT_EQ(parameter(c.tag), c.value);
        // Nothing chosen: the parameter stays and the menu shows it again.
        choose(c.tag, {});
        EXPECT_FLOAT_EQ(parameter(c.tag), c.value);
        EXPECT_EQ(menuOf(c.tag)->getCurrentIndex(), c.entry);
    }
    EXPECT_EQ(std::string(menuOf(Param::MIDI_CHANNEL)->getCurrentText()), " 5");
    EXPECT_EQ(std::string(menuOf(Param::NBR_VOIES)->getCurrentText()), "16");
    EXPECT_EQ(std::string(menuOf(Param::MODE_ZONE)->getCurrentText()), "Last");

    for (int tag : {Param::TRAPPE_MODUL, Param::ON_CHORUS, Param::ON_DELAI})
    {
        SCOPED_TRACE(tag);
        const float before = parameter(tag) > 0.5f ? 1.0f : 0.0f;
        clickControl(tag);
        EXPECT_FLOAT_EQ(parameter(tag), 1.0f - before);
        instrument().setParameter(tag, before);
        idle();
        EXPECT_FLOAT_EQ(bar().findControl(tag)->getValue(), before);
    }

    // Values from outside the menus: the instrument holds a voice count to its list; a value
    // naming no entry reaches the menu unchanged and draws no text.
    RecordingContext log;
    frame().setDrawObserver(&log);
    instrument().setParameter(Param::NBR_VOIES, 12.0f);
    idle();
    EXPECT_EQ(std::string(menuOf(Param::NBR_VOIES)->getCurrentText()), "32");
    bar().parameterChanged(Param::NBR_VOIES, 12.0f);
    idle();
    log.clear();
    frame().draw();
    EXPECT_FLOAT_EQ(menuOf(Param::NBR_VOIES)->getValue(), 12.0f);
    EXPECT_EQ(menuOf(Param::NBR_VOIES)->getCurrentText(), nullptr);
    const CTextRecord* channel = log.findText(" 5");
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->color, (CColor{0, 255, 0, 255}));
    EXPECT_EQ(channel->fontSize, 11);
    EXPECT_EQ(channel->align, kCenterText);
    for (const CTextRecord& text : log.texts)
        EXPECT_FALSE(text.rect.left >= 749 && text.rect.right <= 771) << text.text;
    frame().setDrawObserver(nullptr);
}

TEST_F(PresetBarTest, LampLightsOnMidiForHalfASecondAndWhileActivityGoesOn)
{
    auto* lamp = static_cast<CMovieBitmap*>(bar().findControl(5012));
    auto activity = [&]
    {
        MidiBlock midi;
        midi.controller(1, 64, 0);
        host().process(midi, 64);
    };
    idle();
    EXPECT_EQ(lamp->getValue(), 0.0f);
    const struct
    {
        bool midi;
        int advanceMs; // before the idle
        float lit;
    } steps[] = {{true, 0, 1.0f},   {true, 300, 1.0f},  {true, 300, 1.0f}, {false, 10, 0.0f},
                 {true, 100, 1.0f}, {false, 500, 1.0f}, {false, 1, 0.0f}};
    int step = 0;
    for (const auto& s : steps)
    {
        SCOPED_TRACE(step++);
        clock.advance(s.advanceMs);
        if (s.midi)
            activity();
        idle();
        EXPECT_EQ(lamp->getValue(), s.lit);
        frame().idle();
        EXPECT_EQ(IdSkin::decode(frame().getContext()->getPixel(620, 10)).frame,
                  s.lit > 0.5f ? 1 : 0);
    }
}

TEST_F(PresetBarTest, PreviousAndNextStepWithinTheSubBankAndStopAtItsEnds)
{
    select(kU2, 0, 0);
    instrument().setParameter(Param::CUT_OFF, 0.9f);
    clickControl(5006); // at the first preset
    EXPECT_EQ(selection(), "2/0/0");
    EXPECT_FLOAT_EQ(parameter(Param::CUT_OFF), 0.9f);
    const struct
    {
        int button;
        const char* selection;
        const char* name;
    } steps[] = {{5007, "2/0/1", "Soft"},
                 {5007, "2/0/2", "Wide"},
                 {5006, "2/0/1", "Soft"},
                 {5007, "2/0/2", "Wide"}};
    for (const auto& s : steps)
    {
        clickControl(s.button);
        idle();
        EXPECT_EQ(selection(), s.selection);
        EXPECT_EQ(field(5003), s.name);
    }
    instrument().setParameter(Param::CUT_OFF, 0.9f);
    clickControl(5007); // at the last preset
    EXPECT_EQ(selection(), "2/0/2");
    EXPECT_FLOAT_EQ(parameter(Param::CUT_OFF), 0.9f);
}

TEST_F(PresetBarTest, PageButtonFoldsThePanelAndShowsThePageItLeadsTo)
{
    auto* page = static_cast<CKickButton*>(bar().findControl(5008));
    EXPECT_EQ(page->getBackground()->getResourceId(), 150);
    for (int expected : {1, 0, 1})
    {
        SCOPED_TRACE(expected);
        clickControl(5008); // a press and its release: one switch
        EXPECT_EQ(editor().mainPanel().switches.back(), expected);
        EXPECT_EQ(page->getBackground()->getResourceId(), expected == 1 ? 151 : 150);
        frame().idle();
        EXPECT_EQ(IdSkin::decode(frame().getContext()->getPixel(990, 13)).id,
                  expected == 1 ? 151 : 150);
    }
    EXPECT_EQ(editor().mainPanel().switches, (std::vector<int>{1, 0, 1}));
}

TEST_F(PresetBarTest, StoreEntriesSitAtTheirPositionsAndAskTheStore)
{
    interface().carryOut = false; // the store stays as it is, and so do the positions
    select(kU2, 0, 1);
    using C = StoreCommand;
    using L = StoreLevel;
    struct Case
    {
        int tag;
        COptionMenuPath path; // empty: a click on a button
        StoreRequest request;
    };
    const Case cases[] = {
        {5000, {}, {C::Save, L::Preset, 2, 0, 1}},
        {5013, {}, {C::Import, L::Bank}},
        {5014, {0}, {C::Export, L::Bank, 2, 0, 1}},
        {5014, {2}, {C::Export, L::Preset, 2, 0, 1}},
        {5009, {3}, {C::SaveAs, L::Bank}},
        {5009, {1, 2}, {C::SaveAs, L::SubBank, 2}},
        {5009, {1, 0, 1}, {C::SaveAs, L::Preset, 2, 0, 1}},
        {5009, {0, 0, 2}, {C::SaveAs, L::Preset, 1, 0}},
        {120, {7}, {C::New, L::Bank}},
        {120, {9}, {C::Delete, L::Bank, 2}},
        {120, {kU1, 2}, {C::New, L::SubBank, 1}},
        {120, {kU2, 0, 4}, {C::New, L::Preset, 2, 0}},
        {120, {kU2, 0, 6}, {C::Delete, L::Preset, 2, 0, 1}},
        {121, {2}, {C::New, L::SubBank, 2}},
        {122, {6}, {C::Delete, L::Preset, 2, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.tag << " " << testing::PrintToString(c.path));
        interface().requests.clear();
        if (c.path.empty())
            clickControl(c.tag);
        else
            choose(c.tag, c.path);
        ASSERT_EQ(interface().requests.size(), 1u);
        EXPECT_TRUE(interface().requests[0] == c.request);
        EXPECT_EQ(selection(), "2/0/1");
    }
    // Separators and entries that only open a sub-menu ask nothing.
    interface().requests.clear();
    for (const COptionMenuPath& path : {COptionMenuPath{1}, {4}, {8}, {kU2}, {kU2, 0, 3}})
        choose(120, path);
    EXPECT_TRUE(interface().requests.empty());
}
} // namespace

// A store of factory banks only, with names as long as the tree allows.
TEST(PresetBarStore, FactoryBanksOnlyAndLongestNamesAreCutToTheMenus)
{
    const std::string bank(255, 'B'), subBank(255, 'S'), preset(255, 'P');
    BarFixture fixture({{bank + " FACTORY", {{subBank, {{preset, "CUT_OFF 0.5\n"}, {"Short"}}}}}});
    TessaphonBar& bar = fixture.bar();
    const std::string cut(31, 'B');
    EXPECT_EQ(describeEntries(*bar.getBankMenu()), cut + ">|-|All>*|-|New bank ...");
    EXPECT_EQ(describeEntries(*bar.getSaveAsMenu()), "-|New bank ...");
    EXPECT_EQ(describeEntries(*bar.getBankMenu()->getSubMenu(0)), std::string(31, 'S') + ">");
    EXPECT_EQ(describeEntries(*bar.getBankMenu()->getSubMenu(0)->getSubMenu(0)),
              std::string(31, 'P') + "|Short");
    fixture.menus.choose({0, 0, 1});
    fixture.clickControl(120);
    fixture.idle();
    EXPECT_EQ(fixture.selection(), "0/0/1");
    EXPECT_EQ(std::string(static_cast<CTextEdit*>(bar.findControl(5001))->getText()),
              std::string(23, 'B'));
    fixture.frame().draw();
}
