// A note played into tessaphon.so through its VST interface sounds through the whole voice chain
// of the default patch (oscillator, mixer, ladder filter, amplifier shaped by the loudness
// contour), measured on the rendered output. The expected times come from the contours'
// one-pole segments and the points of the value curves' tables; the filter contour is heard as
// the sweep of the cutoff it drives, read off the spectrum through the four-pole response.

#include "FrequencyAnalysis.h"
#include "OfflineInstrument.h"
#include "SignalMeasure.h"

#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 44;
constexpr double kBlockMs = 1000.0 * kBlock / kRate;

int frames(double ms)
{
    return static_cast<int>(ms * kRate / 1000.0);
}

double ms(std::size_t frame)
{
    return 1000.0 * static_cast<double>(frame) / kRate;
}

// Milliseconds until the last sample that is not exactly 0.
double msToSilence(const std::vector<float>& x)
{
    std::size_t lastSound = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f)
            lastSound = i;
    return ms(lastSound);
}

// A segment of a contour that aims past its goal stops on crossing it: from `from`, aiming at
// `aim`, the time to reach within 0.001 of `goal`, in time constants.
double timeConstantsToCross(double from, double aim, double goal)
{
    const double distance = std::fabs(goal - aim) - 0.001;
    return std::log(std::fabs(from - aim) / distance);
}

class VoiceChain : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(synth.loaded()) << synth.error();
        // One oscillator, a fixed filter, no echoes: what is heard is the contour's shape.
        synth.set(plainVoice());
        synth.warmUp();
    }

    OfflineInstrument synth;
};
} // namespace

TEST_F(VoiceChain, ANoteRisesWithTheAttackHoldsItsSustainAndReleasesToSilence)
{
    // The times and levels from the curves' tables: TEMPS_ATTAQUE_VCA 0.3 and 0.5 are points 6
    // and 10 of 20 (20 and 272 ms), TEMPS_DECAY_VCA 0.3 and 0.2 points 6 and 4 (135 and
    // 40.5 ms), LEVEL_SUSTAIN_VCA 0.5 and 0.3 points 5 and 3 of 10 (39.21 % and 10.78 %).
    struct Case
    {
        float attack, decay, sustain; // parameter values
        double attackMs, decayMs, sustainLevel;
    };
    for (const Case& c :
         {Case{0.3f, 0.3f, 0.5f, 20.0, 135.0, 0.3921}, Case{0.5f, 0.2f, 0.3f, 272.0, 40.5, 0.1078}})
    {
        SCOPED_TRACE(testing::Message() << c.attackMs << " ms attack, " << c.decayMs
                                        << " ms decay, sustain " << c.sustainLevel);
        synth.set({{Param::TEMPS_ATTAQUE_VCA, c.attack},
                   {Param::TEMPS_DECAY_VCA, c.decay},
                   {Param::LEVEL_SUSTAIN_VCA, c.sustain},
                   {Param::ON_RELEASE, 1.0f}}); // the release takes the decay's time
        const double attackMs = c.attackMs;
        const double decayMs = c.decayMs;
        const double sustain = c.sustainLevel;
        // The segments aim past their goals: 1.05 times the peak in the attack, 0.2 below the
        // sustain level in the decay and below 0 in the release.
        const double peakMs = kBlockMs + attackMs * timeConstantsToCross(0.0, 1.05, 1.0);
        const double settledMs =
            peakMs + decayMs * timeConstantsToCross(1.0, sustain - 0.2, sustain);
        const double releaseMs = decayMs * timeConstantsToCross(sustain, -0.2, 0.0);
        const auto tolerance = [](double ms) { return std::max(0.05 * ms, kBlockMs); };

        synth.press({69});
        const std::vector<float> held = synth.render(frames(settledMs + 300.0));
        synth.release({69});
        const std::vector<float> released = synth.render(frames(releaseMs + 200.0));

        // Pitch: the note's own frequency.
        const std::size_t sustainedFrom = static_cast<std::size_t>(frames(settledMs));
        const std::vector<float> sustained(
            held.begin() + static_cast<std::ptrdiff_t>(sustainedFrom), held.end());
        EXPECT_NEAR(spectrum::peakFrequency(sustained, 440.0, kRate), 440.0, 1.0);

        // The attack rises to its peak, the decay settles at the sustain level.
        const std::size_t window = static_cast<std::size_t>(frames(2000.0 / 440.0)); // 2 periods
        const double windowMs = ms(window);
        const std::vector<double> e = measure::windowRms(held, window);
        const auto top = std::max_element(e.begin(), e.end());
        const double topMs = (static_cast<double>(top - e.begin()) + 0.5) * windowMs;
        EXPECT_NEAR(topMs, peakMs, tolerance(peakMs) + windowMs);
        for (auto it = e.begin() + 1; it <= top; ++it)
            EXPECT_GE(*it, *(it - 1) * 0.99) << "falls during the attack at " << (it - e.begin());
        const double level = measure::rms(sustained) / *top;
        EXPECT_NEAR(level, sustain, 0.05 * sustain);

        // After the note-off the sound falls to silence in the release time.
        EXPECT_NEAR(msToSilence(released), releaseMs, tolerance(releaseMs) + 2 * kBlockMs);
    }
}

