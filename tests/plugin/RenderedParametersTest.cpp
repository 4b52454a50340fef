// Parameters heard at the output of tessaphon.so, played through the offline host: each change
// is made as a host automates it and measured on the rendered sound (pitch in cents, spectrum
// by harmonics, level in decibels). The expectations come from the value curves' tables, the
// four-pole response of the filter and the waveforms' own spectra, never from a run of the code.

#include "FrequencyAnalysis.h"
#include "IdealResponses.h"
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
constexpr double kPi = 3.14159265358979323846;
constexpr int kSettle = 8820;       // 200 ms: smoothed controls and waveform weights settle
constexpr int kWindow = 32768;      // measured
constexpr float kOpenFilter = 0.9f; // CUT_OFF: 16704 Hz, far above the harmonics measured
constexpr float kTriangular = 0.0f; // WAVE_OSC1 by sixths
constexpr float kSawtooth = 2.5f / 6.0f;
constexpr float kSquare = 3.5f / 6.0f;
constexpr float kNarrowRectangular = 5.5f / 6.0f;

using measure::cents;
using measure::decibels;

// The settled sound after a change.
std::vector<float> settled(OfflineInstrument& synth, int frames = kWindow)
{
    synth.render(kSettle);
    return synth.render(frames);
}
} // namespace

