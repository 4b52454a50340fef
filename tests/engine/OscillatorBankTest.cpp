/*
 * Checks the band-limited step tables and the oscillator bank by rendering sound and measuring it.
 * A test sets waveforms on a rig, renders at a given pitch and width, and then either measures the
 * samples (pitch, duty, level, aliases) or compares two renders that should agree. A rig keeps its
 * state from one render to the next, so several tests render a stretch first and leave it out.
 * Inputs are attached once as pointers to records and read while the bank renders, so a master or
 * modulator has to be up to date before the bank that reads it runs.
 */
#include "OscillatorRig.h"

#include "EngineTables.h"
#include "FrequencyAnalysis.h"
#include "SignalMeasure.h"

#include "ConstantSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace
{
// Positive when measured is sharp. A semitone is 100 cents and an octave 1200: 441.25 Hz against
// 441 Hz gives about 0.98, just inside the one-cent limits used below. Both values must be above
// zero.
double cents(double measured, double expected)
{
    return 1200.0 * std::log2(measured / expected);
}

// Averages from index from onwards, which lets callers leave out the start of a render. That index
// has to be below the size, or the divisor is zero or wraps around.
double mean(const std::vector<float>& x, std::size_t from = 0)
{
    double sum = 0.0;
    for (std::size_t i = from; i < x.size(); ++i)
        sum += x[i];
    return sum / static_cast<double>(x.size() - from);
}

// Largest difference between x and x shifted by `period` samples, after `from`.
double periodicity(const std::vector<float>& x, int period, std::size_t from)
{
    // Stays 0 when x holds no pair to compare, so the signal has to be longer than from and period
    // together for the result to mean anything.
    double worst = 0.0;
    for (std::size_t n = from; n + static_cast<std::size_t>(period) < x.size(); ++n)
        worst = std::max(worst, std::fabs(static_cast<double>(x[n + period]) - x[n]));
    return worst;
}
} // namespace

TEST(StepTables, HaveTheirSizesAndARiseFromZeroToOneCentred)
{
    struct Row
    {
        float rate;
        int length, oversampling, span, lookahead;
    };
    const Row rows[] = {{44100.0f, 16384, 512, 32, 8},
                        {48000.0f, 34950, 1024, 34, 8},
                        {96000.0f, 40400, 2048, 19, 4}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "rate " << row.rate);
        const StepTable& t = stepTableFor(row.rate);
        EXPECT_EQ(t.length, row.length);
        EXPECT_EQ(t.oversampling, row.oversampling);
        EXPECT_EQ(t.span, row.span);
        EXPECT_EQ(t.lookahead, row.lookahead);
        EXPECT_EQ(t.values[0], 0.0f);
        EXPECT_EQ(t.values[t.length - 1], 1.0f);
        EXPECT_NEAR(t.values[t.centre], 0.5f, 1e-6);
        const float overshoot = *std::max_element(t.values, t.values + t.length);
        const float undershoot = *std::min_element(t.values, t.values + t.length);
        EXPECT_LT(overshoot, 1.1f);
        EXPECT_GT(undershoot, -0.1f);
        // Anti-symmetric about the centre: the step is centred.
        for (int j = 1; j < t.centre; j += 97)
            EXPECT_NEAR(t.values[t.centre - j] + t.values[t.centre + j], 1.0f, 1e-5) << j;
    }
    // A rate takes the first table whose own rate is not below it, and equal addresses prove that
    // the table is shared, not copied: 44101 Hz uses the 48000 Hz table and 48001 Hz the 96000 Hz
    // one.
    EXPECT_EQ(&stepTableFor(44101.0f), &stepTableFor(48000.0f));
    EXPECT_EQ(&stepTableFor(48001.0f), &stepTableFor(96000.0f));
}

TEST(OscillatorBank, SawAndPulseKeepEveryAliasEightyDecibelsDown)
{
    // None of these pitches divides the sample rate, so folded harmonics fall between the true
    // ones where they can be told apart. At 44100 Hz the 15th harmonic of 1503.7 Hz is 22555.5 Hz
    // and would fold to 21544.5 Hz, well away from the 14th at 21051.8 Hz.
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
        for (int pulse : {0, 1})
            for (float hz : {1503.7f, 3017.3f, 5009.1f})
            {
                SCOPED_TRACE(testing::Message()
                             << (pulse ? "pulse " : "saw ") << hz << " Hz at " << rate);
                OscillatorRig rig(rate);
                rig.waves(!pulse, pulse, 0);
                rig.render(4400, hz, 0.3f);
                const std::vector<float> x = rig.render(65536, hz, 0.3f);
                EXPECT_LT(spectrum::worstAliasDb(x, hz, rate, 0.5 * rate), -80.0);
            }
}

