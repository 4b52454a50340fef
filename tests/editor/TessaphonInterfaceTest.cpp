#include "TessaphonInterface.h"

#include "AEffGUIEditor.h"
#include "EditorFakes.h"
#include "FakeVstInstInterface.h"
#include "OrvexGuiInterface.h"

#include <gtest/gtest.h>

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

TEST_F(TessaphonInterfaceTest, SelectingClearsTheModifiedMarkAndACommitThatWritesNothingFails)
{
    interface.selectBankSubBankPreset(0, 0, 2);
    EXPECT_EQ(presets.selected, std::vector<int>{2});
    EXPECT_EQ(bar.unmodified, 1);
    // Nothing is written yet: the commit fails and the sound still shows as changed.
    EXPECT_EQ(interface.commitPresetChanges(), -1);
    EXPECT_EQ(interface.runStoreCommand({StoreCommand::Save, StoreLevel::Preset, 0, 0, 2}), -1);
    EXPECT_EQ(bar.unmodified, 1);
    // Without a registry nothing is told, and nothing fails.
    interface.setGuiInterface(nullptr);
    interface.selectBankSubBankPreset(0, 0, 1);
    EXPECT_EQ(bar.unmodified, 1);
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
