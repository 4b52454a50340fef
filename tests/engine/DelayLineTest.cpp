#include "DelayLine.h"
#include "simd/RunReads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr float kRate = 44100.0f;

// A quarter sample more, so that the conversion back to samples never falls short of a whole
// sample; whole-sample reads ignore the fraction.
float samplesToMs(double samples)
{
    return static_cast<float>((samples + 0.25) / 44.1);
}

// The reads of a run taken in groups, each beside those taken one by one where the processor
// allows them.
const simd::RunReads kGroupedReads[] = {simd::RunReads::Eight, simd::RunReads::Sixteen};

// Runs of this many samples on a 1 ms line (48 samples): a line taking a run at once beside
// one taking it sample by sample.
constexpr int kRunLength = 7;

struct RunCase
{
    double delay; // in samples
    bool runs;    // whether the run may go at once
};

bool allocatePair(DelayLine& single, DelayLine& runs, int32_t mode)
{
    for (DelayLine* line : {&single, &runs})
    {
        if (!line->allocate(kRate, 1.0f))
            return false;
        line->setMode(lineSetMode, DelayLineSettings{0, mode});
    }
    return true;
}
} // namespace

TEST(DelayLine, ReadsTheSampleWrittenThatManySamplesAgoAcrossTheRing)
{
    // A 1 ms line holds 48 samples; a ramp written through it wraps the ring many times.
    DelayLine line;
    ASSERT_TRUE(line.allocate(kRate, 1.0f));
    ASSERT_EQ(line.capacity(), 48);
    line.setMode(lineSetMode, DelayLineSettings{0, lineWhole});
    for (int k = 0; k < 500; ++k)
    {
        line.write(static_cast<float>(k));
        for (int d = 0; d <= 46 && d <= k; ++d)
        {
            ASSERT_EQ(line.read(samplesToMs(d)), static_cast<float>(k - d))
                << "write " << k << ", delay " << d;
        }
        // Longer delays, and negative ones, are held inside the line.
        if (k >= 46)
        {
            ASSERT_EQ(line.read(samplesToMs(200.0)), static_cast<float>(k - 46));
        }
        ASSERT_EQ(line.read(-3.0f), static_cast<float>(k));
    }
}

TEST(DelayLine, EachReadingModeHasItsGainAndDelay)
{
    // The impulse response read 10.25 samples back (10 and the quarter), summed (the gain at DC)
    // and weighted by time (its delay at DC): linear interpolation, the first-order allpass (whose
    // delay at DC is f / (2 - f) past the whole samples), the negated quadratic B-spline (centred
    // half a sample later) and whole samples.
    struct Row
    {
        int32_t mode;
        double gain;
        double delay;
    };
    const Row rows[] = {
        {lineLinear, 1.0, 10.25},
        {3, 1.0, 10.25},
        {0, 1.0, 10.25},
        {lineAllpass, 1.0, 10.0 + 0.25 / 1.75},
        {lineSplineNegated, -1.0, 10.75},
        {lineWhole, 1.0, 10.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode);
        DelayLine line;
        ASSERT_TRUE(line.allocate(kRate, 100.0f));
        line.setMode(lineSetMode, DelayLineSettings{0, row.mode});
        double sum = 0.0, weighted = 0.0;
        for (int n = 0; n < 2000; ++n)
        {
            line.write(n == 0 ? 1.0f : 0.0f);
            const double y = line.read(samplesToMs(10.0));
            sum += y;
            weighted += n * y;
        }
        EXPECT_NEAR(sum, row.gain, 1e-5);
        EXPECT_NEAR(weighted / sum, row.delay, 1e-3);
    }
}

TEST(DelayLine, ClearSilencesWhatWasWritten)
{
    DelayLine line;
    ASSERT_TRUE(line.allocate(kRate, 10.0f));
    for (int k = 0; k < 1000; ++k)
        line.write(1.0f);
    line.clear();
    for (float ms : {0.0f, 1.0f, 5.5f, 9.9f})
        EXPECT_EQ(line.read(ms), 0.0f);
}

