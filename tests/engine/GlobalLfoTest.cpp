/*
 * Runs the global LFO by itself, without an engine, and measures the control signal it produces.
 * LfoRig builds the tables, initialises the LFO and keeps one settings struct, which its helpers
 * change and pass to set with a flag for what changed. Each process call advances one block, and
 * run collects the first sample of each, so periods are counted in blocks and turned into hertz
 * through kBlocksPerSecond. The tests cover waveform shapes, tempo sync, modulation averaged over
 * voices, degenerate settings and the output's history.
 */
#include "GlobalLfo.h"

#include "EngineTables.h"

#include "ConstantSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double kBlocksPerSecond = 44100.0 / kEngineBlockSize;

struct LfoRig
{
    // Declared before the LFO and so destroyed after it: the settings point into this object's
    // sine table.
    EngineTables tables;
    GlobalLfo lfo;
    LfoSettings settings{};
    SignalRecord* out = nullptr;

    LfoRig()
    {
        EXPECT_TRUE(tables.build());
        settings.block = kEngineBlockSize;
        settings.history = 9;
        settings.voiceCount = kNumVoices;
        settings.sineTable = tables.sineTable.data();
        settings.sineTableSize = EngineTables::kSineCount;
        EXPECT_EQ(lfo.init(settings, lfoSetVoiceCount, 44100), 0);
        // Taken once and read after every block, since process keeps writing to the same record.
        out = lfo.takeOutput();
    }
    void wave(int32_t waveform, float hz, int sync = 0, float tempo = 120.0f, float note = 1.0f)
    {
        settings.waveform = waveform;
        settings.rateHz = hz;
        settings.tempoSync = sync;
        settings.tempo = tempo;
        settings.noteValue = note;
        lfo.set(settings, lfoSetAll);
    }
    void voice(int v, int32_t state)
    {
        settings.voice = v;
        settings.voiceState = state;
        lfo.set(settings, lfoSetVoiceState);
    }
    // The phase carries on from one call to the next, so run(10) followed by run(1) gives eleven
    // consecutive blocks.
    std::vector<float> run(int blocks)
    {
        std::vector<float> values;
        for (int b = 0; b < blocks; ++b)
        {
            lfo.process();
            values.push_back(out->data[0]);
        }
        return values;
    }
};

// The mean number of blocks between rising crossings of `level`.
double periodInBlocks(const std::vector<float>& x, float level)
{
    std::vector<double> crossings;
    // Each crossing is placed between two blocks by linear interpolation: from -0.2 at block 7 to
    // 0.3 at block 8, level 0 is crossed at 7.4. Without this, a period could only be measured
    // between whole blocks.
    for (std::size_t n = 1; n < x.size(); ++n)
        if (x[n - 1] < level && x[n] >= level)
            crossings.push_back(static_cast<double>(n - 1) +
                                (level - x[n - 1]) / (x[n] - x[n - 1]));
    // A signal that crosses fewer than twice has no period. The zero makes the caller's frequency
    // infinite, so its comparison fails rather than passing by chance.
    if (crossings.size() < 2)
        return 0.0;
    return (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
}

} // namespace

TEST(GlobalLfo, EveryWaveformHasItsShapeAndPeriod)
{
    struct Row
    {
        int32_t waveform;
        float low, high; // the range it covers
        float crossing;  // a level it rises through once a period
    };
    // The square runs from 0 to 1, unlike the others, so its crossing level is 0.5. The falling
    // saw rises through 0 only in the jump that restarts it, which still happens once a period.
    const Row rows[] = {{kLfoSine, -1.0f, 1.0f, 0.0f},
                        {kLfoSquare, 0.0f, 1.0f, 0.5f},
                        {kLfoRisingSaw, -1.0f, 1.0f, 0.0f},
                        {kLfoFallingSaw, -1.0f, 1.0f, 0.0f},
                        {kLfoTriangle, -1.0f, 1.0f, 0.0f}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "waveform " << row.waveform);
        LfoRig rig;
        rig.wave(row.waveform, 2.0f);
        const std::vector<float> x = rig.run(static_cast<int>(kBlocksPerSecond * 10));
        const auto [low, high] = std::minmax_element(x.begin() + 100, x.end());
        EXPECT_NEAR(*low, row.low, 0.02);
        EXPECT_NEAR(*high, row.high, 0.02);
        const double hz = kBlocksPerSecond / periodInBlocks(x, row.crossing);
        EXPECT_NEAR(hz, 2.0, 2.0 * 0.005);
        // Range and period alone cannot tell a rising saw from a falling one or a triangle; the
        // share of rising blocks can. The square is left out because it rises in just one block
        // per period.
        int rising = 0;
        for (std::size_t n = 1; n < x.size(); ++n)
            rising += x[n] > x[n - 1] ? 1 : 0;
        const double share = static_cast<double>(rising) / static_cast<double>(x.size());
        if (row.waveform == kLfoRisingSaw)
        {
            EXPECT_GT(share, 0.95);
        }
        else if (row.waveform == kLfoFallingSaw)
        {
            EXPECT_LT(share, 0.05);
        }
        else if (row.waveform != kLfoSquare)
        {
            EXPECT_NEAR(share, 0.5, 0.02);
        }
    }
}

TEST(GlobalLfo, TheSquareSpendsHalfItsPeriodHigh)
{
    LfoRig rig;
    rig.wave(kLfoSquare, 1.0f);
    const std::vector<float> x = rig.run(static_cast<int>(kBlocksPerSecond * 10));
    int high = 0;
    for (float v : x)
    {
        // Exact comparison is intended: the square takes no values between its two levels, not
        // even at an edge.
        ASSERT_TRUE(v == 0.0f || v == 1.0f);
        high += v == 1.0f ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<double>(high) / x.size(), 0.5, 0.01);
}

