/*
 * Feeds MIDI and host time to the instrument through the harness and checks what comes out: events
 * played by the engine, keys told to the editor, parameters stored and the tempo measured. Notes
 * are placed by frame inside a host block and play in the engine block that holds that frame, or
 * wait for the next call when their frame lies beyond the end. Controllers and bend take effect
 * while the events are being handed over, before a render. Tempo comes either from the host's time
 * information or from the spacing of MIDI clocks, which is followed across host blocks.
 */
#include "InstrumentHarness.h"

#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr int kBlock = kEngineBlockSize;

// The engine block that covers host frame `frame` of the first host block after creation.
uint64_t blockOfFrame(int frame)
{
    // Integer division rounds down, so frames 0 to kBlock - 1 give block 0 and frame kBlock gives
    // block 1. This holds only for a fresh harness, whose engine starts counting blocks at 0.
    return static_cast<uint64_t>(frame / kBlock);
}
} // namespace

TEST(MidiIntake, ANoteIsPlayedInTheEngineBlockThatHoldsItsFrame)
{
    for (int frame : {0, 43, 44, 300, 511})
    {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        InstrumentHarness harness;
        RecordingEditor& editor = harness.attachRecordingEditor();
        MidiBlock midi;
        midi.noteOn(60, 100, frame);
        harness.process(midi, 512);
        EXPECT_EQ(harness.engine().noteEventsPlayed(), 1u);
        EXPECT_EQ(harness.engine().lastNoteEventBlock(), blockOfFrame(frame));
        ASSERT_EQ(editor.keysOn.size(), 1u);
        EXPECT_EQ(editor.keysOn[0], 60);
    }
}

TEST(MidiIntake, LiveNotesAtTheLastFrameOfABlockArePlayed)
{
    InstrumentHarness harness;
    RecordingEditor& editor = harness.attachRecordingEditor();
    MidiBlock on;
    on.noteOn(64, 90, 511);
    harness.process(on, 512);
    EXPECT_EQ(harness.engine().noteEventsPlayed(), 1u);

    MidiBlock off;
    // The second host block is twice as long as the first, so frame 1023 is valid here though it
    // would lie beyond a 512-frame block.
    off.noteOff(64, 1023);
    harness.process(off, 1024);
    EXPECT_EQ(harness.engine().noteEventsPlayed(), 2u);
    EXPECT_EQ(editor.keysOff.size(), 1u);
}

TEST(MidiIntake, NoEventIsLostToAFullQueueOrAFrameBeyondTheBlock)
{
    InstrumentHarness harness;
    MidiBlock flood;
    // The keys run from 21 to 120 and repeat three times; a repeated key still counts as an event
    // of its own, which gives 300.
    for (int i = 0; i < 300; ++i)
        flood.noteOn(21 + i % 100, 64, 0);
    harness.process(flood, 512);
    EXPECT_EQ(harness.engine().noteEventsPlayed(), 300u);

    // An event due after the block's end plays first thing in the next block.
    MidiBlock late;
    late.noteOn(60, 100, 5000);
    harness.process(late, 256);
    EXPECT_EQ(harness.engine().noteEventsPlayed(), 300u);
    // Blocks are counted from 0, so the number rendered so far is also the index of the next one.
    // It has to be read before the next call, which moves it on.
    const uint64_t nextBlock = harness.engine().blocksRendered();
    harness.process(256);
    EXPECT_EQ(harness.engine().noteEventsPlayed(), 301u);
    EXPECT_EQ(harness.engine().lastNoteEventBlock(), nextBlock);
}

TEST(MidiIntake, ChannelFilterPassesOnlyItsChannelAndAlwaysTheClock)
{
    struct Row
    {
        float filter; // parameter 148: 0 every channel, 1-16 one channel
        int channel;  // 0-15 on the wire
        bool plays;
    };
    // The parameter counts channels from 1 and the wire from 0: filter 2 passes wire channel 1 and
    // refuses 0 and 2, and filter 16 passes wire channel 15.
    const Row rows[] = {{0.0f, 0, true},  {0.0f, 15, true},  {2.0f, 1, true},   {2.0f, 0, false},
                        {2.0f, 2, false}, {16.0f, 15, true}, {16.0f, 0, false}, {1.0f, 0, true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "filter " << row.filter << " channel " << row.channel);
        InstrumentHarness harness;
        harness.instrument().setParameter(Param::MIDI_CHANNEL, row.filter);
        harness.process(44);
        MidiBlock midi;
        midi.noteOn(60, 100, 0, row.channel);
        midi.clock(10);
        // The clocks lie 919 frames apart: 44100 * 60 / (919 * 24) is about 119.97, within the
        // tolerance of 0.1.
        midi.clock(929); // two clocks: a tempo is measured whatever the filter
        harness.process(midi, 1024);
        EXPECT_EQ(harness.engine().noteEventsPlayed(), row.plays ? 1u : 0u);
        EXPECT_NEAR(harness.instrument().tempo(), 120.0, 0.1);
    }
}

