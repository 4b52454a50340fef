// The instrument plays what its parameters say: each change, made as a host makes it (from a
// thread that does not render), is measured in the sound of the voice that plays a held note,
// as the engine hears it before the amplifier: pitch in cents, spectrum by harmonics, the
// filter's response, the glide's time. The expectations come from the value curves' tables and
// from the waveforms' own spectra, never from a run of the code.

#include "FrequencyAnalysis.h"
#include "IdealResponses.h"
#include "InstrumentHarness.h"
#include "ParameterSettings.h"
#include "SignalMeasure.h"

#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr int kSettle = 8820;  // 200 ms: waveform weights and smoothed controls settle
constexpr int kWindow = 44100; // one second measured

using Settings = ParameterSettings;

void set(Tessaphon& t, const Settings& settings)
{
    for (const auto& [id, value] : settings)
        t.setParameter(id, value);
}

void hold(InstrumentHarness& h, int note)
{
    MidiBlock midi;
    midi.noteOn(note, 100, 0);
    h.process(midi, 44);
}

std::vector<float> withoutMean(std::vector<float> x)
{
    double sum = 0.0;
    for (float s : x)
        sum += s;
    const auto mean = static_cast<float>(sum / static_cast<double>(x.size()));
    for (float& s : x)
        s -= mean;
    return x;
}

// The settled sound of one source of voice 0.
std::vector<float> settled(InstrumentHarness& h, int32_t source, int samples = kWindow)
{
    h.listen(source, 0, kSettle);
    return withoutMean(h.listen(source, 0, samples));
}

double pitchOf(InstrumentHarness& h, int32_t source)
{
    return measure::frequency(settled(h, source), kRate);
}

double cents(double to, double from)
{
    return 1200.0 * std::log2(to / from);
}

double dB(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// Amplitude of harmonic n relative to the fundamental.
double harmonic(const std::vector<float>& x, double f0, int n)
{
    return measure::harmonicRatio(x, f0, n, kRate);
}
} // namespace

