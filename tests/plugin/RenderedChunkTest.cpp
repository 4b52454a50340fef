// A chunk carries the sound: one instance of tessaphon.so is set up with many parameters and
// plays a phrase; a fresh instance that restores its chunk plays the same phrase with the same
// level envelope, pitch and spectrum. Only the voices' chaotic detune and pan may differ between
// the two: a fraction of a cent, and nothing at all in the sum of the two channels when both
// delay lines are alike.

#include "FrequencyAnalysis.h"
#include "OfflineInstrument.h"
#include "SignalMeasure.h"

#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kPhraseNotes[] = {57, 64, 69};
constexpr std::size_t kNoteLength = 16384;

// Three notes, each gliding from the one before.
std::vector<float> playPhrase(OfflineInstrument& synth)
{
    synth.warmUp();
    std::vector<float> phrase;
    int previous = -1;
    for (int note : kPhraseNotes)
    {
        if (previous >= 0)
            synth.release({previous});
        synth.press({note});
        const std::vector<float> part = synth.render(static_cast<int>(kNoteLength));
        phrase.insert(phrase.end(), part.begin(), part.end());
        previous = note;
    }
    return phrase;
}
} // namespace

TEST(RenderedChunk, AFreshInstanceRestoringTheChunkPlaysTheSamePhrase)
{
    // Chorus and delay on as well; the two delay lines alike.
    ParameterSettings sound = richVoice();
    sound.insert(sound.end(), {{Param::ON_CHORUS, 1.0f},
                               {Param::TYPE_CHORUS, 0.5f},
                               {Param::SPEED_CHORUS, 0.4f},
                               {Param::DEPTH_CHORUS, 0.3f},
                               {Param::DRY_WET_CHORUS, 0.4f},
                               {Param::SPEED_DELAI_LEFT, 0.25f},
                               {Param::SPEED_DELAI_RIGHT, 0.25f},
                               {Param::DEPTH_DELAI_LEFT, 0.3f},
                               {Param::DEPTH_DELAI_RIGHT, 0.3f},
                               {Param::DRY_WET_DELAI, 0.3f}});
    OfflineInstrument first;
    ASSERT_TRUE(first.loaded()) << first.error();
    first.set(sound);
    const std::vector<float> original = playPhrase(first);

    OfflineInstrument second;
    ASSERT_TRUE(second.loaded()) << second.error();
    second.restore(first.chunk());
    const std::vector<float> restored = playPhrase(second);
    ASSERT_EQ(restored.size(), original.size());

    // The same level envelope.
    constexpr std::size_t kEnvelopeWindow = 1024;
    const std::vector<double> a = measure::windowRms(original, kEnvelopeWindow);
    const std::vector<double> b = measure::windowRms(restored, kEnvelopeWindow);
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(b[i], a[i], 0.02 * a[i] + 1e-6) << "window at " << i * kEnvelopeWindow;

    // The same pitch and spectrum on every note, once its glide has ended.
    for (std::size_t note = 0; note < std::size(kPhraseNotes); ++note)
    {
        SCOPED_TRACE(testing::Message() << "note " << kPhraseNotes[note]);
        const std::size_t from = note * kNoteLength + 4096;
        const std::vector<float> x = measure::slice(original, from, 8192);
        const std::vector<float> y = measure::slice(restored, from, 8192);
        const double f0 = 440.0 * std::pow(2.0, (kPhraseNotes[note] - 69) / 12.0) *
                          1.01465; // TUNE 0.55: halfway along the first step up
        const double pitch = spectrum::peakFrequency(x, f0, kRate);
        EXPECT_NEAR(measure::cents(spectrum::peakFrequency(y, f0, kRate), pitch), 0.0, 0.5);
        for (int n = 1; n <= 6; ++n)
            EXPECT_NEAR(measure::decibels(measure::toneAmplitude(y, n * pitch, kRate)),
                        measure::decibels(measure::toneAmplitude(x, n * pitch, kRate)), 0.5)
                << "harmonic " << n;
    }
}