TEST(OscillatorBank, PitchIsWithinACentAcrossTheKeyboardRangesAndCoarseSettings)
{
    struct Row
    {
        int note;
        float range;
        int coarse;
    };
    const Row rows[] = {{21, 1.0f, 0},          {28, 2.0f, 7},  {33, 0.5f, 12},  {45, 0.25f, 12},
                        {50, 1.0f, -5},         {57, 4.0f, 0},  {60, 1.0f, 0},   {69, 1.0f, 0},
                        {72, 0.5f, -12},        {81, 2.0f, 3},  {93, 0.25f, 24}, {100, 1.0f, 0},
                        {105, 2.0f, -7},        {112, 0.5f, 0}, {120, 0.25f, 2}, {127, 1.0f, -1},
                        {40, 1.0f / 128.0f, 48}};
    for (const Row& row : rows)
    {
        // Range multiplies and coarse counts semitones. In the last row 48 semitones are a factor
        // of 16, times 1/128, which is one eighth of the note's own frequency.
        const double expected =
            kNoteFrequencies[row.note] * row.range * std::pow(2.0, row.coarse / 12.0);
        SCOPED_TRACE(testing::Message() << "note " << row.note << " range " << row.range
                                        << " coarse " << row.coarse << ": " << expected << " Hz");
        OscillatorRig rig;
        rig.waves(0, 1, 0);
        // At least two seconds and at least 250 periods, so that the jitter of single cycles
        // averages out at low pitches. The second limit takes over below 125 Hz: at 100 Hz it asks
        // for 110250 samples.
        const int samples = std::max(88200, static_cast<int>(250.0 * 44100.0 / expected));
        const std::vector<float> x = rig.render(samples, static_cast<float>(expected), 0.5f);
        EXPECT_LT(std::fabs(cents(measure::frequency(x, 44100.0), expected)), 1.0);
    }
}

TEST(OscillatorBank, SawFallsAndPulseDutyFollowsTheWidth)
{
    OscillatorRig saw;
    saw.waves(1, 0, 0);
    const std::vector<float> ramp = saw.render(44100, 220.5f);
    // At 200 samples a period the saw falls nearly all the time and rises just around each wrap,
    // so more than nine tenths of the steps go down.
    int falling = 0;
    for (std::size_t n = 1; n < ramp.size(); ++n)
        falling += ramp[n] < ramp[n - 1] ? 1 : 0;
    EXPECT_GT(falling, static_cast<int>(ramp.size() * 0.9));
    EXPECT_NEAR(measure::peak(ramp), 0.5, 0.1);

    for (float width : {0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.3f})
    {
        SCOPED_TRACE(testing::Message() << "width " << width);
        OscillatorRig rig;
        rig.waves(0, 1, 0);
        const std::vector<float> x = rig.render(88200, 220.5f, width);
        // The pulse runs between -0.5 and 0.5, so its mean is the duty less one half: a width of
        // 0.25 gives -0.25. Widths stop at 0.98, which is what 1.3 turns into.
        const double duty = mean(x, 4410) + 0.5;
        EXPECT_NEAR(duty, std::min(width, 0.98f), 0.01);
    }

    // A new width on a sounding voice whose period stays: the edge moves with the width.
    OscillatorRig moved;
    moved.waves(0, 1, 0);
    moved.render(22050, 220.5f, 0.3f);
    const std::vector<float> later = moved.render(44100, 220.5f, 0.7f);
    EXPECT_NEAR(mean(later, 4410) + 0.5, 0.7, 0.01);
}

TEST(OscillatorBank, OscillatorThreesPulseRunsBetweenZeroAndMinusOneAndItsSawInverts)
{
    OscillatorRig pulse(44100.0f, 3);
    pulse.waves(0, 1, 0);
    const std::vector<float> x = pulse.render(44100, 220.5f, 0.5f);
    // Half the period at 0 and half at -1 average to -0.5, where the pulse of the test above would
    // average to 0 at this width. The extremes get a margin of 0.12 for the ringing at the edges.
    EXPECT_NEAR(mean(x, 4410), -0.5, 0.01);
    EXPECT_NEAR(*std::max_element(x.begin() + 4410, x.end()), 0.0, 0.12);
    EXPECT_NEAR(*std::min_element(x.begin() + 4410, x.end()), -1.0, 0.12);

    OscillatorRig plain(44100.0f, 3);
    OscillatorRig inverted(44100.0f, 3);
    plain.waves(1, 0, 0);
    // The last argument inverts the saw. Two new rigs start at the same phase, so every sample can
    // be compared exactly, as a plain change of sign.
    inverted.waves(1, 0, 0, 0, 0, 1);
    const std::vector<float> a = plain.render(4410, 330.0f);
    const std::vector<float> b = inverted.render(4410, 330.0f);
    for (std::size_t n = 0; n < a.size(); ++n)
        ASSERT_EQ(b[n], -a[n]) << "sample " << n;
}

