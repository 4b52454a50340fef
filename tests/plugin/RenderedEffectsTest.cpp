// The chorus and the delay heard at the output of tessaphon.so. The chorus reads the mono sum of
// the voices through one to three taps about 20 ms back, each swept by 4^(depth x a sine at the
// speed): its taps are counted in the level, its sweep is heard as the pitch of the wet sound
// moving with the tap's Doppler shift, its mix as a blend of the dry and wet renders. The delay
// is heard as echoes of a short note on each side at the time of its curve or of the tempo, each
// echo the feedback times the one before. Instances given the same settings render the same
// voices, so a dry render is the reference of a wet one.

#include "OfflineInstrument.h"
#include "SignalMeasure.h"

#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;
constexpr int kSettle = 8820;

// A triangle at 440 Hz through the open filter at a steady level, the chorus on as given.
void prepareChorus(OfflineInstrument& synth, const ParameterSettings& chorus)
{
    synth.set(plainVoice());
    synth.set({{Param::WAVE_OSC1, 0.0f},
               {Param::CUT_OFF, 0.9f},
               {Param::LEVEL_SUSTAIN_VCA, 1.0f},
               {Param::ON_CHORUS, 1.0f}});
    synth.set(chorus);
    synth.warmUp();
    synth.press({69});
    synth.render(kSettle);
}

std::vector<float> leftOf(OfflineInstrument& synth, int frames)
{
    return synth.renderStereo(frames).left;
}
} // namespace

TEST(RenderedEffects, EachChorusTypeAddsATapOfTheSameDelay)
{
    // At depth 0 every tap reads the same delay: one tap by TYPE_CHORUS's first third, two by
    // its second, three by its last, each the whole mono sum, heard only (DRY_WET_CHORUS 1).
    OfflineInstrument synth;
    ASSERT_TRUE(synth.loaded()) << synth.error();
    prepareChorus(synth, {{Param::DEPTH_CHORUS, 0.0f}, {Param::DRY_WET_CHORUS, 1.0f}});
    const double oneTap = measure::rms(leftOf(synth, 16384));
    EXPECT_GT(oneTap, 0.01);
    for (const auto& [type, taps] : {std::pair{0.5f, 2.0}, std::pair{0.9f, 3.0}})
    {
        SCOPED_TRACE(testing::Message() << "TYPE_CHORUS " << type);
        synth.set(Param::TYPE_CHORUS, type);
        synth.render(kSettle);
        EXPECT_NEAR(measure::rms(leftOf(synth, 16384)) / oneTap, taps, 1e-3 * taps);
    }
}

namespace
{
// The largest of cos(p) x 4^(depth sin(p)): the steepest slope of a tap 4^(depth sin(p)).
double steepestSlope(double depth)
{
    double steepest = 0.0;
    for (int i = 0; i < 10000; ++i)
    {
        const double p = 2.0 * kPi * i / 10000.0;
        steepest = std::max(steepest, std::cos(p) * std::pow(4.0, depth * std::sin(p)));
    }
    return steepest;
}
} // namespace

TEST(RenderedEffects, TheChorusSweepsThePitchOfItsTapAtItsSpeedByItsDepth)
{
    // The wet sound alone (DRY_WET_CHORUS 1) through one tap 20 x 4^(D sin(2 pi f t)) ms back:
    // its pitch moves by the tap's slope, up to 20 ms x ln 4 x D x 2 pi f x the steepest slope
    // either way, at the speed f of the curve (1 Hz at 0.3, 3 Hz at 0.65).
    const struct
    {
        float speed, depth;
        double hz;
    } rows[] = {{0.3f, 0.5f, 1.0}, {0.65f, 0.2f, 3.0}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << "SPEED_CHORUS " << row.speed << ", DEPTH_CHORUS " << row.depth);
        OfflineInstrument synth;
        ASSERT_TRUE(synth.loaded()) << synth.error();
        prepareChorus(synth, {{Param::SPEED_CHORUS, row.speed},
                              {Param::DEPTH_CHORUS, row.depth},
                              {Param::DRY_WET_CHORUS, 1.0f}});
        const int frames = static_cast<int>(2.2 * kRate / row.hz);
        std::vector<float> ratio;
        for (const measure::PitchPoint& point : measure::pitchTrack(leftOf(synth, frames), kRate))
            ratio.push_back(static_cast<float>(point.hz / 440.0 - 1.0));
        const double swing =
            0.020 * std::log(4.0) * row.depth * 2.0 * kPi * row.hz * steepestSlope(row.depth);
        EXPECT_NEAR(*std::max_element(ratio.begin(), ratio.end()), swing, 0.03 * swing);
        EXPECT_NEAR(*std::min_element(ratio.begin(), ratio.end()), -swing, 0.03 * swing);
        const double pointsPerSecond = static_cast<double>(ratio.size()) * kRate / frames;
        EXPECT_NEAR(measure::frequency(ratio, pointsPerSecond), row.hz, 0.02 * row.hz);
    }
}