TEST(DelayLine, ARunReadAndWrittenAtOnceMatchesSampleBySample)
{
    // Two lines take the same ramp, one sample by sample, the other in runs of 7 wherever a
    // run may be read ahead; the ring (48 samples) wraps inside many of the runs.
    // Whether a run may be read ahead: a delay of at least the run, after the first write.
    const RunCase rows[] = {{6.0, true},  {10.0, true}, {30.0, true},
                            {46.0, true}, {5.0, false}, {0.0, false}};
    for (const RunCase& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "delay " << row.delay);
        DelayLine single, runs;
        ASSERT_TRUE(allocatePair(single, runs, lineWhole));
        const float ms = samplesToMs(row.delay);
        float got[kRunLength];
        // A fresh line has not written the sample before its write position yet.
        EXPECT_FALSE(runs.readWholeRun(ms, got, kRunLength));
        float next = 1.0f;
        for (int r = 0; r < 40; ++r)
        {
            float in[kRunLength];
            float want[kRunLength];
            for (int n = 0; n < kRunLength; ++n)
            {
                want[n] = single.read(ms);
                in[n] = next++;
                single.write(in[n]);
            }
            const bool ahead = runs.readWholeRun(ms, got, kRunLength);
            if (r > 0)
            {
                ASSERT_EQ(ahead, row.runs) << "run " << r;
            }
            if (ahead)
            {
                for (int n = 0; n < kRunLength; ++n)
                    ASSERT_EQ(got[n], want[n]) << "run " << r << ", sample " << n;
                runs.writeRun(in, kRunLength);
            }
            else
            {
                for (int n = 0; n < kRunLength; ++n)
                {
                    ASSERT_EQ(runs.read(ms), want[n]) << "run " << r << ", sample " << n;
                    runs.write(in[n]);
                }
            }
        }
    }
}

TEST(DelayLine, SplineReadsAfterTheirRunIsWrittenMatchThoseBetweenTheWrites)
{
    // In runs of 7 on a 48-sample line: a run written first and then read back, `later` writes
    // after each read would have come, answers what reading between the writes answers, as long
    // as the reads stay clear of the run's writes; a fractional delay takes all three points.
    // Whether the line is clear of a run: the whole delay + 2 + 6 below 48.
    const RunCase rows[] = {{0.0, true},  {3.5, true},   {20.25, true},
                            {39.5, true}, {40.0, false}, {46.0, false}};
    for (const RunCase& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "delay " << row.delay);
        DelayLine single, runs;
        ASSERT_TRUE(allocatePair(single, runs, lineSplineNegated));
        const float ms = samplesToMs(row.delay);
        ASSERT_EQ(runs.clearOfRun(ms, kRunLength), row.runs);
        if (!row.runs)
            continue;
        float next = 1.0f;
        for (int r = 0; r < 40; ++r)
        {
            float in[kRunLength];
            float want[kRunLength];
            for (int n = 0; n < kRunLength; ++n)
            {
                in[n] = next * next;
                next += 1.0f;
                single.write(in[n]);
                want[n] = single.read(ms);
            }
            runs.writeRun(in, kRunLength);
            for (int n = 0; n < kRunLength; ++n)
                ASSERT_EQ(runs.readSplineNegatedBefore(ms, kRunLength - 1 - n), want[n])
                    << "run " << r << ", sample " << n;
        }
    }
}