TEST(OscillatorBank, TriangleIsSymmetricCentredAndLagsTheSawByTwiceTheLookahead)
{
    for (float rate : {44100.0f, 96000.0f})
    {
        SCOPED_TRACE(testing::Message() << "rate " << rate);
        // This is the K of the comment further down: 8 at 44100 Hz and 4 at 96000 Hz. The silent
        // stretch is then 30 or 14 samples, and the lag behind the saw 16 or 8.
        const int lookahead = stepTableFor(rate).lookahead;
        OscillatorRig triangleRig(rate);
        OscillatorRig sawRig(rate);
        triangleRig.waves(0, 0, 1);
        sawRig.waves(1, 0, 0);
        const float hz = rate / 100.25f; // a little over 100 samples a period
        // Both rigs start at the same phase, so equal indices in tri and saw mean the same moment,
        // although the saw is rendered for half a second only.
        const std::vector<float> tri = triangleRig.render(static_cast<int>(rate) * 10, hz, 0.5f);
        const std::vector<float> saw = sawRig.render(static_cast<int>(rate) / 2, hz, 0.5f);

        // Silent while the integrator warms up after the start.
        for (int n = 0; n < 4 * lookahead - 2; ++n)
            ASSERT_EQ(tri[static_cast<std::size_t>(n)], 0.0f) << "sample " << n;

        const std::vector<float> lastSecond(tri.end() - static_cast<long>(rate), tri.end());
        const auto [low, high] = std::minmax_element(lastSecond.begin(), lastSecond.end());
        EXPECT_NEAR(*high - *low, 1.0, 0.05);
        EXPECT_NEAR(mean(lastSecond), 0.0, 0.01);
        EXPECT_NEAR(mean(std::vector<float>(tri.begin() + static_cast<long>(rate),
                                            tri.begin() + 2 * static_cast<long>(rate))),
                    0.0, 0.01);
        int rising = 0;
        for (std::size_t n = 1; n < lastSecond.size(); ++n)
            rising += lastSecond[n] > lastSecond[n - 1] ? 1 : 0;
        EXPECT_NEAR(static_cast<double>(rising) / lastSecond.size(), 0.5, 0.02);

        // The triangle peaks where the saw wraps, 2K samples later.
        std::vector<double> lags;
        for (std::size_t n = 2000; n + 200 < saw.size() && lags.size() < 20; ++n)
        {
            // The saw falls, so a rise of more than 0.5 in one sample is its wrap.
            if (saw[n] - saw[n - 1] > 0.5f)
            {
                std::size_t best = n;
                // A window of 60 samples holds the longest lag of 16 yet is shorter than the
                // period of about 100, so it cannot reach the next peak.
                for (std::size_t m = n; m < n + 60; ++m)
                    if (tri[m] > tri[best])
                        best = m;
                lags.push_back(static_cast<double>(best) - static_cast<double>(n));
                n += 50;
            }
        }
        ASSERT_FALSE(lags.empty());
        const double lag = std::accumulate(lags.begin(), lags.end(), 0.0) / lags.size();
        EXPECT_NEAR(lag, 2.0 * lookahead, 1.5);
    }
}

TEST(OscillatorBank, ATriangleAmongOthersIsTheSameAsATriangleAlone)
{
    // Voices with a triangle run it four side by side, the rest in pairs or alone: voice 0
    // among five (pitch and width moving every block, so each lane takes new gains on its
    // own) holds the same bits as voice 0 alone. Above 1500 Hz no cycle jitter, which the
    // voices share, tells them apart.
    for (float rate : {44100.0f, 96000.0f})
    {
        SCOPED_TRACE(testing::Message() << "rate " << rate);
        OscillatorRig alone(rate);
        OscillatorRig among(rate);
        // Five voices fill one group of four and leave one over, so both ways of running a
        // triangle are at work in the same block.
        const std::vector<int> five = {0, 1, 2, 3, 4};
        alone.waves(0, 0, 1, 0, 1);
        for (int v : five)
            among.waves(0, 0, 1, v, v == 0 ? 1 : v % 2);
        for (int b = 0; b < 60; ++b)
        {
            // The pitch repeats after 7 blocks and the width after 9, so no pair of them comes
            // back within the 60 blocks. The pitch stays between 1600 and 1822 Hz.
            const float hz = 1600.0f + 37.0f * static_cast<float>(b % 7);
            const float width = 0.3f + 0.05f * static_cast<float>(b % 9);
            alone.block({0}, hz, width);
            among.block(five, hz, width);
            const SignalRecord& a = alone.output(0);
            const SignalRecord& m = among.output(0);
            ASSERT_TRUE(std::equal(a.data, a.data + a.block, m.data)) << "block " << b;
        }
    }
}