TEST(ParameterSound, TuningParametersMovePitchByTheirCurves)
{
    // Cents from the value curves' tables: master tune 1.189207 and 0.848964 at the ends,
    // 1.0769625 halfway up; fine tune 1.059463 and 0.9438743 at the ends; the ranges by
    // footage; coarse tuning in semitones, 0.25 giving -6 (halves away from zero).
    struct Row
    {
        const char* what;
        Settings before;
        Param::Id id;
        float value;
        int32_t oscillator;
        double cents;
    };
    const Settings osc3On = {{Param::ON_OSC3, 1.0f}};
    const Row rows[] = {
        {"TUNE up", {}, Param::TUNE, 1.0f, srcOsc1, 1200.0 * std::log2(1.189207)},
        {"TUNE down", {}, Param::TUNE, 0.0f, srcOsc1, 1200.0 * std::log2(0.848964)},
        {"TUNE halfway up", {}, Param::TUNE, 0.75f, srcOsc2, 1200.0 * std::log2(1.0769625)},
        {"FINE_OSC2 top", {}, Param::FINE_OSC2, 1.0f, srcOsc2, 1200.0 * std::log2(1.059463)},
        {"FINE_OSC2 leaves oscillator 1", {}, Param::FINE_OSC2, 1.0f, srcOsc1, 0.0},
        {"FINE_OSC3 bottom", osc3On, Param::FINE_OSC3, 0.0f, srcOsc3,
         1200.0 * std::log2(0.9438743)},
        {"RANGE_OSC1 32'", {}, Param::RANGE_OSC1, 1.0f / 6.0f, srcOsc1, -2400.0},
        {"RANGE_OSC1 2'", {}, Param::RANGE_OSC1, 0.99f, srcOsc1, 2400.0},
        {"RANGE_OSC2 4'", {}, Param::RANGE_OSC2, 4.0f / 6.0f, srcOsc2, 1200.0},
        {"RANGE_OSC3 2' from 16'", osc3On, Param::RANGE_OSC3, 6.0f / 7.0f, srcOsc3, 3600.0},
        {"ACCORD_OSC2 top", {}, Param::ACCORD_OSC2, 1.0f, srcOsc2, 1200.0},
        {"ACCORD_OSC2 quarter", {}, Param::ACCORD_OSC2, 0.25f, srcOsc2, -600.0},
        {"ACCORD_OSC3 bottom", osc3On, Param::ACCORD_OSC3, 0.0f, srcOsc3, -1200.0},
        // Oscillator 3 leaves its fixed 261.62 Hz for the key, three semitones below.
        {"KEYB_OSC3", osc3On, Param::KEYB_OSC3, 1.0f, srcOsc3, cents(220.0, 261.62)},
        {"PITCH_BEND full, range one octave", {}, Param::PITCH_BEND, 1.0f, srcOsc1, 1200.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        InstrumentHarness h;
        set(h.instrument(), row.before);
        hold(h, 57); // 220 Hz
        const double before = pitchOf(h, row.oscillator);
        h.instrument().setParameter(row.id, row.value);
        const double after = pitchOf(h, row.oscillator);
        EXPECT_NEAR(cents(after, before), row.cents, 0.2);
    }
}

TEST(ParameterSound, WaveformSwitchesGiveTheirWaveformsSpectra)
{
    // Each waveform at the width its switch gives it: a change into another waveform brings
    // its default width (0.48, 0.29, 0.17), a change within one keeps the width (the default
    // program's square has 0.5), a width set shapes it.
    constexpr float kTriangular = 0.0f;
    constexpr float kSquare = 3.5f / 6.0f;
    struct Row
    {
        const char* what;
        float from;
        float wave;
        float width; // < 0: as the switch leaves it
        double (*spectrum)(double, int);
        double duty;
    };
    const Row rows[] = {
        {"triangular", kSquare, kTriangular, -1.0f, ideal::triangleHarmonic, 0.48},
        {"sawtooth", kSquare, 2.5f / 6.0f, -1.0f, ideal::sawHarmonic, 0.5},
        {"square within square", kSquare, 3.9f / 6.0f, -1.0f, ideal::pulseHarmonic, 0.5},
        {"square from triangular", kTriangular, kSquare, -1.0f, ideal::pulseHarmonic, 0.48},
        {"wide rectangular", kSquare, 4.5f / 6.0f, -1.0f, ideal::pulseHarmonic, 0.29},
        {"narrow rectangular", kSquare, 5.5f / 6.0f, -1.0f, ideal::pulseHarmonic, 0.17},
        {"square of width 0.1", kSquare, kSquare, 0.1f, ideal::pulseHarmonic, 0.1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        InstrumentHarness h;
        hold(h, 57);
        h.instrument().setParameter(Param::WAVE_OSC1, row.from);
        h.process(44);
        h.instrument().setParameter(Param::WAVE_OSC1, row.wave);
        if (row.width >= 0.0f)
            h.instrument().setParameter(Param::WIDTH_OSC1, row.width);
        const std::vector<float> x = settled(h, srcOsc1, 32768);
        const double f0 = measure::frequency(x, kRate);
        for (int n = 2; n <= 5; ++n)
            EXPECT_NEAR(harmonic(x, f0, n), row.spectrum(row.duty, n), 0.01) << "harmonic " << n;
    }

    // The saw-triangle is the triangle with a little saw beneath it: even harmonics appear.
    InstrumentHarness h;
    hold(h, 57);
    h.instrument().setParameter(Param::WAVE_OSC1, 1.5f / 6.0f);
    const std::vector<float> x = settled(h, srcOsc1, 32768);
    const double f0 = measure::frequency(x, kRate);
    EXPECT_GT(harmonic(x, f0, 2), 0.1);
    EXPECT_NEAR(harmonic(x, f0, 3), ideal::triangleHarmonic(0.48, 3), 0.02);
}

// A saw at 110 Hz through the filter alone (no contour, no key tracking): the filter's output
// against its input, harmonic by harmonic, relative to the fundamental.
class FilterResponse
{
public:
    explicit FilterResponse(const Settings& settings)
    {
        set(h.instrument(), {{Param::WAVE_OSC1, 2.5f / 6.0f},
                             {Param::LEVEL_OSC1, 0.2f},
                             {Param::ON_OSC2, 0.0f},
                             {Param::AMOUNT, 0.0f}});
        set(h.instrument(), settings);
        hold(h, 45);
        out = settled(h, srcFilter, 32768);
        in = settled(h, srcMixerBusA, 32768);
        f0 = measure::frequency(in, kRate);
    }

    double relativeGain(int n) const { return gain(n) / gain(1); }
    double f0 = 0.0;

private:
    double gain(int n) const
    {
        return measure::toneAmplitude(out, n * f0, kRate) /
               measure::toneAmplitude(in, n * f0, kRate);
    }

    InstrumentHarness h;
    std::vector<float> out;
    std::vector<float> in;
};

TEST(ParameterSound, CutoffPlacesAFourPoleLowPassResponse)
{
    // Cutoffs from the curve's table (256 Hz at 0.3, 1044 Hz at 0.5, 4176 Hz at 0.7, halfway
    // between 2088 and 4176 at 0.65); four poles at the cutoff: |H| = 1 / (1 + (f / fc)^2)^2.
    const struct
    {
        float value;
        double cutoffHz;
    } rows[] = {{0.3f, 256.0}, {0.5f, 1044.0}, {0.65f, 3132.0}, {0.7f, 4176.0}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "CUT_OFF " << row.value);
        const FilterResponse response({{Param::CUT_OFF, row.value}});
        for (int n : {2, 4, 8, 16, 32})
        {
            const double f = n * response.f0;
            if (f > 2.5 * row.cutoffHz)
                break;
            const double expected = ideal::fourPoleGain(f, row.cutoffHz) /
                                    ideal::fourPoleGain(response.f0, row.cutoffHz);
            EXPECT_NEAR(dB(response.relativeGain(n)), dB(expected), 0.5) << "harmonic " << n;
        }
    }
}

TEST(ParameterSound, EmphasisRaisesAPeakAtTheCutoff)
{
    // At 1044 Hz the ninth harmonic (990 Hz) sits just below the cutoff.
    double previous = -1000.0;
    for (float emphasis : {0.0f, 0.3f, 0.5f, 0.7f})
    {
        SCOPED_TRACE(testing::Message() << "EMPHASIS " << emphasis);
        const FilterResponse response({{Param::CUT_OFF, 0.5f}, {Param::EMPHASIS, emphasis}});
        const double atCutoff = dB(response.relativeGain(9));
        EXPECT_GT(atCutoff, previous + 3.0);
        previous = atCutoff;
    }
    EXPECT_GT(previous, 6.0); // a peak above the passband
}

// Engine blocks from a change of key, note 81 to note 93, until the pitch of oscillator 1
// passes note 87 (1244.5 Hz) on its way, with the glide set as given.
double blocksToMidpoint(float portamento, float glideOn)
{
    InstrumentHarness h;
    h.instrument().setParameter(Param::WAVE_OSC1, 0.0f); // a triangle: clean crossings
    hold(h, 81);
    h.listen(srcOsc1, 0, kSettle);
    set(h.instrument(), {{Param::ON_GLIDE, glideOn}, {Param::PORTAMENTO, portamento}});
    h.process(44);

    MidiBlock midi;
    midi.noteOff(81, 0);
    midi.noteOn(93, 100, 0);
    h.instrument().processEvents(midi.events());
    const std::vector<float> x = h.listen(srcOsc1, 0, 22050);

    // Two periods at a time: the oscillator's cycle jitter alternates long and short ones.
    std::vector<double> crossings;
    for (std::size_t n = 1; n < x.size(); ++n)
        if (x[n - 1] < 0.0f && x[n] >= 0.0f)
            crossings.push_back(static_cast<double>(n - 1) + x[n - 1] / (x[n - 1] - x[n]));
    const double midpointPeriod = kRate / 1244.508;
    for (std::size_t i = 2; i < crossings.size(); ++i)
        if ((crossings[i] - crossings[i - 2]) / 2.0 < midpointPeriod)
            return (crossings[i] + crossings[i - 2]) / 2.0 / kEngineBlockSize;
    return -1.0;
}

TEST(ParameterSound, GlideTakesTheTimeOfItsCurveWhileSwitchedOn)
{
    // Without the switch the pitch jumps: the measurement's own delay is about a block.
    const double jump = blocksToMidpoint(0.6f, 0.0f);
    EXPECT_GE(jump, 0.0);
    EXPECT_LT(jump, 2.0);

    // The glide moves the pitch at a steady rate in notes, 127 notes in 20 glide times, the
    // time from its curve (16 ms at 0.3, 40 ms at 0.5, 120 ms at 0.6): the six notes to the
    // midpoint take 6 / (127 / (20 t)) blocks.
    const struct
    {
        float portamento;
        double glideMs;
    } rows[] = {{0.3f, 16.0}, {0.5f, 40.0}, {0.6f, 120.0}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "PORTAMENTO " << row.portamento);
        const double expected = 6.0 / (127.0 / (20.0 * row.glideMs));
        EXPECT_NEAR(blocksToMidpoint(row.portamento, 1.0f) - jump, expected, 0.75);
    }
}

