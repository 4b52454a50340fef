// Changes made outside a processing call (automation, the editor, the on-screen keyboard, the
// host's sample rate) are stored at once and reach the engine at its next render.

#include "InstrumentHarness.h"

#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <limits>

TEST(EngineOwnership, AParameterIsStoredAtOnceAndReachesTheEngineAtTheNextRender)
{
    InstrumentHarness harness;
    Tessaphon& t = harness.instrument();
    t.setParameter(Param::MODULATION_WHEEL_CONTROL, 0.6f);
    // The getter answers from the stored copy, while the engine check below still finds 0; only
    // the render in between carries 0.6 across.
    EXPECT_EQ(t.getParameter(Param::MODULATION_WHEEL_CONTROL), 0.6f);
    EXPECT_EQ(harness.engine().controlState().wheelTarget, 0.0f);
    harness.process(44);
    EXPECT_EQ(harness.engine().controlState().wheelTarget, 0.6f);
}

TEST(EngineOwnership, TheSampleRateChangesAtTheNextRender)
{
    InstrumentHarness harness;
    harness.instrument().setSampleRate(48000.0f);
    EXPECT_EQ(harness.engine().sampleRate(), 44100.0f);
    harness.process(64);
    EXPECT_EQ(harness.engine().sampleRate(), 48000.0f);

    // Rates no host can mean are ignored: the last good rate stays.
    for (float nonsense : {0.0f, -44100.0f, 7999.0f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity()})
    {
        // Setting a rate changes nothing in the engine until a render, so the rate is read only
        // after one; read earlier, it would be 48000 whatever became of the value. NaN needs its
        // own row because it compares false with both ends of a range.
        harness.instrument().setSampleRate(nonsense);
        harness.process(64);
        EXPECT_EQ(harness.engine().sampleRate(), 48000.0f) << nonsense;
    }
}

TEST(EngineOwnership, ANoteFromTheKeyboardIsToldAtOnceAndPlayedAtTheNextRender)
{
    InstrumentHarness harness;
    RecordingEditor& editor = harness.attachRecordingEditor();
    harness.instrument().playNote(62, 80, 0);
    // Velocity 0 ends the note: the editor records a key-off for 62, and the engine counts it as a
    // second event.
    harness.instrument().playNote(62, 0, 0);
    EXPECT_EQ(editor.keysOn, std::vector<int>{62});
    EXPECT_EQ(editor.keysOff, std::vector<int>{62});
    EXPECT_EQ(harness.engine().noteEventsPlayed(), 0u);
    harness.process(44);
    EXPECT_EQ(harness.engine().noteEventsPlayed(), 2u);
}

TEST(EngineOwnership, AFloodOfChangesLeavesTheEngineWithTheLatestValues)
{
    InstrumentHarness harness;
    Tessaphon& t = harness.instrument();
    for (int i = 0; i < 10000; ++i)
        t.setParameter(Param::MODULATION_WHEEL_CONTROL, static_cast<float>(i % 100) / 100.0f);
    // The loop ends on 9999 % 100 = 99, so 0.99. A different last value shows that the newest
    // change wins, even after 10000 of them without a render.
    t.setParameter(Param::MODULATION_WHEEL_CONTROL, 0.25f);
    harness.process(44);
    EXPECT_EQ(harness.engine().controlState().wheelTarget, 0.25f);
}

TEST(EngineOwnership, NotesThatCouldNotBeQueuedEndInAllNotesOff)
{
    InstrumentHarness harness;
    constexpr int kNotes = 6000;
    // Nothing renders during this loop, so the notes pile up: 4096 are kept and the other 1904
    // find no room.
    for (int i = 0; i < kNotes; ++i)
        harness.instrument().playNote(60, i % 2 == 0 ? 100 : 0, 0);
    // 200 blocks of 512 frames give the engine 102400 frames to work through the queue before the
    // count is read.
    for (int i = 0; i < 200; ++i)
        harness.process(512);
    // Every queued note played, and the ones that found the queue full were replaced by one
    // all-notes-off, so no key is left held.
    EXPECT_EQ(harness.engine().noteEventsPlayed(), 4096u + 1u);
}

TEST(EngineOwnership, AFloodOfAutomationPushesNoKeyOut)
{
    InstrumentHarness harness;
    Tessaphon& t = harness.instrument();
    constexpr int kNotes = 100;
    for (int i = 0; i < kNotes; ++i)
    {
        // In total 10000 parameter changes compete with 100 notes before the first render, more
        // than the 4096 events that the note queue holds. The exact count of 100 at the end proves
        // both that no note was dropped and that no all-notes-off was added in place of one.
        for (int n = 0; n < 100; ++n)
            t.setParameter(Param::CUT_OFF, static_cast<float>(n) / 100.0f);
        t.playNote(60 + i % 12, i % 2 == 0 ? 100 : 0, 0);
    }
    for (int i = 0; i < 20; ++i)
        harness.process(512);
    EXPECT_EQ(harness.engine().noteEventsPlayed(), static_cast<uint64_t>(kNotes));
}

TEST(EngineOwnership, ValuesThatAreNotNumbersAreStoredAndSentAsZero)
{
    for (float value :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(testing::Message() << "value " << value);
        InstrumentHarness harness;
        Tessaphon& t = harness.instrument();
        // A known value other than 0 goes in first, so the 0 read back must come from the second
        // call and not from a change that was ignored.
        t.setParameter(Param::PITCH_BEND, 0.75f);
        t.setParameter(Param::PITCH_BEND, value);
        EXPECT_EQ(t.getParameter(Param::PITCH_BEND), 0.0f);
        harness.process(44);
        // Bend 0 is the wheel's lowest position.
        EXPECT_EQ(harness.engine().controlState().bendTarget, -1.0f);
    }
}
