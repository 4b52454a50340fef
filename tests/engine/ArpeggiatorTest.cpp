/*
 * Drives the engine's arpeggiator through its message commands and checks which notes it plays and
 * in which block. A rig builds an engine, switches the arpeggiator on and sends key events;
 * rendering then goes one block at a time, and a rise in the arpeggiator's step counter marks a
 * new step. Tests set the mode before pressing keys, then compare the collected notes or block
 * numbers with worked-out sequences. Engine state and the block count carry over from one render
 * call to the next, so a test can change keys or settings in mid-pattern.
 */
#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace
{
struct Step
{
    // Counts from the rig's creation, not from the start of the run that recorded it.
    int block;
    int note;
};

// An engine whose arpeggiator is on, with keys to press and the steps it plays, block by block.
class ArpRig
{
public:
    struct Settings
    {
        int mode = kArpUp;
        int octaves = 1;
        int repeats = 1;
        int hold = 0;
        float periodMs = 100.0f;
        int tempoSync = 0;
        float tempo = 120.0f;
        float noteValue = 1.0f;
    };

    explicit ArpRig(const Settings& s) : engine(makeEngine()) { arpeggiate(s); }

    // Can be called again while keys are down to change settings; it always sends arpOn as 1, so
    // switching off needs a separate command.
    void arpeggiate(const Settings& s)
    {
        sendCommand(*engine, cmdArpeggiator,
                    [&](EngineMessage& m)
                    {
                        m.arpOn = 1;
                        m.arpMode = s.mode;
                        m.arpOctaves = s.octaves;
                        m.arpRepeats = s.repeats;
                        m.arpHold = s.hold;
                        m.timeMs = s.periodMs;
                        m.tempoSync = s.tempoSync;
                        m.tempo = s.tempo;
                        m.noteValue = s.noteValue;
                    });
    }

    void key(int note, bool down)
    {
        sendCommand(*engine, cmdNoteEvent,
                    [&](EngineMessage& m)
                    {
                        m.selector = down ? kNoteOnEvent : kNoteOffEvent;
                        m.note = note;
                        m.velocity = 100;
                    });
    }

    // Sends the keys in the order listed, which matters to kArpAsPlayed.
    void press(std::initializer_list<int> notes)
    {
        for (int n : notes)
            key(n, true);
    }

    // Renders and answers every step that played a note, checking that its voice sounds it.
    std::vector<Step> run(int blocks)
    {
        std::vector<Step> steps;
        for (int b = 0; b < blocks; ++b)
        {
            // Comparing the step counter rather than the note catches a step that repeats the
            // previous note. A block adds at most one entry, however far the counter moved.
            const int before = engine->arpeggiator().stepsPlayed();
            renderBlocks(*engine, 1);
            ++rendered;
            if (engine->arpeggiator().stepsPlayed() == before)
                continue;
            const int note = engine->arpeggiator().lastNote();
            // rendered has already been advanced, so one less is the zero-based index of the block
            // just rendered.
            steps.push_back({rendered - 1, note});
            int sounding = 0;
            for (int v = 0; v < kNumVoices; ++v)
                sounding += engine->voiceLanes().note[v] == note ? 1 : 0;
            EXPECT_GE(sounding, 1) << "note " << note << " has no voice";
        }
        return steps;
    }

    // Goes through run, so the check for a sounding voice applies here too; only the timing is
    // dropped.
    std::vector<int> notes(int blocks)
    {
        std::vector<int> played;
        for (const Step& s : run(blocks))
            played.push_back(s.note);
        return played;
    }

    std::unique_ptr<SynthEngine> engine;
    int rendered = 0;
};

// Blocks of about a millisecond: a 100 ms period is 100 or 101 blocks.
constexpr int kBlocksPerStep = 101;
} // namespace

