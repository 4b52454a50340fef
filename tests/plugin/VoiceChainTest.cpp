// A note played into tessaphon.so through its VST interface sounds through the whole voice chain
// of the default patch (oscillator, mixer, ladder filter, amplifier shaped by the loudness
// contour), measured on the rendered output. The expected times come from the loudness
// contour's one-pole segments and the parameters' value curves.

#include "InstrumentHarness.h"
#include "OfflineHost.h"
#include "SignalMeasure.h"
#include "Spectrum.h"

#include "ParameterTable.h"
#include "ValueCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 44;
constexpr double kBlockMs = 1000.0 * kBlock / kRate;

class VoiceChain : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.load(tessaphonModulePath())) << host.error();
        // One oscillator, a fixed filter, no echoes: what is heard is the contour's shape.
        host.setParameter(Param::LEVEL_OSC2, 0.0f);
        host.setParameter(Param::LEVEL_OSC3, 0.0f);
        host.setParameter(Param::AMOUNT, 0.0f);
        host.setParameter(Param::ON_DELAI, 0.0f);
        host.setParameter(Param::ON_CHORUS, 0.0f);
        host.render(4410, 256); // the amplifier's level fades in once after creation
    }

    void notes(const std::vector<int>& keys, bool on)
    {
        MidiBlock midi;
        for (int key : keys)
        {
            if (on)
                midi.noteOn(key, 100, 0);
            else
                midi.noteOff(key, 0);
        }
        host.dispatch(effProcessEvents, 0, 0, midi.events());
    }

    // Left plus right, so that the voices' pan does not matter.
    std::vector<float> render(int frames)
    {
        const StereoBlock out = host.render(frames, 256);
        std::vector<float> sum(out.left.size());
        for (std::size_t i = 0; i < sum.size(); ++i)
            sum[i] = out.left[i] + out.right[i];
        return sum;
    }

    OfflineHost host;
};

// RMS in consecutive windows of `ms`.
std::vector<double> envelope(const std::vector<float>& x, double ms)
{
    const std::size_t window = static_cast<std::size_t>(ms * kRate / 1000.0);
    std::vector<double> e;
    for (std::size_t at = 0; at + window <= x.size(); at += window)
        e.push_back(measure::rms(std::vector<float>(x.begin() + static_cast<std::ptrdiff_t>(at),
                                                    x.begin() +
                                                        static_cast<std::ptrdiff_t>(at + window))));
    return e;
}
} // namespace

TEST_F(VoiceChain, ANoteRisesWithTheAttackHoldsItsSustainAndReleasesToSilence)
{
    struct Case
    {
        float attack, decay, sustain; // parameter values
    };
    for (const Case& c : {Case{0.3f, 0.3f, 0.5f}, Case{0.5f, 0.2f, 0.3f}})
    {
        SCOPED_TRACE(testing::Message() << vcaAttackCurve(c.attack) << " ms attack, "
                                        << vcaDecayCurve(c.decay) << " ms decay, sustain "
                                        << sustainCurve(c.sustain));
        host.setParameter(Param::TEMPS_ATTAQUE_VCA, c.attack);
        host.setParameter(Param::TEMPS_DECAY_VCA, c.decay);
        host.setParameter(Param::LEVEL_SUSTAIN_VCA, c.sustain);
        host.setParameter(Param::ON_RELEASE, 1.0f); // the release takes the decay's time
        const double attackMs = vcaAttackCurve(c.attack);
        const double decayMs = vcaDecayCurve(c.decay);
        const double sustain = sustainCurve(c.sustain);
        // The segments aim past their goals and stop on crossing them: 1.05 times the peak in
        // the attack, 0.2 below the sustain level in the decay and below 0 in the release.
        const double peakMs = kBlockMs + attackMs * std::log(1.05 / (0.05 + 0.001));
        const double settledMs = peakMs + decayMs * std::log((1.2 - sustain) / 0.201);
        const double releaseMs = decayMs * std::log((sustain + 0.2) / 0.201);
        const auto tolerance = [](double ms) { return std::max(0.05 * ms, kBlockMs); };

        notes({69}, true);
        const int heldFrames = static_cast<int>((settledMs + 300.0) * kRate / 1000.0);
        const std::vector<float> held = render(heldFrames);
        notes({69}, false);
        const std::vector<float> released = render(static_cast<int>((releaseMs + 200.0) * kRate / 1000.0));

        // Pitch: the note's own frequency.
        const std::size_t sustainedFrom = static_cast<std::size_t>(settledMs * kRate / 1000.0);
        const std::vector<float> sustained(held.begin() + static_cast<std::ptrdiff_t>(sustainedFrom),
                                           held.end());
        EXPECT_NEAR(spectrum::peakFrequency(sustained, 440.0, kRate), 440.0, 1.0);

        // The attack rises to its peak, the decay settles at the sustain level.
        const double windowMs = 2000.0 / 440.0; // two periods
        const std::vector<double> e = envelope(held, windowMs);
        const auto top = std::max_element(e.begin(), e.end());
        const double topMs = (static_cast<double>(top - e.begin()) + 0.5) * windowMs;
        EXPECT_NEAR(topMs, peakMs, tolerance(peakMs) + windowMs);
        for (auto it = e.begin() + 1; it <= top; ++it)
            EXPECT_GE(*it, *(it - 1) * 0.99) << "falls during the attack at " << (it - e.begin());
        const double level = measure::rms(sustained) / *top;
        EXPECT_NEAR(level, sustain, 0.05 * sustain);

        // After the note-off the sound falls to silence in the release time.
        std::size_t lastSound = 0;
        for (std::size_t i = 0; i < released.size(); ++i)
            if (released[i] != 0.0f)
                lastSound = i;
        const double silentMs = 1000.0 * static_cast<double>(lastSound) / kRate;
        EXPECT_NEAR(silentMs, releaseMs, tolerance(releaseMs) + 2 * kBlockMs);
    }
}

TEST_F(VoiceChain, EightNotesAtOnceSoundEightVoices)
{
    // The default program is a two-voice stack: polyphony with 32 voices instead.
    host.setParameter(Param::POLY_ON, 1.0f);
    host.setParameter(Param::NBR_VOIES, 9.0f);
    host.setParameter(Param::LEVEL_SUSTAIN_VCA, 1.0f);
    const std::vector<int> chord = {60, 61, 63, 64, 66, 67, 69, 70};
    notes(chord, true);
    render(8820);
    const std::vector<float> out = render(65536);
    double strongest = 0.0;
    std::vector<double> levels;
    for (int key : chord)
    {
        const double hz = 440.0 * std::pow(2.0, (key - 69) / 12.0);
        levels.push_back(spectrum::amplitudeAt(out, hz, kRate));
        strongest = std::max(strongest, levels.back());
    }
    // Each fundamental is there (the filter and the voices' pan shade them a little); a note
    // without its voice would be 60 dB down.
    for (std::size_t i = 0; i < chord.size(); ++i)
        EXPECT_GT(levels[i], 0.25 * strongest) << "note " << chord[i];
}
