#include "TessaphonInterface.h"

#include "AEffGUIEditor.h"
#include "Dolvect.h"
#include "EditorFakes.h"
#include "FakeVstInstInterface.h"
#include "OrvexGuiInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class TessaphonInterfaceTest : public testing::Test, protected LinkedInterfaces
{
};

TEST_F(TessaphonInterfaceTest, ChangesAreAutomatedAndNotesGoOnNoChannel)
{
    interface.setParameter(26, 0.25f);
    interface.playNote(60, 100);
    interface.stopNote(60);
    using Call = FakeVstInstInterface::Call;
    ASSERT_EQ(instrument.calls.size(), 3u);
    EXPECT_EQ(instrument.calls[0], (Call{FakeVstCall::setParameterAutomated, 26, 0.25f}));
    EXPECT_EQ(instrument.calls[1], (Call{FakeVstCall::playNote, 60, 0.0f, 100, -1}));
    EXPECT_EQ(instrument.calls[2], (Call{FakeVstCall::playNote, 60, 0.0f, 0, -1}));
    float value = -1.0f;
    bool flag = true;
    interface.getParameterState(26, value, flag);
    EXPECT_FLOAT_EQ(value, 0.25f);
    EXPECT_FALSE(flag);
}

TEST_F(TessaphonInterfaceTest, ClearingTheLearnQueueOfOneIdCancelsItWhole)
{
    interface.addToLearnQueue(57);
    interface.addToLearnQueue(26);
    interface.clearLearnQueue(57);
    EXPECT_TRUE(instrument.learnQueue.empty());
}

TEST_F(TessaphonInterfaceTest, LampFlagsAndPageForwardToTheInstrument)
{
    host.overload = 1;
    host.midi = 1;
    EXPECT_TRUE(interface.takeOverload());
    EXPECT_FALSE(interface.takeOverload());
    EXPECT_EQ(interface.takeMidiActivity(), 1);
    EXPECT_EQ(interface.takeMidiActivity(), 0);
    interface.setPage(1);
    EXPECT_EQ(host.page, 1);
    EXPECT_EQ(interface.getPage(), 1);
}

TEST_F(TessaphonInterfaceTest, SteppingStopsAtTheEndsOfTheSubBank)
{
    struct Case
    {
        int index;
        bool next;
        int selected; // -1: nothing selected
    };
    const Case cases[] = {{3, true, -1}, {0, false, -1}, {1, true, 2}, {1, false, 0}};
    for (const Case& c : cases)
    {
        presets.index = c.index;
        presets.selected.clear();
        bar.unmodified = 0;
        c.next ? interface.nextPreset() : interface.previousPreset();
        SCOPED_TRACE(testing::Message() << "from " << c.index << (c.next ? " next" : " previous"));
        if (c.selected < 0)
        {
            EXPECT_TRUE(presets.selected.empty());
            EXPECT_EQ(bar.unmodified, 0);
        }
        else
        {
            EXPECT_EQ(presets.selected, std::vector<int>{c.selected});
            EXPECT_EQ(bar.unmodified, 1);
        }
    }
}

// What the interface showed, and how its questions are answered.
struct Shown
{
    int kind;
    std::string title;
    std::string text;
};
std::vector<Shown> gShown;
int gAnswer = kDolvectAnswerCancel;
int recordShown(int kind, const char* title, const char* text, const char*, int)
{
    gShown.push_back({kind, title, text});
    return kind == kDolvectQuestion ? gAnswer : 0;
}