TEST(OscillatorBank, TwoBanksInOnePassRenderAsOneAfterTheOther)
{
    // Two banks in one pass, their triangles side by side in lanes (two, three or four voices
    // of either bank to a group), against one bank after the other with each triangle alone or
    // in pairs, to the last bit; also where the second reads the first's outputs (hard sync,
    // FM), so that the first must finish its block before the second renders.
    enum class Link
    {
        None,
        Sync,
        Fm
    };
    struct Row
    {
        const char* what;
        int firstVoices, secondVoices;
        Link link;
        float rate;
    };
    const Row rows[] = {{"one voice each", 1, 1, Link::None, 44100.0f},
                        {"one voice each at 96 kHz", 1, 1, Link::None, 96000.0f},
                        {"two and one", 2, 1, Link::None, 44100.0f},
                        {"three and none", 3, 0, Link::None, 44100.0f},
                        {"three and three", 3, 3, Link::None, 44100.0f},
                        {"five and two", 5, 2, Link::None, 48000.0f},
                        {"the second synced to the first", 1, 1, Link::Sync, 44100.0f},
                        {"the second modulated by the first", 2, 2, Link::Fm, 44100.0f}};
    constexpr int kBlocks = 80;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        std::vector<float> renders[2];
        // Pass 0 runs the banks in turn with the lanes switched off, pass 1 both together with the
        // lanes on. The rigs are built anew in each pass, so both begin from the same state.
        for (int paired = 0; paired < 2; ++paired)
        {
            OscillatorRig first(row.rate, 1);
            OscillatorRig second(row.rate, 2);
            std::vector<int> firstVoices(static_cast<std::size_t>(row.firstVoices));
            std::vector<int> secondVoices(static_cast<std::size_t>(row.secondVoices));
            std::iota(firstVoices.begin(), firstVoices.end(), 0);
            std::iota(secondVoices.begin(), secondVoices.end(), 0);
            first.bank.setTriangleLanes(paired == 1);
            second.bank.setTriangleLanes(paired == 1);
            for (int v : firstVoices)
                first.waves(0, 0, 1, v, v % 2);
            for (int v : secondVoices)
            {
                if (row.link == Link::Sync)
                {
                    second.waves(1, 1, 0, v);
                    ASSERT_EQ(second.bank.attachInput(kOscSyncInput, first.sync(v), v, 1), 0);
                }
                else
                {
                    second.waves(0, 1, 1, v, (v + 1) % 2);
                }
                if (row.link == Link::Fm)
                {
                    ASSERT_EQ(second.bank.attachInput(kOscFmInput, &first.output(v), v, 2), 0);
                }
            }
            for (int b = 0; b < kBlocks; ++b)
            {
                const float hz = 300.0f + 170.0f * static_cast<float>(b % 5);
                const float width = 0.3f + 0.05f * static_cast<float>(b % 9);
                first.pitch(firstVoices, hz, width);
                // The second bank runs a fifth higher and its width moves against the first, from
                // 0.5 down to 0.1 while the other goes from 0.3 to 0.7, so lanes that swapped
                // their values would show up as a difference.
                second.pitch(secondVoices, 1.5f * hz, 0.8f - width, row.link == Link::Sync ? 1 : 0);
                if (paired == 1)
                {
                    OscillatorBank::processPair(first.bank, second.bank);
                }
                else
                {
                    first.bank.process();
                    second.bank.process();
                }
                // Collected after both banks are done, in the same order in both passes. The
                // larger voice count is used for both rigs, so voices that were never started are
                // compared too.
                for (const auto* rig : {&first, &second})
                    for (int v = 0; v < std::max(row.firstVoices, row.secondVoices); ++v)
                    {
                        const SignalRecord& r = rig->output(v);
                        renders[paired].insert(renders[paired].end(), r.data, r.data + r.block);
                    }
            }
        }
        EXPECT_GT(measure::peak(renders[1]), 0.1);
        ASSERT_EQ(renders[0].size(), renders[1].size());
        // memcmp compares bits, so 0.0 and -0.0 count as different, which == would let through.
        for (std::size_t n = 0; n < renders[0].size(); ++n)
            ASSERT_EQ(std::memcmp(&renders[0][n], &renders[1][n], sizeof(float)), 0)
                << "sample " << n << ": " << renders[0][n] << " and " << renders[1][n];
    }
}

TEST(OscillatorBank, ATriangleStartsCentredAtEveryStart)
{
    // The integrator starts at the ideal triangle's value for the phase the voice starts at, so
    // the output is centred from the end of the warm-up; a wrong start leaves an offset that
    // the leak takes hundreds of samples to remove.
    OscillatorRig rig;
    rig.waves(0, 0, 1);
    // With a lookahead of 8 the warm-up is 32 samples; the 400 samples after it are four periods,
    // so a centred triangle averages to about zero whatever its phase.
    const int warmup = 4 * rig.bank.table().lookahead;
    for (int note = 0; note < 3; ++note)
    {
        SCOPED_TRACE(testing::Message() << "note " << note);
        const std::vector<float> tri = rig.render(4410, 441.0f); // 100 samples a period
        EXPECT_NEAR(mean(std::vector<float>(tri.begin() + warmup, tri.begin() + warmup + 400)), 0.0,
                    0.02);
        // The voice has to go idle and be processed once, or the next render would carry on the
        // old note instead of starting a new one.
        rig.idle(0);
        rig.bank.process(); // the idle voice is reset
    }
}

