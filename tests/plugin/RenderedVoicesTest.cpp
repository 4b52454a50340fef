// The voice configuration heard at the output of tessaphon.so: how many voices sound, which key
// a stacked voice follows, how unison spreads its voices and whether a legato key starts the
// contour again. Notes are told apart by their fundamentals in the spectrum of the output; the
// expectations come from the voice modes' rules, the detune's spread and the loudness
// contour's segments.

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
constexpr int kSettle = 4410;

double noteHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Triangles through the open filter, each key held at the contour's top: every voice sounds
// its fundamental at the same level.
void prepare(OfflineInstrument& synth, const ParameterSettings& configuration)
{
    synth.set(plainVoice());
    synth.set({{Param::WAVE_OSC1, 0.0f}, {Param::CUT_OFF, 0.9f}, {Param::LEVEL_SUSTAIN_VCA, 1.0f}});
    synth.set(configuration);
    synth.warmUp();
}
} // namespace

TEST(RenderedVoices, AKeyBeyondTheVoiceCountTakesTheVoiceOfTheOldestNote)
{
    // Polyphony with the count of NBR_VOIES's item (4, 16 or 32): the keys take the voices in
    // turn round the ring, from the one after voice 0, and as many keys as voices all sound;
    // one key more takes the next voice round the ring, that of the first key. Each voice is
    // told by its spread: voice v sounds v / 32 x 0.22 x 0.1 sharp (DETUNE_VOIES 0), up to
    // 36 cents at voice 31.
    const struct
    {
        float item;
        int voices;
    } rows[] = {{3.0f, 4}, {8.0f, 16}, {9.0f, 32}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.voices << " voices");
        OfflineInstrument synth;
        ASSERT_TRUE(synth.loaded()) << synth.error();
        prepare(synth, {{Param::POLY_ON, 1.0f}, {Param::NBR_VOIES, row.item}});
        std::vector<int> keys;
        for (int k = 0; k < row.voices; ++k)
            keys.push_back(60 + k);
        synth.press(keys);
        synth.render(256);
        const int extra = 60 + row.voices;
        synth.press({extra});
        synth.render(kSettle);
        const spectrum::Analysis out(synth.render(32768), kRate);

        // Key k on voice k + 1 round the ring; the extra key on voice 1.
        const auto heard = [&](int key, int k)
        {
            const int voice = (k + 1) % row.voices;
            return out.amplitudeAt(noteHz(key) * (1.0 + voice / 32.0 * 0.22 * 0.1));
        };
        double strongest = heard(extra, 0);
        for (int k = 1; k < row.voices; ++k)
            strongest = std::max(strongest, heard(60 + k, k));
        EXPECT_GT(heard(extra, 0), 0.5 * strongest) << "the extra note";
        for (int k = 1; k < row.voices; ++k)
            EXPECT_GT(heard(60 + k, k), 0.5 * strongest) << "note " << 60 + k;
        EXPECT_LT(heard(60, 0), 0.01 * strongest) << "the stolen note";
    }
}

TEST(RenderedVoices, AStackFollowsTheLowestTheHighestOrTheLastKey)
{
    // Without polyphony or unison one voice follows the keys, chosen by MODE_ZONE's item:
    // 0 the lowest held key, 1 the highest, 2 the last struck. Releasing the key it follows
    // hands the voice to the key still held.
    const struct
    {
        float zone;
        int first, second, sounding;
    } rows[] = {{0.0f, 60, 64, 60}, {0.0f, 64, 60, 60}, {1.0f, 60, 64, 64},
                {1.0f, 64, 60, 64}, {2.0f, 60, 64, 64}, {2.0f, 64, 60, 60}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "MODE_ZONE " << row.zone << ", keys " << row.first
                                        << " then " << row.second);
        OfflineInstrument synth;
        ASSERT_TRUE(synth.loaded()) << synth.error();
        prepare(synth, {{Param::MODE_ZONE, row.zone}});
        synth.press({row.first});
        synth.render(2048);
        synth.press({row.second});
        synth.render(kSettle);
        const int other = row.sounding == row.first ? row.second : row.first;
        const auto expectAlone = [&](int note, int silent)
        {
            const spectrum::Analysis out(synth.render(16384), kRate);
            EXPECT_LT(out.amplitudeAt(noteHz(silent)), 0.01 * out.amplitudeAt(noteHz(note)))
                << "note " << note << " sounds alone";
        };
        expectAlone(row.sounding, other);
        synth.release({row.sounding});
        synth.render(kSettle);
        expectAlone(other, row.sounding);
    }
}