TEST(MidiIntake, AllNotesOffControllersQueueAnAllNotesOffEvent)
{
    InstrumentHarness harness;
    RecordingEditor& editor = harness.attachRecordingEditor();
    MidiBlock midi;
    // In the MIDI standard 123 is all notes off, and the mode messages 124 to 127 imply it too.
    for (int controller = 123; controller <= 127; ++controller)
        midi.controller(controller, 0, 100);
    harness.process(midi, 256);
    EXPECT_EQ(harness.engine().noteEventsPlayed(), 5u);
    // Key -1 stands for all keys; the parentheses build five entries of -1, where braces would
    // build the two entries 5 and -1.
    EXPECT_EQ(editor.keysOff, std::vector<int>(5, -1));
    // The activity is a flag and not a count: five messages read as 1, and taking it clears it.
    EXPECT_EQ(harness.instrument().takeMidiActivity(), 1);
    EXPECT_EQ(harness.instrument().takeMidiActivity(), 0);
}

TEST(MidiIntake, BendWheelExpressionPressureAndSustainActAtOnce)
{
    InstrumentHarness harness;
    Tessaphon& t = harness.instrument();
    auto control = [&] { return harness.engine().controlState(); };
    struct Row
    {
        int status, data1, data2;
        int parameter;
        float value;
    };
    // Bend joins two seven-bit halves, the low one first: 0x40 * 128 + 0 = 8192, and 8192 / 16384
    // = 0.5. The highest bend is therefore 16383 / 16384, just short of 1. Controllers 4 and 11
    // both drive the expression, scaled by 127.
    const Row rows[] = {
        {0xE0, 0x00, 0x40, Param::PITCH_BEND, 0.5f},
        {0xE0, 0x7F, 0x7F, Param::PITCH_BEND, 16383.0f / 16384.0f},
        {0xE0, 0x00, 0x00, Param::PITCH_BEND, 0.0f},
        {0xB0, 1, 127, Param::MODULATION_WHEEL_CONTROL, 1.0f},
        {0xB0, 4, 64, Param::EXPRESSION, 64.0f / 127.0f},
        {0xB0, 11, 127, Param::EXPRESSION, 1.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << "status " << row.status << " " << row.data1 << " " << row.data2);
        MidiBlock midi;
        midi.add(row.status, row.data1, row.data2, 0);
        // This test never calls process, so the values must arrive within processEvents itself.
        t.processEvents(midi.events());
        EXPECT_FLOAT_EQ(t.getParameter(row.parameter), row.value);
    }
    // The targets show the last row of each parameter, so the order of the rows matters: bend ends
    // at 0, which the engine holds as -1.
    EXPECT_FLOAT_EQ(control().bendTarget, 2.0f * 0.0f - 1.0f);
    EXPECT_EQ(control().wheelTarget, 1.0f);
    EXPECT_EQ(control().expressionTarget, 1.0f);

    MidiBlock pedal;
    pedal.controller(64, 100);
    t.processEvents(pedal.events());
    EXPECT_EQ(control().sustain, 1);
    MidiBlock release;
    // The pedal is a switch with a threshold: 20 is not zero, yet it releases.
    release.controller(64, 20);
    t.processEvents(release.events());
    EXPECT_EQ(control().sustain, 0);
}

TEST(MidiIntake, DataBytesAreSevenBitsWhateverTheHostSends)
{
    InstrumentHarness harness;
    RecordingEditor& editor = harness.attachRecordingEditor();
    MidiBlock midi;
    // Dropping the top bit takes 128 off these bytes: 0xBC is 188 and becomes 60, 0xFB is 251 and
    // becomes 123, 0x81 becomes 1 and 0xFF becomes 127.
    midi.add(0x90, 0xBC, 0xFF, 0); // note 60
    midi.add(0xB0, 0xFB, 0x80, 0); // controller 123: all notes off
    midi.add(0xB0, 0x81, 0xFF, 0); // controller 1 at 127
    harness.process(midi, 128);
    ASSERT_EQ(editor.keysOn.size(), 1u);
    EXPECT_EQ(editor.keysOn[0], 60);
    EXPECT_EQ(editor.keysOff, std::vector<int>{-1});
    EXPECT_EQ(harness.instrument().getParameter(Param::MODULATION_WHEEL_CONTROL), 1.0f);
}

