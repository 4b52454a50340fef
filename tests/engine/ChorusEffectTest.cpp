#include "ChorusEffect.h"
#include "simd/InstructionSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = 44100.0;
constexpr double kSamplesPerMs = kRate / 1000.0;
// What the engine sends besides the panel's values: delay scale 20 ms, offset oscillator 0.02 Hz
// and offset scale 0.25, which swing each side's offset over 3.125 ms +/- 3.125 ms.
constexpr double kDelayScaleMs = 20.0;
constexpr double kOffsetMs = 3.125;
constexpr double kOffsetHz = 0.02;
constexpr float kEcho = 1e-4f; // smaller samples belong to no echo

struct Stereo
{
    std::vector<float> left, right;
};

void setUp(ChorusEffect& chorus, int type, float speedHz, float depth, float mix)
{
    ChorusSettings s{};
    s.sampleRate = static_cast<float>(kRate);
    s.block = kEngineBlockSize;
    ASSERT_EQ(chorus.init(s), 0);
    s.type = type;
    s.speedHz = speedHz;
    s.depth = depth;
    s.offsetHz = static_cast<float>(kOffsetHz);
    s.offsetScale = 0.25f;
    s.delayScaleMs = static_cast<float>(kDelayScaleMs);
    s.wetMix = mix;
    chorus.set(s, chorusSetAll);
}

void run(ChorusEffect& chorus, Stereo& io)
{
    for (std::size_t n = 0; n + kEngineBlockSize <= io.left.size(); n += kEngineBlockSize)
        chorus.process(io.left.data() + n, io.right.data() + n);
}

// Whole engine blocks of silence.
Stereo silence(double seconds)
{
    const auto samples =
        static_cast<std::size_t>(seconds * kRate) / kEngineBlockSize * kEngineBlockSize;
    return {std::vector<float>(samples), std::vector<float>(samples)};
}

// Impulses of the given heights every `period` samples, on each side.
Stereo impulses(double seconds, std::size_t period, float left, float right)
{
    Stereo s = silence(seconds);
    for (std::size_t n = 0; n < s.left.size(); n += period)
    {
        s.left[n] = left;
        s.right[n] = right;
    }
    return s;
}

struct Echo
{
    double lag; // samples after the impulse, at the echo's centre
    double sum;
};

// The echoes of the impulse at t0: the runs of samples above kEcho in (t0, t0 + period), each
// with its centroid and its sum.
std::vector<Echo> echoesOf(const std::vector<float>& y, std::size_t t0, std::size_t period)
{
    std::vector<Echo> echoes;
    double weighted = 0.0, sum = 0.0;
    const std::size_t end = std::min(y.size(), t0 + period);
    for (std::size_t n = t0 + 1; n <= end; ++n)
    {
        if (n < end && std::fabs(y[n]) > kEcho)
        {
            weighted += static_cast<double>(n - t0) * y[n];
            sum += y[n];
        }
        else if (sum != 0.0)
        {
            echoes.push_back({weighted / sum, sum});
            weighted = sum = 0.0;
        }
    }
    return echoes;
}

// Where one tap puts the echo of an impulse at t0, in samples: the tap at sample n reads
// (20 ms * 4^(depth * sin(2 pi hz n / R)) + the side's offset) back, and the spline reading centres
// half a sample later; the echo lies where that reaches back to t0.
double modelLag(double t0, double hz, double depth, double side)
{
    const auto back = [&](double n)
    {
        const double m = std::pow(4.0, depth * std::sin(2.0 * kPi * hz * n / kRate));
        const double offset =
            kOffsetMs * (1.0 + side * std::sin(2.0 * kPi * kOffsetHz * n / kRate));
        return (kDelayScaleMs * m + offset) * kSamplesPerMs + 0.5;
    };
    double lag = back(t0);
    for (int i = 0; i < 30; ++i)
        lag = back(t0 + lag);
    return lag;
}
} // namespace