TEST(OscillatorBank, APulseSwitchedOnAgainStartsFromEmptyRings)
{
    // One voice lets its pulse glide out and stay off for a while, another never had one:
    // switched on together, they sound the same to the bit, so nothing was left in the rings.
    OscillatorRig again;
    OscillatorRig fresh;
    again.waves(1, 1, 0);
    fresh.waves(1, 0, 0);
    // The pulse is on until block 20, off until block 320 and then on again. Those 300 blocks
    // outlast the glide of about 230, leaving some 70 with the pulse fully out.
    for (int b = 0; b < 360; ++b)
    {
        if (b == 20)
            again.waves(1, 0, 0); // about 230 blocks to glide out
        if (b == 320)
        {
            again.waves(1, 1, 0);
            fresh.waves(1, 1, 0);
        }
        again.block({0}, 220.0f, 0.4f);
        fresh.block({0}, 220.0f, 0.4f);
        if (b >= 320)
        {
            const SignalRecord& a = again.output(0);
            const SignalRecord& f = fresh.output(0);
            ASSERT_TRUE(std::equal(a.data, a.data + a.block, f.data)) << "block " << b;
        }
    }
}

TEST(OscillatorBank, SwitchingAWaveformOffGlidesOverAboutFiftyMilliseconds)
{
    OscillatorRig rig;
    rig.waves(1, 0, 0);
    const std::vector<float> before = rig.render(22050, 441.0f);
    rig.waves(0, 0, 0);
    const std::vector<float> after = rig.render(22050, 441.0f);
    auto rmsAt = [](const std::vector<float>& x, std::size_t from)
    {
        return measure::rms(std::vector<float>(x.begin() + static_cast<long>(from),
                                               x.begin() + static_cast<long>(from) + 441));
    };
    const double start = rmsAt(before, before.size() - 441);
    // One 10 ms window centred 50 ms after the switch: about 1/e of the level.
    EXPECT_NEAR(rmsAt(after, 2205 - 220) / start, std::exp(-1.0), 0.06);
    // 300 ms after the switch six time constants have passed, and exp(-6) is about 0.0025, below
    // the limit.
    EXPECT_LT(rmsAt(after, 13230) / start, 0.01);
    // No click: the step into the glide is no larger than the waveform's own steps.
    double largestStep = 0.0;
    // The stretch covers more than four periods, so the wrap of the saw, its largest step, is
    // included.
    for (std::size_t n = before.size() - 441; n < before.size(); ++n)
        largestStep =
            std::max(largestStep, std::fabs(static_cast<double>(before[n]) - before[n - 1]));
    EXPECT_LE(std::fabs(static_cast<double>(after[0]) - before.back()), largestStep + 1e-3);
}

TEST(OscillatorBank, HardSyncRestartsTheSlaveOnEveryMasterPeriod)
{
    // Above 1500 Hz the master has no cycle jitter: its period is exactly 20 samples.
    const float masterHz = 2205.0f;
    struct Row
    {
        float slaveHz;
        int mode;
        bool locked;
    };
    // At a master period of 20 samples a 5512.5 Hz slave makes 2.5 cycles, so it repeats every 20
    // samples only when restarted. Mode 1 restarts it at each master period; mode 2 does so only
    // late in the slave's cycle. At a ratio of 1.9 the slave has reached 0.9 of a cycle and
    // restarts each time; at 2.2 it is at 0.2 after a restart and gains 0.2 a period, so it runs
    // on for several. Mode 0 ignores the master.
    const Row rows[] = {{5512.5f, 1, true},
                        {2205.0f * 2.2f, 1, true},
                        {2205.0f * 2.2f, 2, false},
                        {2205.0f * 1.9f, 2, true},
                        {5512.5f, 0, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "slave " << row.slaveHz << " Hz, mode " << row.mode);
        OscillatorRig master(44100.0f, 1);
        OscillatorRig slave(44100.0f, 2);
        master.waves(1, 0, 0);
        slave.waves(1, 0, 0);
        ASSERT_EQ(slave.bank.attachInput(kOscSyncInput, master.sync(0), 0, 1), 0);
        std::vector<float> out;
        for (int b = 0; b < 400; ++b)
        {
            // The master goes first in each block, because the slave reads the sync record the
            // master has just written.
            master.render(kEngineBlockSize, masterHz);
            const std::vector<float> block =
                slave.render(kEngineBlockSize, row.slaveHz, 0.5f, 0, row.mode);
            out.insert(out.end(), block.begin(), block.end());
        }
        const double drift = periodicity(out, 20, 4400);
        if (row.locked)
            EXPECT_LT(drift, 1e-3);
        else
            EXPECT_GT(drift, 0.1);
    }
}