TEST(ParameterSound, TheLfoRunsAtItsCurvesRateWithItsWaveform)
{
    // The LFO feeds modulation slot 1; its rate from the curve's table (2.5 Hz at 0.5, 14.5 Hz
    // at 0.7), its waveform by sixths: a sine has no harmonics, a square odd ones at 1 / n, a
    // saw every one at 1 / n.
    const struct
    {
        float rate;
        float wave;
        double hz;
        double second, third;
    } rows[] = {{0.5f, 0.0f, 2.5, 0.0, 0.0},
                {0.7f, 0.0f, 14.5, 0.0, 0.0},
                {0.7f, 1.5f / 6.0f, 14.5, 1.0 / 2.0, 1.0 / 3.0},
                {0.7f, 3.5f / 6.0f, 14.5, 0.0, 1.0 / 3.0}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "LFO_RATE " << row.rate << " LFO_WAVE " << row.wave);
        InstrumentHarness h;
        set(h.instrument(), {{Param::TRAPPE_MODUL, 1.0f},
                             {Param::MODULATION01_INPUT, 8.0f}, // LFO
                             {Param::MODULATION01_OUTPUT, 0.0f},
                             {Param::LFO_RATE, row.rate},
                             {Param::LFO_WAVE, row.wave}});
        const std::vector<float> x = settled(h, srcLfo, 2 * kWindow);
        const double hz = measure::frequency(x, kRate);
        EXPECT_NEAR(hz, row.hz, row.hz * 1e-3);
        EXPECT_NEAR(harmonic(x, hz, 2), row.second, 0.02);
        EXPECT_NEAR(harmonic(x, hz, 3), row.third, 0.02);
    }
}