TEST(ChorusEffect, EveryTypeSweepsItsTapsAtItsDepthAndRates)
{
    // A tap's delay is 20 ms times 4^(depth * sine) plus the side's offset; oscillator B runs at
    // 0.707106 of the speed and C at half of B. Impulses 100 ms apart show where each tap reads.
    struct Row
    {
        int type;
        float speedHz;
        float depth;
        double heardDepth;
        int taps;
    };
    const Row rows[] = {
        {0, 0.5f, 0.5f, 0.5, 1}, {0, 1.0f, 0.3f, 0.3, 1}, {0, 0.5f, 1.5f, 1.0, 1},
        {0, 0.5f, 0.0f, 0.0, 1}, {1, 0.5f, 1.0f, 1.0, 2}, {2, 0.5f, 0.8f, 0.8, 3},
        {7, 0.5f, 0.8f, 0.8, 3},
    };
    constexpr std::size_t kPeriod = 4410;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << "type " << row.type << ", " << row.speedHz << " Hz, depth " << row.depth);
        ChorusEffect chorus;
        setUp(chorus, row.type, row.speedHz, row.depth, 1.0f);
        Stereo io = impulses(3.0, kPeriod, 1.0f, 1.0f);
        run(chorus, io);
        const double rates[3] = {row.speedHz, row.speedHz * 0.707106, row.speedHz * 0.353553};
        for (int side = 0; side < 2; ++side)
        {
            const std::vector<float>& y = side == 0 ? io.left : io.right;
            double lowest = 1e9, highest = 0.0;
            int checked = 0;
            // From the third impulse on: the delay scale and depth have settled by then.
            for (std::size_t t0 = 2 * kPeriod; t0 + kPeriod <= y.size(); t0 += kPeriod)
            {
                std::vector<double> expected;
                for (int k = 0; k < row.taps; ++k)
                    expected.push_back(modelLag(static_cast<double>(t0), rates[k], row.heardDepth,
                                                side == 0 ? 1.0 : -1.0));
                std::sort(expected.begin(), expected.end());
                bool apart = true;
                for (std::size_t k = 1; k < expected.size(); ++k)
                    apart = apart && expected[k] - expected[k - 1] > 8.0;
                if (!apart)
                    continue; // taps that overlap make one echo
                ++checked;
                const std::vector<Echo> echoes = echoesOf(y, t0, kPeriod);
                ASSERT_EQ(echoes.size(), expected.size()) << "impulse at " << t0;
                for (std::size_t k = 0; k < echoes.size(); ++k)
                {
                    EXPECT_NEAR(echoes[k].lag, expected[k], 1.0) << "impulse at " << t0;
                    lowest = std::min(lowest, echoes[k].lag);
                    highest = std::max(highest, echoes[k].lag);
                }
            }
            EXPECT_GE(checked, 20);
            // The sweep reaches 4^-depth ... 4^depth of the delay scale (within the offset's 0
            // ... 6.25 ms).
            const double factor = std::pow(4.0, row.heardDepth);
            EXPECT_GE(lowest / kSamplesPerMs, kDelayScaleMs / factor - 0.5);
            EXPECT_LE(highest / kSamplesPerMs, kDelayScaleMs * factor + 2.0 * kOffsetMs + 0.5);
        }
    }
}

TEST(ChorusEffect, DryAndWetMixByTheMixWithTheTapInverted)
{
    // Type 0 at depth 0: the single tap reads 20 ms plus the offset back.
    constexpr std::size_t kPeriod = 4410;
    for (float mix : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(testing::Message() << "mix " << mix);
        ChorusEffect chorus;
        setUp(chorus, 0, 0.5f, 0.0f, mix);
        Stereo io = impulses(1.0, kPeriod, 1.0f, 1.0f);
        run(chorus, io);
        for (std::size_t t0 = kPeriod; t0 + kPeriod <= io.left.size(); t0 += kPeriod)
        {
            EXPECT_NEAR(io.left[t0], 1.0f - mix, 1e-5f) << "impulse at " << t0;
            const std::vector<Echo> echoes = echoesOf(io.left, t0, kPeriod);
            if (mix == 0.0f)
            {
                EXPECT_TRUE(echoes.empty()) << "impulse at " << t0;
                continue;
            }
            ASSERT_EQ(echoes.size(), 1u) << "impulse at " << t0;
            // The drifting offset stretches the echo by a few parts in 10000.
            EXPECT_NEAR(echoes[0].sum, -mix, 1e-3 * mix) << "impulse at " << t0;
        }
    }
}

