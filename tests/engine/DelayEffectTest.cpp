#include "DelayEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr int kSettle = 2200; // samples: 50 blocks, past any crossfade toward the first settings

struct Stereo
{
    std::vector<float> left, right;
};

struct DelayRig
{
    DelayEffect delay;

    explicit DelayRig(float rate = 44100.0f)
    {
        EXPECT_EQ(delay.init(44100, kEngineBlockSize), 0);
        if (rate != 44100.0f)
            delay.setSampleRate(rate);
    }

    void sides(const DelaySettings& left, const DelaySettings& right)
    {
        delay.set(left, delaySetLeft);
        delay.set(right, delaySetRight);
        delay.set(left, delaySetMix);
    }

    // Runs whole blocks in place.
    void run(Stereo& io)
    {
        for (std::size_t n = 0; n + kEngineBlockSize <= io.left.size(); n += kEngineBlockSize)
            delay.process(io.left.data() + n, io.right.data() + n);
    }
};

DelaySettings timed(float ms, float feedback = 0.0f, float mix = 1.0f)
{
    return DelaySettings{ms, 1.0f, feedback, 0, 120.0f, mix};
}

// Silence of whole blocks, with an impulse on both sides at kSettle.
Stereo impulseAfterSettling(std::size_t echoSamples)
{
    const std::size_t n = (kSettle + echoSamples + 200) / kEngineBlockSize * kEngineBlockSize;
    Stereo s{std::vector<float>(n), std::vector<float>(n)};
    s.left[kSettle] = s.right[kSettle] = 1.0f;
    return s;
}

std::size_t loudest(const std::vector<float>& y)
{
    std::size_t at = 0;
    for (std::size_t n = 0; n < y.size(); ++n)
        if (std::fabs(y[n]) > std::fabs(y[at]))
            at = n;
    return at;
}
} // namespace