TEST(OscillatorBank, ASyncedSlaveStaysBandLimited)
{
    OscillatorRig master(44100.0f, 1);
    OscillatorRig slave(44100.0f, 2);
    master.waves(1, 0, 0);
    slave.waves(1, 0, 0);
    slave.bank.attachInput(kOscSyncInput, master.sync(0), 0, 1);
    const float masterHz = 1503.7f;
    std::vector<float> out;
    while (out.size() < 65536 + 4400)
    {
        master.render(kEngineBlockSize, masterHz);
        const std::vector<float> block =
            slave.render(kEngineBlockSize, masterHz * 2.37f, 0.5f, 0, 1);
        out.insert(out.end(), block.begin(), block.end());
    }
    out.erase(out.begin(), out.begin() + 4400);
    // The slave's own pitch is 2.37 times the master's, but a synced waveform repeats with the
    // master, so true harmonics are multiples of the master's frequency and the rest counts as
    // alias.
    EXPECT_LT(spectrum::worstAliasDb(out, masterHz, 44100.0, 22050.0), -75.0);
}

// A record that carries no sync is taken without an error, since attachInput returns 0, yet it is
// not counted as an input.
TEST(OscillatorBank, ASyncInputKeepsOnlySyncRecords)
{
    OscillatorRig rig;
    ConstantSource plain(0.3f);
    EXPECT_EQ(rig.bank.attachInput(kOscSyncInput, &plain.record, 0, 1), 0);
    EXPECT_EQ(rig.bank.inputCount(kOscSyncInput, 0), 0);
}

TEST(OscillatorBank, ModulationSlotsBendAndTheModulationSectionMovePitchAndWidth)
{
    struct Row
    {
        const char* what;
        int32_t kind;
        float value;
        double ratio;
    };
    // One unit of FM is worth 24 semitones: 0.5 gives 12, a ratio of 2, and -0.25 gives -6, a
    // ratio of about 0.707.
    const Row rows[] = {{"FM of 0.5 is 12 semitones", kOscFmInput, 0.5f, 2.0},
                        {"FM of -0.25 is -6 semitones", kOscFmInput, -0.25f, std::pow(2.0, -0.5)},
                        {"modulation section of 1 at depth 1", kOscModSectionInput, 1.0f,
                         std::pow(2.0, 1.0 / 12.0)}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        OscillatorRig rig;
        rig.waves(0, 1, 0);
        ConstantSource source(row.value);
        rig.bank.attachInput(row.kind, &source.record, 0, 5);
        rig.settings.voice = 0;
        rig.settings.modDepth = -1.0f / 18.0f; // depth 1 semitone per unit
        rig.bank.set(rig.settings, oscSetModDepth);
        const std::vector<float> x = rig.render(44100, 441.0f);
        EXPECT_LT(std::fabs(cents(measure::frequency(x, 44100.0), 441.0 * row.ratio)), 1.0);
    }

    OscillatorRig bent;
    bent.waves(0, 1, 0);
    bent.settings.bendRangeOctaves = 2.0f;
    // A range of two octaves comes back as 24 semitones. Full bend of 1.0 then raises 220.5 Hz by
    // a factor of 4 to 882 Hz.
    EXPECT_EQ(bent.bank.set(bent.settings, oscSetBendRange), 24);
    ConstantSource bend(1.0f);
    bent.bank.attachInput(kOscBendInput, &bend.record, 0, 6);
    const std::vector<float> up = bent.render(44100, 220.5f);
    EXPECT_LT(std::fabs(cents(measure::frequency(up, 44100.0), 882.0)), 1.0);

    OscillatorRig widened;
    widened.waves(0, 1, 0);
    ConstantSource pwm(0.2f);
    widened.bank.attachInput(kOscPwmInput, &pwm.record, 0, 7);
    const std::vector<float> x = widened.render(88200, 220.5f, 0.3f);
    // A pulse-width source is scaled by 0.499 before it is added, so 0.2 widens 0.3 to about 0.4.
    EXPECT_NEAR(mean(x, 4410) + 0.5, 0.3 + 0.499 * 0.2, 0.01);
}

