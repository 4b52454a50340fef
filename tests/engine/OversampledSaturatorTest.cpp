#include "OversampledSaturator.h"

#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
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
    const Row rows[] = {{0.0f, 0.0f}, {0.1f, 0.1010f}, {1.0f, 0.794f}, {-1.0f, -0.794f},
                        {20.0f, 1.4804f}, {-20.0f, -1.4804f}};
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
    const Row rows[] = {{100.0, 1.01324}, {1000.0, 0.99496}, {10000.0, 0.99833},
                        {18000.0, 0.88014}, {20000.0, 0.05562}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.hz << " Hz");
        OversampledSaturator s;
        ASSERT_EQ(s.init(44100), 0);
        const double amplitude = 0.001;
        const std::vector<float> y = saturate(s, 44100, [&](int n) {
            return static_cast<float>(amplitude * std::sin(2.0 * kPi * row.hz * n / 44100.0));
        });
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
    saturate(s, 440, [](int n) { return static_cast<float>(n % 7) - 3.0f; }, 0);
    const std::vector<float> other = saturate(s, 440, [](int) { return 0.0f; }, 1);
    EXPECT_EQ(measure::peak(other), 0.0);
    s.resetVoice(0);
    const std::vector<float> after = saturate(s, 440, [](int) { return 0.0f; }, 0);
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