TEST_F(TessaphonInterfaceTest, SelectingClearsTheModifiedMarkAndACommitThatWritesNothingFails)
{
    interface.setMessageFunction(recordShown);
    gShown.clear();
    interface.selectBankSubBankPreset(0, 0, 2);
    EXPECT_EQ(presets.selected, std::vector<int>{2});
    EXPECT_EQ(bar.unmodified, 1);
    // A renaming that is not written fails at the commit, says why, and keeps the mark.
    presets.storeAnswer = PresetBrowser::kStoreCommandFailed;
    interface.renameEntry("Bank", "Sub", "Other");
    EXPECT_EQ(interface.commitPresetChanges(), -1);
    EXPECT_EQ(interface.runStoreCommand({StoreCommand::Save, StoreLevel::Preset, 0, 0, 2}), -1);
    EXPECT_EQ(presets.storeCalls, (std::vector<std::string>{"rename Other", "save"}));
    ASSERT_EQ(gShown.size(), 2u);
    EXPECT_EQ(gShown[0].title, "Unable to rename");
    EXPECT_EQ(gShown[0].text, "the fake store writes nothing");
    EXPECT_EQ(gShown[1].title, "Unable to save");
    EXPECT_EQ(bar.unmodified, 1);
    // Written, a renaming still stores no sound; a save does.
    presets.storeAnswer = 0;
    interface.renameEntry("Bank", "Sub", "Other");
    EXPECT_EQ(interface.commitPresetChanges(), 0);
    EXPECT_EQ(bar.unmodified, 1);
    EXPECT_EQ(interface.runStoreCommand({StoreCommand::Save, StoreLevel::Preset, 0, 0, 2}), 0);
    EXPECT_EQ(bar.unmodified, 2);
    EXPECT_EQ(gShown.size(), 2u);
    // Without a registry nothing is told, and nothing fails.
    interface.setGuiInterface(nullptr);
    interface.selectBankSubBankPreset(0, 0, 1);
    EXPECT_EQ(bar.unmodified, 2);
}

TEST_F(TessaphonInterfaceTest, ReplacingAndDeletingAskFirstAndCancelDoesNothing)
{
    interface.setMessageFunction(recordShown);
    for (const int answer : {kDolvectAnswerCancel, kDolvectAnswerOk})
    {
        SCOPED_TRACE(answer);
        gShown.clear();
        gAnswer = answer;
        presets.storeCalls.clear();
        const int done =
            answer == kDolvectAnswerOk ? 0 : TessaphonInterface::kStoreCommandCancelled;
        EXPECT_EQ(interface.runStoreCommand({StoreCommand::SaveAs, StoreLevel::Preset, 0, 0, 1}),
                  done);
        EXPECT_EQ(interface.runStoreCommand({StoreCommand::Delete, StoreLevel::Preset, 0, 0, 3}),
                  done);
        ASSERT_EQ(gShown.size(), 2u);
        EXPECT_EQ(gShown[0].kind, kDolvectQuestion);
        EXPECT_EQ(gShown[0].text, "Replace the preset \"Preset\" with the current sound?");
        EXPECT_EQ(gShown[1].text, "Delete the preset \"Preset\"?");
        if (answer == kDolvectAnswerOk)
            EXPECT_EQ(presets.storeCalls, (std::vector<std::string>{"over 1", "delete 3"}));
        else
            EXPECT_TRUE(presets.storeCalls.empty());
    }
    // Without anything to ask on, the answer is no.
    interface.setMessageFunction(nullptr);
    presets.storeCalls.clear();
    EXPECT_EQ(interface.runStoreCommand({StoreCommand::Delete, StoreLevel::Preset, 0, 0, 3}),
              TessaphonInterface::kStoreCommandCancelled);
    EXPECT_TRUE(presets.storeCalls.empty());
}

TEST_F(TessaphonInterfaceTest, KnobModeIsLinearUnderEveryRecognisedHost)
{
    AEffGUIEditor editor(nullptr);
    editor.setKnobMode(1);
    bool FakeEditorHost::*const hosts[] = {
        &FakeEditorHost::fxpansion,        &FakeEditorHost::imageLine, &FakeEditorHost::proTools,
        &FakeEditorHost::digitalPerformer, &FakeEditorHost::logic,     &FakeEditorHost::audioUnit};
    EXPECT_EQ(interface.getKnobMode(), 1);
    for (bool FakeEditorHost::*const recognised : hosts)
    {
        host.*recognised = true;
        EXPECT_EQ(interface.getKnobMode(), InstrumentInterface::kLinearMode);
        host.*recognised = false;
    }
    editor.setKnobMode(0);
    EXPECT_EQ(interface.getKnobMode(), 0);
}
} // namespace