TEST(GlobalLfo, RandomWaveformsChangeEveryBlockOrOnceAPeriod)
{
    LfoRig everyBlock;
    everyBlock.wave(kLfoRandomBlock, 1.0f);
    const std::vector<float> a = everyBlock.run(1000);
    int changes = 0;
    for (std::size_t n = 1; n < a.size(); ++n)
    {
        ASSERT_GT(a[n], 0.0f);
        ASSERT_LT(a[n], 1.0f);
        changes += a[n] != a[n - 1] ? 1 : 0;
    }
    // 1000 blocks make 999 neighbouring pairs, and every pair has to differ.
    EXPECT_EQ(changes, static_cast<int>(a.size()) - 1);

    LfoRig held;
    held.wave(kLfoRandomHeld, 4.0f);
    const std::vector<float> b = held.run(static_cast<int>(kBlocksPerSecond * 10));
    int steps = 0;
    for (std::size_t n = 1; n < b.size(); ++n)
        steps += b[n] != b[n - 1] ? 1 : 0;
    // 4 Hz over 10 seconds draws about 40 values; the margin allows for where the run begins and
    // ends within a period.
    EXPECT_NEAR(steps, 40, 2);
}

TEST(GlobalLfo, TempoSyncLocksThePeriodToTheBeat)
{
    struct Row
    {
        float tempo, note;
        double hz;
    };
    // A positive note value multiplies the beat rate and a negative one divides it: 90 BPM is 1.5
    // beats a second, so 4 gives 6 Hz, while 120 BPM with -2 gives 2 / 2 = 1 Hz.
    const Row rows[] = {
        {120.0f, 1.0f, 2.0}, {120.0f, -2.0f, 1.0}, {90.0f, 1.0f, 1.5}, {90.0f, 4.0f, 6.0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.tempo << " BPM, note " << row.note);
        LfoRig rig;
        // The free rate of 0.1 Hz is far from every expected result, so a sync that failed to
        // override it would show.
        rig.wave(kLfoSine, 0.1f, 1, row.tempo, row.note);
        const std::vector<float> x = rig.run(static_cast<int>(kBlocksPerSecond * 10));
        EXPECT_NEAR(kBlocksPerSecond / periodInBlocks(x, 0.0f), row.hz, row.hz * 0.005);
    }
}

TEST(GlobalLfo, RateAndAmountInputsAverageThePlayingVoices)
{
    LfoRig rig;
    rig.wave(kLfoSine, 1.0f);
    ConstantSource rate(0.125f);         // 256^0.125 = 2
    ConstantSource amount(-1.0f / 3.0f); // 10^-1 = 0.1
    // Two playing voices, each with the same modulation: the average is the value itself. The
    // playing count follows each voice's flag, however often it is reported.
    for (int v : {3, 7})
    {
        rig.lfo.attachInput(kLfoRateInput, &rate.record, v, 1);
        rig.lfo.attachInput(kLfoAmountInput, &amount.record, v, 2);
    }
    // A count of reports instead of voices would reach 20 here and shrink the averages. A sum that
    // was never divided would be just as visible: 256^0.25 gives 4 Hz, not 2.
    for (int report = 0; report < 10; ++report)
        for (int v : {3, 7})
            rig.voice(v, kVoicePlaying);
    EXPECT_EQ(rig.lfo.playingVoices(), 2);
    const std::vector<float> x = rig.run(static_cast<int>(kBlocksPerSecond * 10));
    EXPECT_NEAR(rig.lfo.frequency(), 2.0f, 1e-4);
    const auto [low, high] = std::minmax_element(x.begin() + 500, x.end());
    EXPECT_NEAR(*high, 0.1, 0.002);
    EXPECT_NEAR(*low, -0.1, 0.002);

    rig.voice(3, kVoiceIdle);
    // The repeated report must not take the count down a second time, which would leave 0 while
    // voice 7 still plays.
    rig.voice(3, kVoiceIdle);
    EXPECT_EQ(rig.lfo.playingVoices(), 1);
}

TEST(GlobalLfo, NoRateTempoOrNoteValueStopsItOrMakesItNotANumber)
{
    // The tempo passed below is 0 in every case, but it matters only to the last one, where sync
    // is on and the note value is 0 as well.
    for (const auto& [rate, sync, note] :
         {std::tuple{0.0f, 0, 1.0f}, std::tuple{-5.0f, 0, 1.0f}, std::tuple{1.0f, 1, 0.0f}})
    {
        for (int32_t waveform : {kLfoSine, kLfoSquare, kLfoTriangle, kLfoRandomHeld})
        {
            LfoRig rig;
            rig.wave(waveform, rate, sync, 0.0f, note);
            for (float v : rig.run(200))
                ASSERT_TRUE(std::isfinite(v)) << "waveform " << waveform;
        }
    }
}

TEST(GlobalLfo, TheLastValueMovesIntoTheHistory)
{
    LfoRig rig;
    rig.wave(kLfoSine, 5.0f);
    rig.run(10);
    const float previous = rig.out->data[0];
    rig.run(1);
    // data[0] is the current block's value and negative indices reach back in time. The second
    // check makes sure the sine has moved, since a constant output would satisfy the first one
    // trivially.
    EXPECT_EQ(rig.out->data[-1], previous);
    EXPECT_NE(rig.out->data[0], previous);
}
