#include "OversampledSaturator.h"

#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Runs `samples` samples of x(n) through a voice in blocks of `block` samples.
template <typename Signal>
std::vector<float> saturate(OversampledSaturator& s, int samples, Signal x, int voice = 0,
                            int block = kEngineBlockSize)
{
    std::vector<float> out(static_cast<std::size_t>(samples));
    for (int n = 0; n < samples; ++n)
        out[static_cast<std::size_t>(n)] = x(n);
    for (int n = 0; n < samples; n += block)
        s.process(out.data() + n, std::min(block, samples - n), voice);
    return out;
}

// A sine swept from the straight part of the curve far into its ends.
float sweep(int n)
{
    return static_cast<float>((0.01 + 0.003 * n) * std::sin(0.07 * n));
}
} // namespace

TEST(OversampledSaturator, SteadyInputsSettleWhereTheCurveAndFilterPutThem)
{
    struct Row
    {
        float input;
        float output;
    };
    const Row rows[] = {{0.0f, 0.0f},     {0.1f, 0.1010f},  {1.0f, 0.794f},
                        {-1.0f, -0.794f}, {20.0f, 1.4804f}, {-20.0f, -1.4804f}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "input " << row.input);
        OversampledSaturator s;
        ASSERT_EQ(s.init(44100), 0);
        const std::vector<float> y = saturate(s, 440, [&](int) { return row.input; });
        EXPECT_NEAR(y.back(), row.output, 5e-4);
    }
}

TEST(OversampledSaturator, SmallSignalsPassTheFilterResponseWithItsLatency)
{
    // The filter's linear response through both passes, computed from its coefficients.
    struct Row
    {
        double hz;
        double gain;
    };
    const Row rows[] = {{100.0, 1.01324},
                        {1000.0, 0.99496},
                        {10000.0, 0.99833},
                        {18000.0, 0.88014},
                        {20000.0, 0.05562}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.hz << " Hz");
        OversampledSaturator s;
        ASSERT_EQ(s.init(44100), 0);
        const double amplitude = 0.001;
        const std::vector<float> y = saturate(
            s, 44100,
            [&](int n)
            { return static_cast<float>(amplitude * std::sin(2.0 * kPi * row.hz * n / 44100.0)); });
        const std::vector<float> tail(y.begin() + 4410, y.end());
        EXPECT_NEAR(measure::toneAmplitude(tail, row.hz, 44100.0) / amplitude, row.gain,
                    row.gain * 0.003 + 2e-4);
    }

    // An impulse comes out 32.5 samples late: its two largest samples are 32 and 33.
    OversampledSaturator s;
    ASSERT_EQ(s.init(44100), 0);
    const std::vector<float> y = saturate(s, 132, [](int n) { return n == 0 ? 0.001f : 0.0f; });
    EXPECT_NEAR(y[32], y[33], 1e-9);
    for (int n = 0; n < 132; ++n)
    {
        if (n != 32 && n != 33)
        {
            EXPECT_LT(std::fabs(y[static_cast<std::size_t>(n)]), y[32]) << "sample " << n;
        }
    }
}

TEST(OversampledSaturator, VoicesAreIndependentAndAResetForgetsThePast)
{
    OversampledSaturator s;
    ASSERT_EQ(s.init(44100), 0);
    saturate(
        s, 440, [](int n) { return static_cast<float>(n % 7) - 3.0f; }, 0);
    const std::vector<float> other = saturate(
        s, 440, [](int) { return 0.0f; }, 1);
    EXPECT_EQ(measure::peak(other), 0.0);
    s.resetVoice(0);
    const std::vector<float> after = saturate(
        s, 440, [](int) { return 0.0f; }, 0);
    EXPECT_EQ(measure::peak(after), 0.0);
}

TEST(OversampledSaturator, TheCurveIsSharedAndOutlivesEveryInstance)
{
    const float* curve = nullptr;
    {
        OversampledSaturator a;
        OversampledSaturator b;
        ASSERT_EQ(a.init(44100), 0);
        ASSERT_EQ(b.init(48000), 0);
        curve = OversampledSaturator::curve();
    }
    // No instance is left, yet the table is the same and whole.
    EXPECT_EQ(OversampledSaturator::curve(), curve);
    EXPECT_NEAR(curve[16383], std::atan(8191.0 * 20.0 / 16384.0), 1e-6);
    EXPECT_EQ(curve[8192], 0.0f);
}

TEST(OversampledSaturator, AnyBlockingGivesTheSameSignal)
{
    OversampledSaturator whole;
    ASSERT_EQ(whole.init(44100), 0);
    const std::vector<float> reference = saturate(whole, 5000, sweep, 0, 5000);
    for (int block : {1, 7, 44, 48, 49, 100, 512})
    {
        SCOPED_TRACE(testing::Message() << "block " << block);
        OversampledSaturator s;
        ASSERT_EQ(s.init(44100), 0);
        EXPECT_EQ(saturate(s, 5000, sweep, 3, block), reference);
    }
}

TEST(OversampledSaturator, AnInfiniteOrUndefinedSampleStaysInsideTheTableAndPasses)
{
    for (float bad : {INFINITY, -INFINITY, NAN})
    {
        SCOPED_TRACE(testing::Message() << "sample " << bad);
        OversampledSaturator s;
        ASSERT_EQ(s.init(44100), 0);
        const std::vector<float> y = saturate(s, 440, [&](int n) { return n == 5 ? bad : 0.0f; });
        // Once the sample has left both filters' histories, silence comes out as silence.
        const std::vector<float> after(y.begin() + 200, y.end());
        EXPECT_TRUE(measure::allFinite(after));
        EXPECT_EQ(measure::peak(after), 0.0);
    }
}