TEST(ChorusEffect, MixZeroPassesEachSideUnchanged)
{
    ChorusEffect chorus;
    setUp(chorus, 2, 3.0f, 1.0f, 0.0f);
    Stereo io = silence(0.5);
    for (std::size_t n = 0; n < io.left.size(); ++n)
    {
        io.left[n] = static_cast<float>(0.7 * std::sin(0.031 * n) + 0.2 * std::sin(0.7 * n));
        io.right[n] = static_cast<float>(0.5 * std::sin(0.013 * n + 1.0));
    }
    const Stereo input = io;
    run(chorus, io);
    // After the 4 ms smoothing, to the precision that the smoothed dry level reaches 1 in floats.
    for (std::size_t n = 2205; n < io.left.size(); ++n)
    {
        ASSERT_NEAR(io.left[n], input.left[n], 1e-5f) << "sample " << n;
        ASSERT_NEAR(io.right[n], input.right[n], 1e-5f) << "sample " << n;
    }
}

TEST(ChorusEffect, BothSidesHearTheMonoSumAndDifferOnlyByTheirOffsets)
{
    // An impulse on one side only, then on the other: the wet sound is the same. Over a quarter
    // of the offset oscillator's 50 s period the two sides' delays drift 6.25 ms apart.
    constexpr std::size_t kPeriod = 22050;
    Stereo onLeft = impulses(13.0, kPeriod, 1.0f, 0.0f);
    Stereo onRight = impulses(13.0, kPeriod, 0.0f, 1.0f);
    for (Stereo* io : {&onLeft, &onRight})
    {
        ChorusEffect chorus;
        setUp(chorus, 0, 0.5f, 0.0f, 1.0f);
        run(chorus, *io);
    }
    // Once the dry level has decayed to 0 the outputs are the same to the bit.
    for (std::size_t n = 44100; n < onLeft.left.size(); ++n)
    {
        ASSERT_EQ(onLeft.left[n], onRight.left[n]) << "sample " << n;
        ASSERT_EQ(onLeft.right[n], onRight.right[n]) << "sample " << n;
    }
    double widest = 0.0;
    for (std::size_t t0 = kPeriod; t0 + kPeriod <= onLeft.left.size(); t0 += kPeriod)
    {
        const std::vector<Echo> left = echoesOf(onLeft.left, t0, kPeriod);
        const std::vector<Echo> right = echoesOf(onLeft.right, t0, kPeriod);
        ASSERT_EQ(left.size(), 1u);
        ASSERT_EQ(right.size(), 1u);
        EXPECT_NEAR(left[0].sum, -0.5, 1e-3); // the mono sum is half the impulse
        EXPECT_NEAR(right[0].sum, -0.5, 1e-3);
        const double t = static_cast<double>(t0);
        EXPECT_NEAR(left[0].lag, modelLag(t, 0.5, 0.0, 1.0), 1.0) << "impulse at " << t0;
        EXPECT_NEAR(right[0].lag, modelLag(t, 0.5, 0.0, -1.0), 1.0) << "impulse at " << t0;
        widest = std::max(widest, left[0].lag - right[0].lag);
    }
    EXPECT_GT(widest / kSamplesPerMs, 6.0);
}