TEST(DelayLine, SplineReadsOfARunTakenInGroupsMatchThoseOneByOne)
{
    // Each run's reads at delays that change from sample to sample: fractions, whole samples,
    // 0, -0, below 0 and not a number (which read as 0), up to the longest still clear of the
    // run; runs shorter than eight, whole eights and a remainder.
    if (!simd::hasAvx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    constexpr float kLineMs = 4.0f; // 192 samples
    const float quietNaN = std::numeric_limits<float>::quiet_NaN();
    for (const int count : {1, 5, 8, 13, 64})
    {
        SCOPED_TRACE(testing::Message() << "runs of " << count);
        DelayLine line;
        ASSERT_TRUE(line.allocate(kRate, kLineMs));
        const double longest = line.capacity() - 2 - count - 0.5; // samples, clear of the run
        float next = 0.37f;
        for (int r = 0; r < 12; ++r)
        {
            std::vector<float> in(static_cast<std::size_t>(count));
            std::vector<float> delays(in.size());
            for (int n = 0; n < count; ++n)
            {
                next = next * 3.7f - std::floor(next * 3.7f); // in [0, 1)
                in[static_cast<std::size_t>(n)] = next - 0.5f;
                const float pick[] = {samplesToMs(next * longest),
                                      samplesToMs(longest),
                                      samplesToMs(n % 3),
                                      0.0f,
                                      -0.0f,
                                      -1.5f,
                                      quietNaN};
                delays[static_cast<std::size_t>(n)] = pick[(n * 5 + r) % 7];
            }
            line.writeRun(in.data(), count);
            ASSERT_TRUE(line.clearOfRun(samplesToMs(longest), count));
            std::vector<float> plain(in.size()), grouped(in.size());
            line.readSplineNegatedRun(delays.data(), plain.data(), count, simd::RunReads::OneByOne);
            for (const simd::RunReads reads : kGroupedReads)
            {
                if (!simd::allows(reads))
                    continue;
                line.readSplineNegatedRun(delays.data(), grouped.data(), count, reads);
                for (int n = 0; n < count; ++n)
                {
                    const auto i = static_cast<std::size_t>(n);
                    ASSERT_EQ(std::memcmp(&plain[i], &grouped[i], sizeof(float)), 0)
                        << simd::nameOf(reads) << ", run " << r << ", sample " << n << ": "
                        << plain[i] << " against " << grouped[i];
                }
            }
        }
    }
}

TEST(DelayLine, SplineReadsOfSlowSweepsTakenInGroupsMatchThoseOneByOne)
{
    // Delays that move slowly, as a chorus's do, keep a group's reads close together in the
    // ring; a fast sweep spreads them. Each run starts at another delay, so that over the runs
    // the reads meet both ends of the ring.
    if (!simd::hasAvx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    constexpr float kLineMs = 4.0f;
    for (const double slope : {0.0, 0.3, -0.7, -1.0, 1.9, 4.0}) // samples of delay a sample
        for (const int count : {5, 44, 64})
        {
            SCOPED_TRACE(testing::Message() << slope << " samples a sample, runs of " << count);
            DelayLine line;
            ASSERT_TRUE(line.allocate(kRate, kLineMs));
            const double longest = line.capacity() - 2 - count - 0.5;
            for (int r = 0; r < 3 * line.capacity(); ++r)
            {
                std::vector<float> in(static_cast<std::size_t>(count));
                std::vector<float> delays(in.size());
                const double start = std::fmod(r * 37.3, longest);
                for (int n = 0; n < count; ++n)
                {
                    in[static_cast<std::size_t>(n)] = std::sin(0.1 * (r * count + n));
                    const double d = std::clamp(start + slope * n, 0.0, longest);
                    delays[static_cast<std::size_t>(n)] = samplesToMs(d);
                }
                line.writeRun(in.data(), count);
                std::vector<float> plain(in.size()), grouped(in.size());
                line.readSplineNegatedRun(delays.data(), plain.data(), count,
                                          simd::RunReads::OneByOne);
                for (const simd::RunReads reads : kGroupedReads)
                {
                    if (!simd::allows(reads))
                        continue;
                    line.readSplineNegatedRun(delays.data(), grouped.data(), count, reads);
                    ASSERT_EQ(
                        std::memcmp(plain.data(), grouped.data(), plain.size() * sizeof(float)), 0)
                        << simd::nameOf(reads) << ", run " << r;
                }
            }
        }
}