namespace
{
// A phrase of three notes with glide between them, heard as the voice leaves its filter and at
// the instrument's output (both channels summed: the voices' pan is chaotic).
struct Phrase
{
    std::vector<float> voice;
    std::vector<float> output;
};
constexpr int kPhraseNotes[] = {57, 64, 69};
constexpr int kNoteLength = 16384;

Phrase playPhrase(InstrumentHarness& h)
{
    Phrase phrase;
    int previous = -1;
    for (int note : kPhraseNotes)
    {
        MidiBlock midi;
        if (previous >= 0)
            midi.noteOff(previous, 0);
        midi.noteOn(note, 100, 0);
        h.instrument().processEvents(midi.events());
        const std::vector<float> part = h.listen(srcFilter, 0, kNoteLength, &phrase.output);
        phrase.voice.insert(phrase.voice.end(), part.begin(), part.end());
        previous = note;
    }
    return phrase;
}

std::vector<float> slice(const std::vector<float>& x, std::size_t from, std::size_t length)
{
    return std::vector<float>(x.begin() + static_cast<long>(from),
                              x.begin() + static_cast<long>(from + length));
}
} // namespace

TEST(ParameterSound, ARestoredChunkPlaysTheSamePhrase)
{
    InstrumentHarness first;
    set(first.instrument(), richVoice());
    const Phrase original = playPhrase(first);
    std::vector<unsigned char> chunk = chunkOf(first.instrument());

    InstrumentHarness second;
    second.instrument().setChunk(chunk.data(), static_cast<VstInt32>(chunk.size()), false);
    const Phrase restored = playPhrase(second);

    // The same routes in every voice.
    for (int32_t d = 0; d < kModDestinationCount; ++d)
        for (int v = 0; v < kNumVoices; ++v)
            for (int slot = 0; slot < kRouteSlots; ++slot)
                ASSERT_EQ(second.engine().routes().at(d, v, slot),
                          first.engine().routes().at(d, v, slot))
                    << "destination " << d << " voice " << v;

    // The same level envelope, inside the voice and at the output; only the voices' chaotic
    // detune and pan may differ, by a fraction of a cent and of a decibel.
    constexpr std::size_t kEnvelopeWindow = 1024;
    for (std::size_t at = 0; at + kEnvelopeWindow <= original.voice.size(); at += kEnvelopeWindow)
    {
        SCOPED_TRACE(testing::Message() << "window at " << at);
        const double a = measure::rms(slice(original.voice, at, kEnvelopeWindow));
        const double b = measure::rms(slice(restored.voice, at, kEnvelopeWindow));
        EXPECT_NEAR(b, a, 0.01 * a + 1e-6);
        const double c = measure::rms(slice(original.output, at, kEnvelopeWindow));
        const double d = measure::rms(slice(restored.output, at, kEnvelopeWindow));
        EXPECT_NEAR(d, c, 0.02 * c + 1e-6);
    }

    // The same pitch and spectrum on every note, once its glide has ended.
    for (std::size_t note = 0; note < std::size(kPhraseNotes); ++note)
    {
        SCOPED_TRACE(testing::Message() << "note " << kPhraseNotes[note]);
        const std::size_t from = note * kNoteLength + 4096;
        const std::vector<float> a = slice(original.voice, from, 8192);
        const std::vector<float> b = slice(restored.voice, from, 8192);
        const double f0 = 440.0 * std::pow(2.0, (kPhraseNotes[note] - 69) / 12.0) *
                          1.01465; // TUNE 0.55: halfway along the first step up
        const double pitchA = spectrum::peakFrequency(a, f0, kRate);
        EXPECT_NEAR(cents(spectrum::peakFrequency(b, f0, kRate), pitchA), 0.0, 0.5);
        for (int n = 1; n <= 6; ++n)
            EXPECT_NEAR(dB(measure::toneAmplitude(b, n * pitchA, kRate)),
                        dB(measure::toneAmplitude(a, n * pitchA, kRate)), 0.5)
                << "harmonic " << n;
    }
}