// Silence long enough to empty both lines lets the chorus skip them; a twin fed inputs of +-1e-30
// (whose mono sum is exactly 0) never skips. With a change of settings gliding through the
// silence, the sound after it must come out of both the same, sample for sample.
TEST(ChorusEffect, SoundAfterALongSilenceIsUnchangedBySkippingTheEmptyLines)
{
    ChorusEffect skipping, reference;
    setUp(skipping, 2, 0.7f, 0.8f, 0.5f);
    setUp(reference, 2, 0.7f, 0.8f, 0.5f);
    const std::size_t sound = silence(0.5).left.size();
    const std::size_t quiet = silence(2.0).left.size();
    Stereo a = impulses(0.5 + 2.0 + 0.5, 441, 0.5f, -0.25f);
    std::fill(a.left.begin() + sound, a.left.begin() + sound + quiet, 0.0f);
    std::fill(a.right.begin() + sound, a.right.begin() + sound + quiet, 0.0f);
    Stereo b = a;
    std::fill(b.left.begin() + sound, b.left.begin() + sound + quiet, 1e-30f);
    std::fill(b.right.begin() + sound, b.right.begin() + sound + quiet, -1e-30f);

    ChorusSettings changed{};
    changed.type = 2;
    changed.speedHz = 2.5f;
    changed.depth = 0.3f;
    changed.offsetHz = static_cast<float>(kOffsetHz);
    changed.offsetScale = 0.25f;
    changed.delayScaleMs = 12.0f;
    changed.wetMix = 0.8f;
    const std::size_t change = sound + quiet / 2;
    for (std::size_t n = 0; n + kEngineBlockSize <= a.left.size(); n += kEngineBlockSize)
    {
        if (n == change / kEngineBlockSize * kEngineBlockSize)
        {
            skipping.set(changed, chorusSetAll);
            reference.set(changed, chorusSetAll);
        }
        skipping.process(a.left.data() + n, a.right.data() + n);
        reference.process(b.left.data() + n, b.right.data() + n);
    }
    for (std::size_t n = sound + quiet; n < a.left.size(); ++n)
    {
        ASSERT_EQ(a.left[n], b.left[n]) << n;
        ASSERT_EQ(a.right[n], b.right[n]) << n;
    }
    EXPECT_GT(*std::max_element(a.left.begin() + sound + quiet, a.left.end()), 0.1f);
    EXPECT_EQ(a.left[sound + quiet - 1], 0.0f);
}

TEST(ChorusEffect, ReadsInGroupsGiveTheSoundOfReadsOneByOne)
{
    // Each type, at blocks shorter than a run, of several runs and with a remainder; a change
    // of mix and depth halfway (the smoothing, then rest again); and a delay scale that reaches
    // past the line, whose reads must come between the writes.
    if (!simd::hasAvx2())
        GTEST_SKIP() << "no AVX2 on this processor";
    struct Case
    {
        int type;
        int block;
        float delayScaleMs;
    };
    const Case cases[] = {{0, 44, 20.0f},  {1, 44, 20.0f}, {2, 44, 20.0f},  {1, 13, 20.0f},
                          {2, 150, 20.0f}, {0, 8, 20.0f},  {1, 44, 300.0f}, {2, 150, 300.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", blocks of " << c.block
                                        << ", delay scale " << c.delayScaleMs << " ms");
        ChorusEffect plain, fast;
        ChorusSettings s{};
        s.sampleRate = static_cast<float>(kRate);
        s.block = c.block;
        s.type = c.type;
        s.speedHz = 2.5f;
        s.depth = 1.0f;
        s.offsetHz = static_cast<float>(kOffsetHz);
        s.offsetScale = 0.25f;
        s.delayScaleMs = c.delayScaleMs;
        s.wetMix = 0.5f;
        for (ChorusEffect* chorus : {&plain, &fast})
        {
            ASSERT_EQ(chorus->init(s), 0);
            chorus->set(s, chorusSetAll);
        }
        plain.setPlainReads(true);
        const int blocks = static_cast<int>(1.4 * kRate) / c.block;
        std::vector<float> left(static_cast<std::size_t>(c.block)), right(left.size());
        for (int b = 0; b < blocks; ++b)
        {
            if (b == blocks / 2)
            {
                s.wetMix = 0.3f;
                s.depth = 0.6f;
                for (ChorusEffect* chorus : {&plain, &fast})
                    chorus->set(s, chorusSetAll);
            }
            for (std::size_t n = 0; n < left.size(); ++n)
            {
                const double t = (static_cast<double>(b) * c.block + n) / kRate;
                left[n] = static_cast<float>(0.5 * std::sin(2.0 * kPi * 440.0 * t));
                right[n] = static_cast<float>(0.3 * std::sin(2.0 * kPi * 1234.0 * t));
            }
            std::vector<float> fastLeft = left, fastRight = right;
            plain.process(left.data(), right.data());
            fast.process(fastLeft.data(), fastRight.data());
            ASSERT_EQ(std::memcmp(left.data(), fastLeft.data(), left.size() * sizeof(float)), 0)
                << "block " << b;
            ASSERT_EQ(std::memcmp(right.data(), fastRight.data(), right.size() * sizeof(float)), 0)
                << "block " << b;
        }
    }
}