// The test install holds one bank (and the "All" bank), one sub-bank and one preset.
TEST(MidiIntake, SelectionMessagesBeyondTheStoreSelectTheLastItem)
{
    InstrumentHarness harness;
    MidiBlock midi;
    // A program change has one data byte, so the second is only filler.
    midi.add(0xC0, 100, 0, 0);
    midi.controller(0, 5);
    midi.controller(32, 7);
    harness.process(midi, 64);
    EXPECT_EQ(harness.instrument().getParameter(Param::INSTRUMENT_MENU), 0.0f);
    // With two banks the last has index 1, which reads as 1 / 2 = 0.5; the menus with a single
    // item read 0.
    EXPECT_EQ(harness.instrument().getParameter(Param::FICHIER_MENU), 0.5f);
    EXPECT_EQ(harness.instrument().getParameter(Param::BANQUE_MENU), 0.0f);
}

TEST(HostTempo, IsReadAtEveryCallAndZeroBecomesAlmostZero)
{
    InstrumentHarness harness;
    ScriptedHost& host = harness.host();
    host.giveTime = true;
    host.time.flags = kVstTempoValid;
    struct Row
    {
        double hostTempo;
        VstInt32 flags;
        double stored;
    };
    // Without the valid flag the 90 is not used, and the earlier tempo is not kept either: the
    // result is the same 0.0001 as for zero, negative and NaN tempos, a value that can still be
    // divided by.
    const Row rows[] = {{140.0, kVstTempoValid, 140.0},
                        {0.0, kVstTempoValid, 0.0001},
                        {-20.0, kVstTempoValid, 0.0001},
                        {std::numeric_limits<double>::quiet_NaN(), kVstTempoValid, 0.0001},
                        {90.0, 0, 0.0001},
                        {90.0, kVstTempoValid | kVstPpqPosValid, 90.0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "host tempo " << row.hostTempo);
        host.time.tempo = row.hostTempo;
        host.time.flags = row.flags;
        harness.process(256);
        EXPECT_DOUBLE_EQ(harness.instrument().tempo(), row.stored);
    }
}

TEST(MidiClockTempo, ReadsTheClockRightAtEveryHostBlockSize)
{
    constexpr double kRate = 44100.0;
    constexpr double kBpm = 120.0;
    // MIDI sends 24 clocks for a quarter note.
    constexpr double kClockInterval = kRate * 60.0 / (kBpm * 24.0); // 918.75 samples
    for (int hostBlock : {32, 64, 256, 1024, 2048})
    {
        SCOPED_TRACE(testing::Message() << "host block " << hostBlock);
        InstrumentHarness harness;
        int clock = 0;
        int changesAfterSettling = 0;
        double previous = harness.instrument().tempo();
        for (int64_t start = 0; clock < 24 * 6; start += hostBlock)
        {
            MidiBlock midi;
            // Hands over the clocks that fall inside this host block, with frames counted from its
            // start. Rounding down puts them at 0, 918, 1837 and 2756, so the spacing varies
            // between 918 and 919. A block of 32 frames mostly holds none, one of 2048 holds two
            // or three.
            while (static_cast<int64_t>(std::floor(clock * kClockInterval)) < start + hostBlock)
            {
                midi.clock(static_cast<int>(std::floor(clock * kClockInterval) - start));
                ++clock;
            }
            harness.process(midi, hostBlock);
            const double now = harness.instrument().tempo();
            // The first 48 clocks, two beats, are left for settling. After that the tempo must
            // stay exactly equal from call to call, despite the uneven spacing.
            if (clock > 48 && now != previous)
                ++changesAfterSettling;
            previous = now;
        }
        EXPECT_NEAR(harness.instrument().tempo(), kBpm, kBpm * 0.005);
        EXPECT_EQ(changesAfterSettling, 0);
    }
}

TEST(MidiClockTempo, TwoClocksInOneBlockGiveTheirTempoAndAStoppedClockStartsAfresh)
{
    InstrumentHarness harness;
    // Two clocks at the same frame measure nothing; one clock alone measures nothing either.
    MidiBlock same;
    same.clock(100);
    same.clock(100);
    harness.process(same, 2048);
    EXPECT_EQ(harness.instrument().tempo(), 120.0);
    // 220 blocks of 2048 frames are 450560 frames, a little over ten seconds, so the clocks that
    // follow count as a new start.
    for (int i = 0; i < 220; ++i)
        harness.process(2048);

    MidiBlock first;
    first.clock(10);
    first.clock(929);
    harness.process(first, 2048);
    EXPECT_NEAR(harness.instrument().tempo(), 120.0, 0.1);

    // Ten seconds of silence, then a clock at 60 beats a minute.
    for (int i = 0; i < 220; ++i)
        harness.process(2048);
    MidiBlock restart;
    restart.clock(0);
    // 1838 frames give 44100 * 60 / (1838 * 24), about 59.98. Measured from the last clock before
    // the silence, the first new one would give about 0.24 instead.
    restart.clock(1838);
    harness.process(restart, 2048);
    EXPECT_NEAR(harness.instrument().tempo(), 60.0, 0.1);
}