TEST_F(VoiceChain, TheReleaseSwitchChoosesTheDecayTimeOrAFastRelease)
{
    // Switched off, the release takes a tenth of the decay time, from 3.5 to 50 ms; switched
    // on, the decay time itself (the curve's table: 16 ms at 0.15, 400 ms at 0.4, 900 ms at
    // 0.45). The sustain (0.9304 at 0.8) is reached long before the key is released.
    const struct
    {
        float decay, releaseSwitch;
        double releaseMs;
    } rows[] = {{0.15f, 0.0f, 3.5}, {0.4f, 0.0f, 40.0}, {0.45f, 0.0f, 50.0}, {0.4f, 1.0f, 400.0}};
    constexpr double kSustain = 0.9304;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << "TEMPS_DECAY_VCA " << row.decay << ", ON_RELEASE " << row.releaseSwitch);
        synth.set({{Param::TEMPS_DECAY_VCA, row.decay},
                   {Param::LEVEL_SUSTAIN_VCA, 0.8f},
                   {Param::ON_RELEASE, row.releaseSwitch}});
        synth.press({69});
        synth.render(frames(300.0));
        synth.release({69});
        const double expected = row.releaseMs * timeConstantsToCross(kSustain, -0.2, 0.0);
        const std::vector<float> released = synth.render(frames(expected + 200.0));
        EXPECT_NEAR(msToSilence(released), expected,
                    std::max(0.05 * expected, kBlockMs) + 2 * kBlockMs);
    }
}

TEST_F(VoiceChain, TheDecayAtItsTopHoldsTheNoteAfterTheKeyIsReleased)
{
    // At exactly 1 the decay holds: the note keeps its level after the note-off and never
    // ends; just below, it releases (fast, with the release switch off) to silence.
    synth.set(Param::LEVEL_SUSTAIN_VCA, 1.0f);
    for (float decay : {1.0f, 0.999f})
    {
        SCOPED_TRACE(testing::Message() << "TEMPS_DECAY_VCA " << decay);
        synth.set(Param::TEMPS_DECAY_VCA, decay);
        synth.press({69});
        synth.render(4410);
        const double held = measure::rms(synth.render(8192));
        synth.release({69});
        synth.render(frames(500.0));
        const double after = measure::rms(synth.render(8192));
        if (decay == 1.0f)
            EXPECT_NEAR(after, held, 0.01 * held);
        else
            EXPECT_EQ(after, 0.0);
    }
}

namespace
{
// The cutoff that puts harmonic n of a saw at `gain` times the fundamental, through four poles
// at the cutoff: sqrt(gain) = (1 + a^2) / (1 + n^2 a^2) with a = f0 / cutoff.
double cutoffFromHarmonic(double f0, int n, double gain)
{
    const double root = std::sqrt(gain * n); // the saw's own harmonic is 1 / n
    const double a2 = (1.0 - root) / (root * n * n - 1.0);
    return f0 / std::sqrt(a2);
}
} // namespace