TEST(RenderedEffects, TheChorusMixBlendsDryAndWetAndOffLeavesTheDrySound)
{
    // Three instances play the same voices: the chorus off, fully wet, and mixed 0.3 wet.
    OfflineInstrument dry, wet, mixed;
    ASSERT_TRUE(dry.loaded() && wet.loaded() && mixed.loaded());
    prepareChorus(dry, {{Param::ON_CHORUS, 0.0f}});
    for (const auto& [synth, mix] : {std::pair{&wet, 1.0f}, std::pair{&mixed, 0.3f}})
        prepareChorus(*synth, {{Param::SPEED_CHORUS, 0.5f},
                               {Param::DEPTH_CHORUS, 0.5f},
                               {Param::DRY_WET_CHORUS, mix}});
    const std::vector<float> d = dry.render(16384);
    const std::vector<float> w = wet.render(16384);
    const std::vector<float> m = mixed.render(16384);
    for (std::size_t i = 0; i < m.size(); ++i)
        ASSERT_NEAR(m[i], 0.7f * d[i] + 0.3f * w[i], 1e-5f) << "frame " << i;

    // Off, the chorus leaves the voices as they are; on again, its lines start silent: for the
    // shortest delay of its sweep, 20 x 4^-0.5 = 10 ms, only the dry part sounds. A change is
    // heard from the engine's next block: up to one block rendered before it still comes first.
    constexpr std::size_t kBlock = 44;
    mixed.set(Param::ON_CHORUS, 0.0f);
    const std::vector<float> off = mixed.render(4410);
    const std::vector<float> plain = dry.render(4410);
    EXPECT_EQ(measure::slice(off, kBlock, off.size() - kBlock),
              measure::slice(plain, kBlock, plain.size() - kBlock));
    mixed.set(Param::ON_CHORUS, 1.0f);
    const std::vector<float> restarted = mixed.render(441);
    const std::vector<float> reference = dry.render(441);
    for (std::size_t i = kBlock; i < restarted.size(); ++i)
        ASSERT_NEAR(restarted[i], 0.7f * reference[i], 1e-6f) << "frame " << i;
}

namespace
{
// A short note of about 70 ms (no sustain, a 40.5 ms decay), through the delay as given.
std::vector<float> echoesOfAShortNote(OfflineInstrument& synth, const ParameterSettings& delay,
                                      bool right, int frames)
{
    synth.set(plainVoice());
    synth.set({{Param::WAVE_OSC1, 0.0f},
               {Param::CUT_OFF, 0.9f},
               {Param::TEMPS_DECAY_VCA, 0.2f},
               {Param::LEVEL_SUSTAIN_VCA, 0.0f},
               {Param::ON_DELAI, 1.0f}});
    synth.set(delay);
    synth.warmUp();
    synth.press({69});
    const StereoBlock out = synth.renderStereo(frames);
    return right ? out.right : out.left;
}

double dot(const std::vector<float>& x, std::size_t from, const std::vector<float>& y)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i)
        sum += static_cast<double>(x[from + i]) * y[i];
    return sum;
}
} // namespace