TEST(OversampledSaturator, VoicesInLanesComeOutAsEachVoiceAlone)
{
    // Voices in two groups of eight lanes, some lanes without a voice, in blocks of varied
    // length. Between blocks the voices move to other lanes, leave and come back, as a caller's
    // playing voices do; every third block goes through the single-voice entry instead. Each
    // voice must come out as the plain kernel makes it alone, sample by sample, to the last bit,
    // with its history kept wherever it went. The signals reach both ends of the curve, and one
    // carries an infinite sample. Both widths of the lanes' kernel run it (where the processor
    // lacks the wide one, both runs take four lanes).
    for (bool eightLanes : {true, false})
    {
        SCOPED_TRACE(testing::Message() << (eightLanes ? "eight lanes" : "four lanes"));
        constexpr int kWidth = OversampledSaturator::kLaneWidth;
        constexpr int kLanes = 2 * kWidth;
        using Lanes = std::array<int, kLanes>;
        const Lanes first = {3, 0, -1, 7, 12, 5, 31, -1, 9, 10, 11, -1, 14, 15, 16, 17};
        const Lanes moved = {3, 7, 12, 5, 31, 9, 10, 11, 14, 15, 16, 17, -1, -1, -1, -1};
        const Lanes back = {0, 3, 7, 12, 5, 31, 9, 10, 11, 14, 15, 16, 17, 2, -1, 1};
        struct Block
        {
            int length;
            const Lanes* voices;
            int groups;
        };
        const Block blocks[] = {{44, &first, 2}, {44, &first, 2}, {7, &moved, 2},  {44, &moved, 1},
                                {100, &back, 2}, {1, &back, 2},   {44, &first, 2}, {30, &moved, 2},
                                {44, &back, 2},  {88, &first, 2}, {44, &first, 2}, {13, &back, 2}};
        const auto signal = [](int voice, int n)
        {
            if (voice == 12 && n == 300)
                return INFINITY;
            return static_cast<float>((0.2 + 0.4 * (voice + 1)) *
                                      std::sin(0.011 * (voice % 9 + 1) * n + voice));
        };
        const auto sameBits = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
        OversampledSaturator lanes;
        ASSERT_EQ(lanes.init(44100), 0);
        lanes.setEightLaneKernel(eightLanes);
        OversampledSaturator alone; // each voice by itself, in the plain kernel
        ASSERT_EQ(alone.init(44100), 0);
        alone.setPlainKernel(true);
        int start = 0;
        int turn = 0;
        for (const Block& b : blocks)
        {
            SCOPED_TRACE(testing::Message() << "block of " << b.length << " from " << start);
            const float scale = turn % 2 == 0 ? 4.0f : 1.0f;
            const bool inLanes = turn % 3 != 2;
            const int used = b.groups * kWidth;
            const auto laneSignal = [&](int l, int n)
            {
                const int v = (*b.voices)[static_cast<std::size_t>(l)];
                return signal(v < 0 ? 40 + l : v, start + n);
            };
            std::vector<float> block(static_cast<std::size_t>(used * b.length));
            for (int l = 0; l < used; ++l)
                for (int n = 0; n < b.length; ++n)
                    block[static_cast<std::size_t>((l / kWidth) * b.length * kWidth + n * kWidth +
                                                   l % kWidth)] = laneSignal(l, n);
            if (inLanes)
                lanes.processLanes(block.data(), b.length, b.groups, b.voices->data(), scale);
            for (int l = 0; l < used; ++l)
            {
                SCOPED_TRACE(testing::Message() << "lane " << l);
                const int v = (*b.voices)[static_cast<std::size_t>(l)];
                if (!inLanes && v < 0)
                    continue;
                std::vector<float> want(static_cast<std::size_t>(b.length));
                for (int n = 0; n < b.length; ++n)
                    want[static_cast<std::size_t>(n)] = laneSignal(l, n);
                std::vector<float> got = want;
                // A lane without a voice runs from silence, as a fresh instance does.
                OversampledSaturator fresh;
                ASSERT_EQ(fresh.init(44100), 0);
                fresh.setPlainKernel(true);
                (v < 0 ? fresh : alone).process(want.data(), b.length, std::max(v, 0), scale);
                if (inLanes)
                {
                    for (int n = 0; n < b.length; ++n)
                        got[static_cast<std::size_t>(n)] = block[static_cast<std::size_t>(
                            (l / kWidth) * b.length * kWidth + n * kWidth + l % kWidth)];
                }
                else
                {
                    lanes.process(got.data(), b.length, v, scale);
                }
                for (int n = 0; n < b.length; ++n)
                    ASSERT_TRUE(sameBits(got[static_cast<std::size_t>(n)],
                                         want[static_cast<std::size_t>(n)]))
                        << "sample " << n;
            }
            start += b.length;
            ++turn;
        }

        // A reset reaches a voice's history while the voice keeps its lane: it then runs from
        // silence.
        const Lanes& voices = first;
        std::vector<float> loud(static_cast<std::size_t>(kWidth * 44), 3.0f);
        lanes.processLanes(loud.data(), 44, 1, voices.data(), 1.0f);
        lanes.resetVoice(voices[0]);
        std::vector<float> silence(static_cast<std::size_t>(kWidth * 44), 0.0f);
        lanes.processLanes(silence.data(), 44, 1, voices.data(), 1.0f);
        for (int n = 0; n < 44; ++n)
        {
            EXPECT_EQ(silence[static_cast<std::size_t>(n * kWidth)], 0.0f) << "sample " << n;
            EXPECT_NE(silence[static_cast<std::size_t>(n * kWidth + 1)], 0.0f) << "sample " << n;
        }
    }
}