TEST(OscillatorBank, AnUnboundedModulationSumStaysWithinThePitchTable)
{
    for (float value : {100.0f, -100.0f, 1e30f})
    {
        SCOPED_TRACE(testing::Message() << "FM source " << value);
        OscillatorRig rig;
        rig.waves(1, 1, 0);
        ConstantSource source(value);
        // The six inputs add up, so 100 becomes 600, which at 24 semitones a unit is 14400
        // semitones. The sum has to be limited before it becomes a table index; the test asks only
        // for finite samples, not for a certain pitch.
        for (int k = 0; k < 6; ++k)
            rig.bank.attachInput(kOscFmInput, &source.record, 0, 10 + k);
        const std::vector<float> x = rig.render(8820, 440.0f);
        EXPECT_TRUE(measure::allFinite(x));
    }
}

TEST(OscillatorBank, APitchMovingEverySampleRendersAsWhenWorkedOutSampleBySample)
{
    // The pitch worked out a block ahead, and the samples between events rendered in runs,
    // against every sample's pitch worked out as it is rendered, to the last bit: a modulation
    // section that moves every sample by up to two octaves either way (or past both ends of the
    // pitch table), over each waveform set, a width gliding after a pulse-width source that
    // changes every block, hard sync in both modes, and pitches so low that their periods
    // outgrow 32 bits.
    struct Row
    {
        const char* what;
        int saw, pulse, triangle;
        float hz;
        bool pwm;
        int syncMode;
        float semitones; // the modulation's reach either way
    };
    const Row rows[] = {{"saw", 1, 0, 0, 440.0f, false, 0, 24.0f},
                        {"pulse, width gliding", 0, 1, 0, 300.0f, true, 0, 24.0f},
                        {"triangle, width gliding", 0, 0, 1, 200.0f, true, 0, 24.0f},
                        {"all three", 1, 1, 1, 1000.0f, false, 0, 24.0f},
                        {"saw and pulse synced", 1, 1, 0, 700.0f, false, 1, 24.0f},
                        {"saw synced past three quarters", 1, 0, 0, 700.0f, false, 2, 24.0f},
                        {"past the table's ends", 1, 1, 0, 440.0f, false, 0, 300.0f},
                        {"half a millihertz", 1, 1, 0, 0.0005f, false, 0, 24.0f},
                        {"two millihertz", 1, 1, 0, 0.002f, true, 0, 24.0f}};
    constexpr int kHistory = 64;
    constexpr int kBlocks = 300;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        std::vector<float> renders[2];
        for (int ahead = 0; ahead < 2; ++ahead)
        {
            OscillatorRig master(44100.0f, 1);
            OscillatorRig rig(44100.0f, 2);
            master.waves(1, 0, 0);
            rig.waves(row.saw, row.pulse, row.triangle);
            rig.bank.setPitchAhead(ahead == 1);
            // The bank may read this many samples before the start of a block, so the hand-made
            // record has to hold at least as much history.
            ASSERT_LE(rig.bank.historyLength(), kHistory);
            float section[kHistory + kEngineBlockSize];
            SignalRecord moving{};
            moving.data = section + kHistory;
            moving.history = kHistory;
            moving.block = kEngineBlockSize;
            ConstantSource pwm(0.0f);
            rig.bank.attachInput(kOscModSectionInput, &moving, 0, 5);
            rig.bank.attachInput(kOscPwmInput, &pwm.record, 0, 7);
            if (row.syncMode != 0)
            {
                ASSERT_EQ(rig.bank.attachInput(kOscSyncInput, master.sync(0), 0, 1), 0);
            }
            rig.settings.voice = 0;
            rig.settings.modDepth = -1.0f / 18.0f; // one semitone per unit
            rig.bank.set(rig.settings, oscSetModDepth);
            for (int b = 0; b < kBlocks; ++b)
            {
                // The argument of the sine counts samples from the start of the run, so the
                // history part repeats the end of what came before and the signal stays continuous
                // across blocks. In block b, index 64 is sample b times kEngineBlockSize.
                for (int i = 0; i < kHistory + kEngineBlockSize; ++i)
                    section[i] =
                        row.semitones *
                        std::sin(0.05f * static_cast<float>(b * kEngineBlockSize + i - kHistory));
                // Constant within a block and new in the next. Scaled by 0.499 it moves the width
                // of 0.5 by at most 0.3 either way.
                if (row.pwm)
                    std::fill(std::begin(pwm.samples), std::end(pwm.samples),
                              0.6f * std::sin(0.3f * static_cast<float>(b)));
                master.render(kEngineBlockSize, 2205.0f);
                const std::vector<float> x =
                    rig.render(kEngineBlockSize, row.hz, 0.5f, 0, row.syncMode);
                renders[ahead].insert(renders[ahead].end(), x.begin(), x.end());
            }
        }
        EXPECT_GT(measure::peak(renders[1]), 0.01);
        ASSERT_EQ(renders[0].size(), renders[1].size());
        for (std::size_t n = 0; n < renders[0].size(); ++n)
            ASSERT_EQ(std::memcmp(&renders[0][n], &renders[1][n], sizeof(float)), 0)
                << "sample " << n << ": " << renders[0][n] << " and " << renders[1][n];
    }
}