TEST(RenderedVoices, UnisonStacksTheVoiceCountOnOneKeySpreadByTheDetune)
{
    // In unison the voices of NBR_VOIES's item all sound the key, spread by DETUNE_VOIES d:
    // voice v is detuned by v / 32 x 0.22 x (d + 0.01), 12 cents a voice at d = 1 (the
    // voices' chaotic detune adds less than 0.2 cent). Without unison one voice sounds. The
    // oscillators' drift moves every voice alike and smears each line over a couple of hertz
    // during the window: peaks closer than half the spread are one line.
    constexpr double kHz = 1760.0; // note 93
    constexpr double kSpacingHz = kHz * 1.01 * 0.22 / 32.0;
    const struct
    {
        float unison, item;
        std::size_t lines;
    } rows[] = {{0.0f, 3.0f, 1}, {1.0f, 1.0f, 2}, {1.0f, 3.0f, 4}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << "UNISSON_ON " << row.unison << ", NBR_VOIES " << row.item);
        OfflineInstrument synth;
        ASSERT_TRUE(synth.loaded()) << synth.error();
        prepare(synth, {{Param::DETUNE_VOIES, 1.0f},
                        {Param::UNISSON_ON, row.unison},
                        {Param::NBR_VOIES, row.item}});
        synth.press({93});
        synth.render(kSettle);
        const spectrum::Analysis out(synth.render(65536), kRate);
        std::vector<double> lines;
        for (double hz : out.peaks(kHz - 20.0, kHz + 60.0, 0.2))
        {
            if (lines.empty() || hz - lines.back() > kSpacingHz / 2.0)
                lines.push_back(hz);
            else if (out.amplitudeAt(hz) > out.amplitudeAt(lines.back()))
                lines.back() = hz;
        }
        ASSERT_EQ(lines.size(), row.lines);
        EXPECT_NEAR(lines.front(), kHz, 5.0);
        for (std::size_t i = 1; i < lines.size(); ++i)
            EXPECT_NEAR(lines[i] - lines[i - 1], kSpacingHz, 0.5) << "line " << i;
    }
}

TEST(RenderedVoices, ALegatoKeyKeepsTheContourWhereRetriggeringStartsItAgain)
{
    // The stack follows the last key. At MODE_LEGATO below 1/3 a second key while the first is
    // held starts the attack again, from the sustain 0.3921 (LEVEL_SUSTAIN_VCA 0.5) toward a
    // peak raised by 0.45 of it, which the amplifier limits to 1. Either legato kind (the other
    // two thirds) keeps the contour at its sustain.
    const struct
    {
        float legato;
        double rise;
    } rows[] = {{0.0f, 1.0 / 0.3921}, {0.5f, 1.0}, {1.0f, 1.0}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "MODE_LEGATO " << row.legato);
        OfflineInstrument synth;
        ASSERT_TRUE(synth.loaded()) << synth.error();
        prepare(synth, {{Param::MODE_ZONE, 2.0f},
                        {Param::MODE_LEGATO, row.legato},
                        {Param::TEMPS_ATTAQUE_VCA, 0.3f},
                        {Param::TEMPS_DECAY_VCA, 0.3f},
                        {Param::LEVEL_SUSTAIN_VCA, 0.5f}});
        synth.press({57});
        synth.render(32768);
        const double sustain = measure::rms(synth.render(8192));
        synth.press({64});
        const std::vector<float> after = synth.render(16384);
        EXPECT_NEAR(measure::frequency(measure::slice(after, 8192, 8192), kRate), noteHz(64), 0.5);
        const std::vector<double> e = measure::windowRms(after, 268); // two periods of note 64
        EXPECT_NEAR(*std::max_element(e.begin(), e.end()) / sustain, row.rise, 0.03 * row.rise);
    }
}