TEST(RenderedParameters, RangesAndTuningMovePitchByTheirCurves)
{
    // Cents from the curves' tables: the ranges by footage, master tune 1.189207 at the top,
    // fine tune 1.059463 at the top, coarse tuning 0.25 giving -6 semitones, oscillator 3 from
    // 16' to 2', the bend over its range of one octave.
    struct Row
    {
        const char* what;
        ParameterSettings voice; // which oscillator sounds
        Param::Id id;
        float value;
        double cents;
    };
    const ParameterSettings osc2Alone = {{Param::LEVEL_OSC1, 0.0f}, {Param::LEVEL_OSC2, 0.5f}};
    const ParameterSettings osc3Alone = {{Param::LEVEL_OSC1, 0.0f},
                                         {Param::ON_OSC3, 1.0f},
                                         {Param::LEVEL_OSC3, 0.5f},
                                         {Param::KEYB_OSC3, 1.0f}};
    const Row rows[] = {
        {"RANGE_OSC1 4'", {}, Param::RANGE_OSC1, 4.0f / 6.0f, 1200.0},
        {"TUNE top", {}, Param::TUNE, 1.0f, 1200.0 * std::log2(1.189207)},
        {"FINE_OSC2 top", osc2Alone, Param::FINE_OSC2, 1.0f, 1200.0 * std::log2(1.059463)},
        {"ACCORD_OSC2 quarter", osc2Alone, Param::ACCORD_OSC2, 0.25f, -600.0},
        {"RANGE_OSC3 2' from 16'", osc3Alone, Param::RANGE_OSC3, 6.0f / 7.0f, 3600.0},
        {"PITCH_BEND full", {}, Param::PITCH_BEND, 1.0f, 1200.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        OfflineInstrument synth;
        ASSERT_TRUE(synth.loaded()) << synth.error();
        synth.set(plainVoice());
        synth.set(row.voice);
        synth.warmUp();
        synth.press({57});
        const double before = measure::frequency(settled(synth, 16384), kRate);
        synth.set(row.id, row.value);
        const double after = measure::frequency(settled(synth, 16384), kRate);
        EXPECT_NEAR(cents(after, before), row.cents, 1.0);
    }
}

TEST(RenderedParameters, WaveformSwitchesGiveTheirSpectraAtTheOutput)
{
    // Oscillator 1 at 220 Hz through the open filter, which shades the fifth harmonic by less
    // than 1 %. A change into another waveform brings its default width (0.48 for the
    // triangle, 0.17 for the narrow rectangle); a change within the square keeps its 0.5.
    const struct
    {
        const char* what;
        float wave;
        float width; // < 0: as the switch leaves it
        double (*spectrum)(double, int);
        double duty;
    } rows[] = {
        {"triangular", kTriangular, -1.0f, ideal::triangleHarmonic, 0.48},
        {"sawtooth", kSawtooth, -1.0f, ideal::sawHarmonic, 0.5},
        {"square", kSquare, -1.0f, ideal::pulseHarmonic, 0.5},
        {"narrow rectangular", kNarrowRectangular, -1.0f, ideal::pulseHarmonic, 0.17},
        {"square of width 0.1", kSquare, 0.1f, ideal::pulseHarmonic, 0.1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        OfflineInstrument synth;
        ASSERT_TRUE(synth.loaded()) << synth.error();
        synth.set(plainVoice());
        synth.set({{Param::CUT_OFF, kOpenFilter}, {Param::WAVE_OSC1, row.wave}});
        if (row.width >= 0.0f)
            synth.set(Param::WIDTH_OSC1, row.width);
        synth.warmUp();
        synth.press({57});
        const std::vector<float> x = settled(synth);
        const double f0 = measure::frequency(x, kRate);
        EXPECT_NEAR(cents(f0, 220.0), 0.0, 1.0);
        for (int n = 2; n <= 5; ++n)
            EXPECT_NEAR(measure::harmonicRatio(x, f0, n, kRate), row.spectrum(row.duty, n), 0.01)
                << "harmonic " << n;
    }
}

TEST(RenderedParameters, ACutoffChangeReshapesTheSpectrumAsTheCurvePlacesTheFilter)
{
    // A saw at 110 Hz under the filter at 1044 Hz (CUT_OFF 0.5), then moved to the cutoff of
    // the curve's table: 256 Hz at 0.3, halfway between 2088 and 4176 Hz at 0.65. The saw's
    // own spectrum cancels: each harmonic changes relative to the fundamental as the ratio of
    // the two four-pole responses, read where the responses are still above the floor.
    constexpr double kFromHz = 1044.0;
    const struct
    {
        float value;
        double cutoffHz;
    } rows[] = {{0.3f, 256.0}, {0.65f, 3132.0}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "CUT_OFF " << row.value);
        OfflineInstrument synth;
        ASSERT_TRUE(synth.loaded()) << synth.error();
        synth.set(plainVoice());
        synth.set({{Param::WAVE_OSC1, kSawtooth}, {Param::CUT_OFF, 0.5f}});
        synth.warmUp();
        synth.press({45});
        const std::vector<float> before = settled(synth);
        synth.set(Param::CUT_OFF, row.value);
        const std::vector<float> after = settled(synth);
        const double f0 = measure::frequency(before, kRate);
        const double lowest = std::min(kFromHz, row.cutoffHz);
        for (int n : {2, 4, 8, 16})
        {
            if (n * f0 > 2.5 * lowest)
                break;
            const auto response = [&](double cutoffHz)
            { return ideal::fourPoleGain(n * f0, cutoffHz) / ideal::fourPoleGain(f0, cutoffHz); };
            const double expected = response(row.cutoffHz) / response(kFromHz);
            EXPECT_NEAR(decibels(measure::harmonicRatio(after, f0, n, kRate) /
                                 measure::harmonicRatio(before, f0, n, kRate)),
                        decibels(expected), 0.5)
                << "harmonic " << n;
        }
    }
}

namespace
{
// Milliseconds from a change of key, note 81 to note 93, until the output's pitch passes note
// 87 (1244.5 Hz) on its way, with the glide set as given.
double msToMidpoint(float portamento, float glideOn)
{
    OfflineInstrument synth;
    EXPECT_TRUE(synth.loaded()) << synth.error();
    if (!synth.loaded())
        return -1.0;
    synth.set(plainVoice());
    synth.set({{Param::WAVE_OSC1, kTriangular}, {Param::CUT_OFF, kOpenFilter}});
    synth.warmUp();
    synth.press({81});
    synth.render(kSettle);
    // Switched on while the first key sounds: the first key does not glide in.
    synth.set({{Param::ON_GLIDE, glideOn}, {Param::PORTAMENTO, portamento}});
    synth.release({81});
    synth.press({93});
    return measure::msUntilPitchAbove(synth.render(22050), kRate, 1244.508);
}
} // namespace

TEST(RenderedParameters, GlideTakesTheTimeOfItsCurveAtTheOutput)
{
    // Without the switch the pitch jumps: what is measured then is the measurement's own delay.
    const double jump = msToMidpoint(0.6f, 0.0f);
    EXPECT_GE(jump, 0.0);
    EXPECT_LT(jump, 5.0);

    // The glide moves 127 notes in 20 glide times, the time from the curve's table (40 ms at
    // 0.5, 120 ms at 0.6): the six notes to the midpoint take 6 * 20 t / 127. The glide steps
    // once a block, and the pitch is read over two periods: within a millisecond and a half.
    const struct
    {
        float portamento;
        double glideMs;
    } rows[] = {{0.5f, 40.0}, {0.6f, 120.0}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "PORTAMENTO " << row.portamento);
        EXPECT_NEAR(msToMidpoint(row.portamento, 1.0f) - jump, 6.0 * 20.0 * row.glideMs / 127.0,
                    1.5);
    }
}