TEST(OscillatorBank, CycleJitterAlternatesPeriodsBelow1500HzButNotInLowFrequencyMode)
{
    for (int lowFrequency : {0, 1})
    {
        SCOPED_TRACE(testing::Message() << "low-frequency mode " << lowFrequency);
        OscillatorRig rig;
        rig.waves(0, 1, 0);
        const std::vector<float> x = rig.render(441000, 100.0f, 0.5f, 0, 0, lowFrequency);
        EXPECT_EQ(rig.output(0).constantOverBlock, lowFrequency);
        const std::vector<double> times = measure::risingCrossings(x);
        std::vector<double> periods;
        for (std::size_t i = 1; i < times.size(); ++i)
            periods.push_back(times[i] - times[i - 1]);
        // Dividing the whole span by the number of periods leaves just the position error of the
        // two outer crossings.
        const double average = (times.back() - times.front()) / (times.size() - 1);
        EXPECT_NEAR(average, 441.0, 0.01); // the mean period stays exact
        double largest = 0.0;
        int alternations = 0;
        for (std::size_t i = 1; i < periods.size(); ++i)
        {
            largest = std::max(largest, std::fabs(periods[i] - 441.0));
            alternations += (periods[i] - 441.0) * (periods[i - 1] - 441.0) < 0.0 ? 1 : 0;
        }
        if (lowFrequency)
        {
            EXPECT_LT(largest, 0.01);
        }
        else
        {
            EXPECT_GT(largest, 0.1);
            EXPECT_LT(largest, 441.0 * 0.005 * 2.0 + 0.01);
            EXPECT_GT(alternations, static_cast<int>(periods.size() * 0.8));
        }
    }
}

TEST(OscillatorBank, DriftWandersThePitchSlightly)
{
    OscillatorRig still;
    OscillatorRig drifting;
    still.waves(0, 1, 0);
    drifting.waves(0, 1, 0);
    drifting.drift(10.0f);
    const std::vector<float> a = still.render(441000, 441.0f);
    const std::vector<float> b = drifting.render(441000, 441.0f);
    const double steady = cents(measure::frequency(a, 44100.0), 441.0);
    const double wandered = cents(measure::frequency(b, 44100.0), 441.0);
    EXPECT_LT(std::fabs(steady), 0.05);
    // The rig without drift shows the measuring error, so the difference between the two is due to
    // drift. Averaged over ten seconds it may be small, so it need only exceed 0.001 cent.
    EXPECT_GT(std::fabs(wandered - steady), 0.001);
    EXPECT_LT(std::fabs(wandered), 10.0);
}

TEST(OscillatorBank, EveryStartTakesANewPhase)
{
    OscillatorRig rig;
    rig.waves(1, 0, 0);
    const std::vector<float> first = rig.render(441, 441.0f);
    rig.idle(0);
    rig.bank.process(); // the idle voice is reset
    const std::vector<float> second = rig.render(441, 441.0f);
    EXPECT_NE(first[10], second[10]);
    EXPECT_NE(first[100], second[100]);
}

TEST(OscillatorBank, InSharedVoiceModeEveryVoiceHearsVoiceZero)
{
    OscillatorRig rig;
    rig.settings.sharedVoice = 1;
    rig.bank.set(rig.settings, oscSetShared);
    for (int v : {0, 1, 2})
        rig.waves(1, 0, 0, v);
    for (int b = 0; b < 20; ++b)
        rig.block({0, 1, 2}, 440.0f);
    // The comparison begins in the history, so that a reader looking back before the block also
    // gets voice 0.
    for (int v : {1, 2})
        for (int n = -rig.output(0).history; n < kEngineBlockSize; ++n)
            ASSERT_EQ(rig.output(v).data[n], rig.output(0).data[n]) << "voice " << v;
    EXPECT_GT(measure::peak(
                  std::vector<float>(rig.output(0).data, rig.output(0).data + kEngineBlockSize)),
              0.1);
}

TEST(OscillatorBank, WithoutAnyOutputInUseTheReadHeadStays)
{
    // The bank is set up by hand here, so no output is in use until the test takes one. The
    // settings point into the tables, which are declared first and so outlive the bank.
    EngineTables tables;
    ASSERT_TRUE(tables.build());
    OscillatorSettings s{};
    s.ratioTable = tables.pitchRatios.data();
    OscillatorBank bank;
    ASSERT_EQ(bank.init(s, 44100, 1), 0);
    const int head = bank.readHead();
    bank.process();
    EXPECT_EQ(bank.readHead(), head);
    // Taking an output is what lets process advance; the same call before it left the read head
    // where it was.
    bank.takeOutput(kOscAudioOutput, 0);
    bank.process();
    EXPECT_NE(bank.readHead(), head);
}