TEST_F(VoiceChain, TheFilterContourSweepsTheCutoffThroughItsAttackDecayAndSustain)
{
    // A saw at 440 Hz under a cutoff of 256 Hz (CUT_OFF 0.3), which the filter contour raises
    // by AMOUNT x 108 semitones: 24 at 2/9. The contour: a 230 ms attack toward 1.5 times its
    // peak (TEMPS_ATTAQUE_VCF 0.4), a 600 ms decay toward 0.2 below the sustain
    // (TEMPS_DECAY_VCF 0.4), the sustain 0.5434 (LEVEL_SUSTAIN_VCF 0.6); it starts one block
    // after the note. The loudness stays at its top throughout.
    constexpr double kBaseHz = 256.0;
    constexpr double kSemitones = 24.0;
    constexpr double kAttackMs = 230.0;
    constexpr double kDecayMs = 600.0;
    constexpr double kSustain = 0.5434;
    synth.set({{Param::WAVE_OSC1, 2.5f / 6.0f},
               {Param::CUT_OFF, 0.3f},
               {Param::AMOUNT, 2.0f / 9.0f},
               {Param::TEMPS_ATTAQUE_VCF, 0.4f},
               {Param::TEMPS_DECAY_VCF, 0.4f},
               {Param::LEVEL_SUSTAIN_VCF, 0.6f},
               {Param::LEVEL_SUSTAIN_VCA, 1.0f}});
    synth.render(4410);
    const double peakMs = kBlockMs + kAttackMs * timeConstantsToCross(0.0, 1.5, 1.0);
    const double settledMs =
        peakMs + kDecayMs * timeConstantsToCross(1.0, kSustain - 0.2, kSustain);
    const auto contourAt = [&](double t)
    {
        if (t < kBlockMs)
            return 0.0;
        if (t < peakMs)
            return 1.5 * (1.0 - std::exp(-(t - kBlockMs) / kAttackMs));
        if (t < settledMs)
        {
            const double aim = kSustain - 0.2;
            return aim + (1.0 - aim) * std::exp(-(t - peakMs) / kDecayMs);
        }
        return kSustain;
    };

    synth.press({69});
    const std::vector<float> x = synth.render(frames(settledMs + 300.0));
    constexpr std::size_t kWindow = 1024;
    for (std::size_t at = kWindow; at + kWindow <= x.size(); at += kWindow)
    {
        const double t = ms(at + kWindow / 2);
        SCOPED_TRACE(testing::Message() << t << " ms");
        const std::vector<float> part = measure::slice(x, at, kWindow);
        const double gain = measure::harmonicRatio(part, 440.0, 2, kRate);
        const double heard =
            12.0 * std::log2(cutoffFromHarmonic(440.0, 2, gain) / kBaseHz) / kSemitones;
        EXPECT_NEAR(heard, contourAt(t), 0.02); // half a semitone of the cutoff
    }
}

TEST_F(VoiceChain, EightNotesAtOnceSoundEightVoices)
{
    // The default program is a two-voice stack: polyphony with 32 voices instead.
    synth.set({{Param::POLY_ON, 1.0f}, {Param::NBR_VOIES, 9.0f}, {Param::LEVEL_SUSTAIN_VCA, 1.0f}});
    const std::vector<int> chord = {60, 61, 63, 64, 66, 67, 69, 70};
    synth.press(chord);
    synth.render(8820);
    const spectrum::Analysis out(synth.render(65536), kRate);
    double strongest = 0.0;
    std::vector<double> levels;
    for (int key : chord)
    {
        const double hz = 440.0 * std::pow(2.0, (key - 69) / 12.0);
        levels.push_back(out.amplitudeAt(hz));
        strongest = std::max(strongest, levels.back());
    }
    // Each fundamental is there (the filter and the voices' pan shade them a little); a note
    // without its voice would be 60 dB down.
    for (std::size_t i = 0; i < chord.size(); ++i)
        EXPECT_GT(levels[i], 0.25 * strongest) << "note " << chord[i];
}