TEST(RenderedParameters, VolumeScalesTheOutputByItsCurve)
{
    // The level curve's table A, 0, 0.45, 0.85, 1, 1.5, 2: 0.925 at 0.5, 0.65 at 0.3, 2 at the
    // top; 0 silences the output to the last sample. A full sustain holds the note's level.
    OfflineInstrument synth;
    ASSERT_TRUE(synth.loaded()) << synth.error();
    synth.set(plainVoice());
    synth.set(Param::LEVEL_SUSTAIN_VCA, 1.0f);
    synth.warmUp();
    synth.press({57});
    const double reference = measure::rms(settled(synth));
    const struct
    {
        float value;
        double level;
    } rows[] = {{1.0f, 2.0}, {0.3f, 0.65}, {0.5f, 0.925}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "VOLUME " << row.value);
        synth.set(Param::VOLUME, row.value);
        EXPECT_NEAR(decibels(measure::rms(settled(synth)) / reference), decibels(row.level / 0.925),
                    0.05);
    }
    synth.set(Param::VOLUME, 0.0f);
    EXPECT_EQ(measure::peak(settled(synth, 4410)), 0.0);
}

TEST(RenderedParameters, TheExternalInputIsHeardThroughTheFifthMixerChannel)
{
    // A 330 Hz sine at the host's input, the oscillators off, a key held to open the voice.
    // ON_EXT by thirds: the input from 2/3, the amplifier's second output below that (silent
    // here, with nothing else sounding), nothing below 1/3. LEVEL_EXT by the level curve:
    // 0.925 at 0.5, 1.5 at 0.8.
    constexpr double kInputHz = 330.0;
    std::vector<float> input(static_cast<std::size_t>(kWindow));
    for (std::size_t n = 0; n < input.size(); ++n)
        input[n] = static_cast<float>(0.5 * std::sin(2.0 * kPi * kInputHz * n / kRate));
    const auto heard = [&](float onExt, float level)
    {
        OfflineInstrument synth;
        EXPECT_TRUE(synth.loaded()) << synth.error();
        if (!synth.loaded())
            return 0.0;
        synth.set(plainVoice());
        synth.set({{Param::ON_OSC1, 0.0f},
                   {Param::ON_OSC2, 0.0f},
                   {Param::CUT_OFF, kOpenFilter},
                   {Param::LEVEL_SUSTAIN_VCA, 1.0f},
                   {Param::ON_EXT, onExt},
                   {Param::LEVEL_EXT, level}});
        synth.warmUp();
        synth.press({57});
        synth.render(input);
        return measure::toneAmplitude(synth.render(input), kInputHz, kRate);
    };
    const double reference = heard(0.9f, 0.5f);
    EXPECT_GT(reference, 0.01);
    EXPECT_NEAR(decibels(heard(0.9f, 0.8f) / reference), decibels(1.5 / 0.925), 0.05);
    EXPECT_LT(heard(0.5f, 0.8f), 1e-4 * reference);
    EXPECT_LT(heard(0.0f, 0.8f), 1e-4 * reference);
}