TEST(Arpeggiator, EachOrderPlaysTheHeldChordInItsSequence)
{
    struct Case
    {
        const char* name;
        int mode, octaves, repeats;
        std::vector<int> chord;
        std::vector<int> expected;
    };
    // Most chords are pressed out of order to show that the up and down modes sort by pitch while
    // kArpAsPlayed keeps 67, 60, 64 and lifts that same order by 12 per octave. Two repeats play
    // the chord twice before moving up. Up and down sounds its turning notes once: 60, 64, 67, 64,
    // then 60 again. Sequences run past one full cycle to show the wrap.
    const Case cases[] = {
        {"up, two octaves", kArpUp, 2, 1, {64, 60, 67}, {60, 64, 67, 72, 76, 79, 60, 64}},
        {"up, two repeats",
         kArpUp,
         2,
         2,
         {60, 64, 67},
         {60, 64, 67, 60, 64, 67, 72, 76, 79, 72, 76, 79, 60}},
        {"down, two octaves", kArpDown, 2, 1, {60, 64, 67}, {79, 76, 72, 67, 64, 60, 79, 76}},
        {"up and down", kArpUpDown, 1, 1, {60, 67, 64}, {60, 64, 67, 64, 60, 64, 67, 64, 60}},
        {"up and down, two notes", kArpUpDown, 1, 1, {60, 64}, {60, 64, 60, 64, 60}},
        // The pass ends on the lowest position, which the next octave plays.
        {"up and down, two octaves",
         kArpUpDown,
         2,
         1,
         {60, 64, 67},
         {60, 64, 67, 64, 72, 76, 79, 76, 60}},
        {"down, three octaves",
         kArpDown,
         3,
         1,
         {64, 60, 67},
         {91, 88, 84, 79, 76, 72, 67, 64, 60, 91}},
        {"as played, three octaves",
         kArpAsPlayed,
         3,
         1,
         {67, 60, 64},
         {67, 60, 64, 79, 72, 76, 91, 84, 88, 67}},
        {"as played", kArpAsPlayed, 2, 1, {67, 60, 64}, {67, 60, 64, 79, 72, 76, 67}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ArpRig::Settings s;
        s.mode = c.mode;
        s.octaves = c.octaves;
        s.repeats = c.repeats;
        ArpRig rig(s);
        for (int n : c.chord)
            rig.key(n, true);
        // Stops about half a period after the last expected step. Eight notes give 808 - 50 = 758
        // blocks: the eighth step falls near block 700 and a ninth would come near 800.
        const std::vector<int> played =
            rig.notes(kBlocksPerStep * static_cast<int>(c.expected.size()) - 50);
        EXPECT_EQ(played, c.expected);
    }
}

TEST(Arpeggiator, RandomOrderVisitsTheChordAndMovesUpAnOctaveEachRepeatCycle)
{
    ArpRig::Settings s;
    s.mode = kArpRandom;
    s.octaves = 2;
    s.repeats = 1;
    s.periodMs = 10.0f;
    ArpRig rig(s);
    rig.press({60, 64, 67});
    // About two seconds at 10 ms a step gives some 200 steps, so missing one of the six notes by
    // chance is very unlikely.
    const std::vector<int> played = rig.notes(2000);
    const std::set<int> allowed = {60, 64, 67, 72, 76, 79};
    std::set<int> heard;
    for (std::size_t i = 0; i < played.size(); ++i)
    {
        ASSERT_TRUE(allowed.count(played[i])) << played[i];
        heard.insert(played[i]);
        // With one repeat every step moves to the other octave.
        if (i > 0)
        {
            // 72 splits the octaves: the chord ends at 67 and its copy an octave up starts at 72.
            EXPECT_NE(played[i] >= 72, played[i - 1] >= 72) << i;
        }
    }
    EXPECT_EQ(heard, allowed);
}

TEST(Arpeggiator, StepsFollowThePeriodOrTheTempo)
{
    struct Case
    {
        const char* name;
        int tempoSync;
        float tempo, noteValue, periodMs;
        double expectedMs;
    };
    // A beat at tempo 120 lasts 500 ms. A positive note value divides it, 500 / 4 = 125, and a
    // negative one multiplies it, 500 * 2 = 1000. Synced rows carry a period of 500 ms, which
    // matches none of their results, so using the period by mistake would fail.
    const Case cases[] = {
        {"250 ms", 0, 120.0f, 1.0f, 250.0f, 250.0},
        {"quarter at 120", 1, 120.0f, 4.0f, 500.0f, 125.0},
        {"two beats at 120", 1, 120.0f, -2.0f, 500.0f, 1000.0},
        {"tempo 0 counts as 120", 1, 0.0f, 4.0f, 500.0f, 125.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ArpRig::Settings s;
        s.tempoSync = c.tempoSync;
        s.tempo = c.tempo;
        s.noteValue = c.noteValue;
        s.periodMs = c.periodMs;
        ArpRig rig(s);
        rig.press({60, 64});
        const double blockMs = 1000.0 * kEngineBlockSize / 44100.0;
        // Ten and a half periods leave room for steps at 0 to 10 periods, clear of the edge where
        // rounding to blocks could add or drop one.
        const int blocks = static_cast<int>(10.5 * c.expectedMs / blockMs);
        const std::vector<Step> steps = rig.run(blocks);
        ASSERT_GE(steps.size(), 10u);
        // The first note sounds in the block its key arrives in.
        EXPECT_EQ(steps.front().block, 0);
        // Steps land on whole blocks, so single gaps vary; n steps span n - 1 gaps, and averaging
        // over them spreads the rounding.
        const double meanMs =
            (steps.back().block - steps.front().block) * blockMs / (steps.size() - 1);
        EXPECT_NEAR(meanMs, c.expectedMs, blockMs);
    }
}

TEST(Arpeggiator, HoldModesKeepOrReplaceThePattern)
{
    const double blocksPerPhraseGap = 300.0 * 44100.0 / 1000.0 / kEngineBlockSize;
    for (int hold : {0, 1, 2})
    {
        SCOPED_TRACE(hold);
        ArpRig::Settings s;
        s.hold = hold;
        ArpRig rig(s);
        rig.press({60, 64});
        rig.run(3 * kBlocksPerStep);
        rig.key(60, false);
        rig.key(64, false);
        // Steps played during the 300 ms pause are discarded, so the next check sees only what
        // continues well after the release.
        rig.run(static_cast<int>(blocksPerPhraseGap));
        const std::vector<int> afterRelease = rig.notes(4 * kBlocksPerStep);
        if (hold == 0)
            EXPECT_TRUE(afterRelease.empty());
        else
            EXPECT_FALSE(afterRelease.empty());

        // A new chord after a pause: hold 1 adds to the pattern, hold 2 replaces it.
        rig.press({72});
        // Six periods take a three-note pattern round twice. Steps are collected from the moment
        // 72 goes down, so with hold 2 even one leftover 60 or 64 would fail.
        const std::vector<int> next = rig.notes(6 * kBlocksPerStep);
        const std::set<int> heard(next.begin(), next.end());
        if (hold == 1)
            EXPECT_EQ(heard, (std::set<int>{60, 64, 72}));
        else
            EXPECT_EQ(heard, (std::set<int>{72}));
    }
}

TEST(Arpeggiator, AReleasedKeyLeavesThePatternAtTheNextStep)
{
    ArpRig::Settings s;
    ArpRig rig(s);
    rig.press({60, 64, 67, 71});
    // The extra 20 blocks stop inside the second step, so the release below arrives while 64 is
    // sounding.
    EXPECT_EQ(rig.notes(kBlocksPerStep + 20), (std::vector<int>{60, 64}));
    // 67 lies after the sounding 64: 64 still ends at the next step, then 71 follows.
    rig.key(67, false);
    EXPECT_EQ(rig.notes(3 * kBlocksPerStep), (std::vector<int>{71, 60, 64}));
}

TEST(Arpeggiator, ANewPhraseRestartsThePatternFromItsFirstNote)
{
    ArpRig::Settings s;
    ArpRig rig(s);
    rig.press({60, 64, 67});
    rig.run(kBlocksPerStep + 20); // 60, 64
    rig.key(60, false);
    rig.key(64, false);
    rig.key(67, false);
    rig.run(300);
    rig.press({60, 64, 67});
    // The first phrase stopped after 64, so a position kept across the pause would start with 67
    // instead of 60.
    EXPECT_EQ(rig.notes(2 * kBlocksPerStep - 50), (std::vector<int>{60, 64}));
}

TEST(Arpeggiator, NotesAboveTheKeyboardFoldDownByOctaves)
{
    ArpRig::Settings s;
    s.octaves = 3;
    ArpRig rig(s);
    rig.press({110, 120});
    // Notes above 127 drop by 12 until they fit. The second octave gives 122 and 132, which
    // becomes 120; the third gives 134, which becomes 122, and 144, which passes 132 to reach 120.
    EXPECT_EQ(rig.notes(kBlocksPerStep * 6 - 50), (std::vector<int>{110, 120, 122, 120, 122, 120}));
}

TEST(Arpeggiator, PeriodsShorterThanABlockBuildNoBurst)
{
    ArpRig::Settings s;
    s.periodMs = 0.1f;
    ArpRig rig(s);
    rig.press({60, 64});
    EXPECT_EQ(rig.run(200).size(), 200u); // one step a block
    s.periodMs = 100.0f;
    rig.arpeggiate(s);
    // Fifty blocks are about half the new period, so one step at most is due; steps owed from the
    // 0.1 ms period would show up here as extra ones.
    EXPECT_LE(rig.run(50).size(), 1u);
}

TEST(Arpeggiator, SwitchingItOffAndOnStartsFromNothing)
{
    ArpRig::Settings s;
    s.hold = 1;
    ArpRig rig(s);
    rig.press({60, 64});
    rig.run(50);
    // The keys get no note-off in this test, and hold is on, so both the held keys and the kept
    // pattern could bring notes back if switching off did not clear them.
    sendCommand(*rig.engine, cmdArpeggiator, [](EngineMessage& m) { m.arpOn = 0; });
    rig.run(1);
    for (int v = 0; v < kNumVoices; ++v)
        EXPECT_LE(rig.engine->voiceLanes().note[v], 0) << v;
    rig.arpeggiate(s);
    EXPECT_TRUE(rig.run(3 * kBlocksPerStep).empty());
    EXPECT_EQ(rig.engine->arpeggiator().count(), 0);
}