TEST(DelayEffect, EchoesComeAtTheSetOrTempoSyncedTime)
{
    struct Row
    {
        const char* name;
        float rate;
        DelaySettings settings; // time, note value, feedback, sync, tempo, mix
        double expectedSamples;
    };
    const auto ms = [](double t) { return t * 44.1; };
    const Row rows[] = {
        {"1 ms", 44100.0f, timed(1.0f), ms(1.0)},
        {"250 ms", 44100.0f, timed(250.0f), ms(250.0)},
        {"1234.5 ms", 44100.0f, timed(1234.5f), ms(1234.5)},
        {"5000 ms", 44100.0f, timed(5000.0f), ms(5000.0)},
        {"7000 ms is held at 5000", 44100.0f, timed(7000.0f), ms(5000.0)},
        {"a negative time is 0", 44100.0f, timed(-20.0f), 0.0},
        {"120 bpm, half a beat", 44100.0f, {300.0f, 0.5f, 0.0f, 1, 120.0f, 1.0f}, ms(250.0)},
        {"120 bpm, a beat by 4", 44100.0f, {300.0f, -4.0f, 0.0f, 1, 120.0f, 1.0f}, ms(125.0)},
        {"120 bpm, two beats", 44100.0f, {300.0f, 2.0f, 0.0f, 1, 120.0f, 1.0f}, ms(1000.0)},
        {"90 bpm, a beat", 44100.0f, {300.0f, 1.0f, 0.0f, 1, 90.0f, 1.0f}, ms(2000.0 / 3.0)},
        {"90 bpm, a beat by 3", 44100.0f, {300.0f, -3.0f, 0.0f, 1, 90.0f, 1.0f}, ms(2000.0 / 9.0)},
        {"90 bpm, 1.5 beats", 44100.0f, {300.0f, 1.5f, 0.0f, 1, 90.0f, 1.0f}, ms(1000.0)},
        {"10 bpm is held at 5000 ms", 44100.0f, {300.0f, 1.0f, 0.0f, 1, 10.0f, 1.0f}, ms(5000.0)},
        {"sync off", 44100.0f, {300.0f, 0.5f, 0.0f, 0, 120.0f, 1.0f}, ms(300.0)},
        {"tempo 0", 44100.0f, {300.0f, 0.5f, 0.0f, 1, 0.0f, 1.0f}, ms(300.0)},
        {"the instrument's token for no tempo",
         44100.0f,
         {300.0f, 0.5f, 0.0f, 1, 0.0001f, 1.0f},
         ms(300.0)},
        {"negative tempo", 44100.0f, {300.0f, 0.5f, 0.0f, 1, -120.0f, 1.0f}, ms(300.0)},
        {"tempo not a number", 44100.0f, {300.0f, 0.5f, 0.0f, 1, kNaN, 1.0f}, ms(300.0)},
        {"infinite tempo", 44100.0f, {300.0f, 0.5f, 0.0f, 1, kInfinity, 1.0f}, ms(300.0)},
        {"96 kHz, 250 ms", 96000.0f, timed(250.0f), 24000.0},
        // The line holds 240000 samples whatever the rate; a read reaches 2 short of them.
        {"96 kHz, 5000 ms", 96000.0f, timed(5000.0f), 239998.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        DelayRig rig(row.rate);
        rig.sides(row.settings, row.settings);
        Stereo io = impulseAfterSettling(static_cast<std::size_t>(row.expectedSamples));
        rig.run(io);
        for (const std::vector<float>* y : {&io.left, &io.right})
        {
            const std::size_t echo = loudest(*y);
            // A read comes before the write, so the echo of a delay of d samples comes d + 1
            // after the impulse.
            EXPECT_NEAR(static_cast<double>(echo - kSettle), row.expectedSamples, 1.0);
            EXPECT_EQ((*y)[echo], 1.0f);
            EXPECT_EQ((*y)[kSettle], 0.0f); // mix 1: no dry sound
        }
    }
}

TEST(DelayEffect, EachRepeatIsTheFeedbackTimesTheOneBefore)
{
    // The left line repeats every 10 ms (441 samples read one sample late); the right has no
    // feedback. Mix 0.6 leaves 0.4 of the dry impulse.
    struct Row
    {
        float feedback;
        float heard;
    };
    for (const Row row : {Row{0.5f, 0.5f}, Row{0.9f, 0.9f}, Row{1.2f, 0.99f}})
    {
        SCOPED_TRACE(testing::Message() << "feedback " << row.feedback);
        DelayRig rig;
        rig.sides(timed(10.0f, row.feedback, 0.6f), timed(10.0f, 0.0f, 0.6f));
        Stereo io = impulseAfterSettling(20 * 442);
        rig.run(io);
        EXPECT_FLOAT_EQ(io.left[kSettle], 0.4f);
        EXPECT_FLOAT_EQ(io.right[kSettle], 0.4f);
        float expected = 0.6f;
        for (std::size_t n = kSettle + 1; n < io.left.size(); ++n)
        {
            const bool repeat = (n - kSettle) % 442 == 0;
            if (repeat)
            {
                ASSERT_NEAR(io.left[n], expected, 1e-5f * expected) << "sample " << n;
                expected *= row.heard;
            }
            else
                ASSERT_EQ(io.left[n], 0.0f) << "sample " << n;
            ASSERT_EQ(io.right[n], n - kSettle == 442 ? 0.6f : 0.0f) << "sample " << n;
        }
    }
}

TEST(DelayEffect, ANewTimeCrossfadesWithoutAClickAndLeavesTheOtherSideAlone)
{
    // A 441 Hz sine through 300 ms on both sides; then the left moves to 500 ms.
    constexpr double kStep = 2.0 * 3.14159265358979323846 * 441.0 / 44100.0;
    const std::size_t total = 2 * 44100 / kEngineBlockSize * kEngineBlockSize;
    const std::size_t change = 44100 / kEngineBlockSize * kEngineBlockSize;
    std::vector<float> sine(total);
    for (std::size_t n = 0; n < total; ++n)
        sine[n] = static_cast<float>(0.5 * std::sin(kStep * static_cast<double>(n)));
    float ownStep = 0.0f;
    for (std::size_t n = 1; n < total; ++n)
        ownStep = std::max(ownStep, std::fabs(sine[n] - sine[n - 1]));

    DelayRig rig;
    rig.sides(timed(300.0f), timed(300.0f));
    Stereo io{sine, sine};
    for (std::size_t n = 0; n < total; n += kEngineBlockSize)
    {
        if (n == change)
            rig.delay.set(timed(500.0f), delaySetLeft);
        rig.delay.process(io.left.data() + n, io.right.data() + n);
    }
    const std::size_t before = 13231; // 300 ms: 13230 samples read one sample late
    const std::size_t after = 22051;  // 500 ms
    float worstStep = 0.0f;
    for (std::size_t n = change; n < total; ++n)
    {
        worstStep = std::max(worstStep, std::fabs(io.left[n] - io.left[n - 1]));
        // The right side's crossfade blends a read with itself.
        ASSERT_NEAR(io.right[n], sine[n - before], 1e-6f) << "sample " << n;
    }
    EXPECT_LE(worstStep, 1.5f * ownStep);
    // Once the crossfade is done (well within 50 ms) the left plays the sine 500 ms late.
    for (std::size_t n = change + 2205; n < total; ++n)
        ASSERT_EQ(io.left[n], sine[n - after]) << "sample " << n;
    // Just before the change it still played it 300 ms late.
    EXPECT_EQ(io.left[change - 1], sine[change - 1 - before]);
}

// Once the echoes have died away and the lines hold only zeros, the delay skips them; an impulse
// after that long silence must echo exactly as the first did.
TEST(DelayEffect, AnImpulseAfterALongSilenceEchoesAsTheFirstDid)
{
    DelayRig rig;
    rig.sides(timed(100.0f, 0.3f, 0.6f), timed(230.0f, -0.2f, 0.6f));
    constexpr std::size_t kHeard = 88200;   // 2 s after each impulse
    constexpr std::size_t kSilent = 881760; // 20 s of silence, whole blocks
    const std::size_t second = kSettle + kHeard + kSilent;
    Stereo io{std::vector<float>(second + kHeard), std::vector<float>(second + kHeard)};
    io.left[kSettle] = io.right[kSettle] = 1.0f;
    io.left[second] = io.right[second] = 1.0f;
    rig.run(io);
    for (std::size_t n = 0; n < kHeard - 200; ++n)
    {
        ASSERT_EQ(io.left[second + n], io.left[kSettle + n]) << n;
        ASSERT_EQ(io.right[second + n], io.right[kSettle + n]) << n;
    }
    EXPECT_GT(std::fabs(io.left[loudest(io.left)]), 0.5f); // the echoes were heard
    const auto heard = io.right.begin() + kSettle + 1;
    EXPECT_GE(std::count_if(heard, heard + kHeard, [](float x) { return x != 0.0f; }), 5);
    EXPECT_EQ(io.left[second - 1], 0.0f);
}