TEST(RenderedEffects, TheDelayEchoesEachSideAtItsTimeWithItsFeedbackAndMix)
{
    // Each line repeats its own side: the first echo DRY_WET_DELAI / (1 - DRY_WET_DELAI) of the
    // dry note, every later one the feedback (the side's DEPTH) times the one before. The
    // times: the curve's 1000 v ms below 0.5 and 5000 v - 2000 from 0.5; locked to the tempo
    // (150 beats a minute, 400 ms a beat), seventeenths of the value from a division by 8 to
    // 8 beats: 0.45 divides the beat by 2, 0.55 makes it 1.5 beats.
    const struct
    {
        const char* what;
        ParameterSettings delay;
        bool right;
        double ms, feedback, mix;
    } rows[] = {
        {"left, free",
         {{Param::SPEED_DELAI_LEFT, 0.3f},
          {Param::DEPTH_DELAI_LEFT, 0.5f},
          {Param::DRY_WET_DELAI, 0.5f}},
         false,
         300.0,
         0.5,
         0.5},
        {"right, free",
         {{Param::SPEED_DELAI_RIGHT, 0.6f},
          {Param::DEPTH_DELAI_RIGHT, 0.3f},
          {Param::DRY_WET_DELAI, 0.75f}},
         true,
         1000.0,
         0.3,
         0.75},
        {"left, half a beat",
         {{Param::SYNC_DELAI, 1.0f},
          {Param::SPEED_DELAI_LEFT, 0.45f},
          {Param::DEPTH_DELAI_LEFT, 0.7f},
          {Param::DRY_WET_DELAI, 0.5f}},
         false,
         200.0,
         0.7,
         0.5},
        {"right, a beat and a half",
         {{Param::SYNC_DELAI, 1.0f},
          {Param::SPEED_DELAI_RIGHT, 0.55f},
          {Param::DRY_WET_DELAI, 0.25f}},
         true,
         600.0,
         0.5,
         0.25},
    };
    constexpr std::size_t kNote = 4410; // the short note and its filter's tail
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        HostAnswers answers;
        answers.timeInfo = true;
        answers.tempo = 150.0;
        OfflineInstrument synth(answers);
        ASSERT_TRUE(synth.loaded()) << synth.error();
        const double lag = row.ms * kRate / 1000.0;
        const int frames = static_cast<int>(3.0 * lag) + static_cast<int>(kNote) + 64;
        const std::vector<float> out = echoesOfAShortNote(synth, row.delay, row.right, frames);
        const std::vector<float> note = measure::slice(out, 0, kNote);
        const double energy = dot(note, 0, note);
        ASSERT_GT(energy, 0.0);

        double previous = 0.0;
        for (int k = 1; k <= 3; ++k)
        {
            SCOPED_TRACE(testing::Message() << "echo " << k);
            // The echo where it matches the note best, within a few frames of k times the time.
            const auto around = static_cast<std::size_t>(std::lround(k * lag));
            std::size_t best = around - 4 * k;
            for (std::size_t at = best; at <= around + 4 * k; ++at)
                if (dot(out, at, note) > dot(out, best, note))
                    best = at;
            EXPECT_NEAR(static_cast<double>(best), k * lag, 1.5 * k);
            const double gain = dot(out, best, note) / energy;
            const double expected = row.mix / (1.0 - row.mix) * std::pow(row.feedback, k - 1);
            EXPECT_NEAR(gain, expected, 0.01 * expected);
            if (k > 1)
            {
                EXPECT_NEAR(gain / previous, row.feedback, 0.01 * row.feedback);
            }
            previous = gain;
        }
    }
}

TEST(RenderedEffects, SwitchingTheDelayOffClearsItsLines)
{
    // Echoes that would ring for seconds (feedback 0.9, the wet sound alone) stop for good once
    // the delay is switched off and on again: the short note has long ended.
    OfflineInstrument synth;
    ASSERT_TRUE(synth.loaded()) << synth.error();
    const std::vector<float> ringing = echoesOfAShortNote(synth,
                                                          {{Param::SPEED_DELAI_LEFT, 0.2f},
                                                           {Param::DEPTH_DELAI_LEFT, 0.9f},
                                                           {Param::DRY_WET_DELAI, 1.0f}},
                                                          false, 44100);
    EXPECT_GT(measure::rms(measure::slice(ringing, 35280, 8820)), 1e-3);
    synth.set(Param::ON_DELAI, 0.0f);
    // Heard from the engine's next block on: the block before may still hold an echo.
    EXPECT_EQ(measure::peak(measure::slice(synth.render(256), 44, 212)), 0.0);
    synth.set(Param::ON_DELAI, 1.0f);
    EXPECT_EQ(measure::peak(synth.render(44100)), 0.0);
}
