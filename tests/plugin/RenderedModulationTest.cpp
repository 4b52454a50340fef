// The six modulation slots heard at the output of tessaphon.so: each slot joins a chosen source
// to a chosen destination and scales it by its amount, measured on one voice as the change the
// source makes (a vibrato's rate and depth, a pitch in cents, a level in decibels); choosing
// "Off" for the slot's destination or source takes the modulation out of every voice, heard in
// a chord of 32 notes. The expectations come from the amount curve's table, the destinations'
// scales (24 semitones a unit of pitch, 10^(3 s) of the amplifier's level, 10^(2 s) of a mixer
// level, 1 + s of a contour's level) and the sources' values, never from a run of the code.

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
constexpr int kWindow = 32768;
constexpr int kChordWindow = 16384; // semitones from kLowestKey lie six bins apart
constexpr int kVoices = 32;
constexpr int kLowestKey = 60;

// The slots' lists by item; "Off" is the item after the last of each.
constexpr float kDestinationOff = 32.0f;
constexpr float kSourceOff = 12.0f;
constexpr float kOsc1Pitch = 0.0f;
constexpr float kMixerLevel1 = 2.0f;
constexpr float kLoudnessLevel = 20.0f;
constexpr float kAmpLevel = 24.0f;
constexpr float kOsc12Pitch = 27.0f;
constexpr float kFromLoudnessContour = 2.0f;
constexpr float kFromWheel = 4.0f;
constexpr float kFromExpression = 6.0f;
constexpr float kFromVelocity = 7.0f;
constexpr float kFromLfo = 8.0f;
constexpr float kFromKeyboard = 9.0f;

// The amount curve has 64 points; a value of i / 63 reads point i.
float amountPoint(int i)
{
    return static_cast<float>(i) / 63.0f;
}

Param::Id slotDestination(int slot)
{
    return static_cast<Param::Id>(Param::MODULATION01_OUTPUT + 2 * slot);
}

Param::Id slotSource(int slot)
{
    return static_cast<Param::Id>(Param::MODULATION01_INPUT + 2 * slot);
}

Param::Id slotAmount(int slot)
{
    return static_cast<Param::Id>(Param::MODULATION01_AMOUNT + slot);
}

double noteHz(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Triangles through the open filter at a steady level; the slots switched on with slot
// `slot` routed from `source` to `destination` by `amount`.
void route(OfflineInstrument& synth, int slot, float source, float destination, float amount)
{
    synth.set(plainVoice());
    synth.set({{Param::WAVE_OSC1, 0.0f},
               {Param::CUT_OFF, 0.9f},
               {Param::TEMPS_DECAY_VCA, 0.2f},
               {Param::LEVEL_SUSTAIN_VCA, 1.0f},
               {Param::TRAPPE_MODUL, 1.0f},
               {slotSource(slot), source},
               {slotDestination(slot), destination},
               {slotAmount(slot), amount}});
}

// The settled sound of a key.
std::vector<float> play(OfflineInstrument& synth, int key, int velocity)
{
    synth.press({key}, velocity);
    synth.render(kSettle);
    const std::vector<float> x = synth.render(kWindow);
    synth.release({key});
    return x;
}

// A chord of 32 keys from kLowestKey on, one voice each: key k takes voice k + 1 round the
// ring, and voice v sounds v / 32 x 0.22 x 0.1 sharp (the polyphonic spread).
struct ChordNote
{
    double expectedHz, hz, amplitude;
};

std::vector<ChordNote> playChord(OfflineInstrument& synth, int velocity)
{
    std::vector<int> keys;
    for (int k = 0; k < kVoices; ++k)
        keys.push_back(kLowestKey + k);
    synth.press(keys, velocity);
    synth.render(kSettle);
    const spectrum::Analysis out(synth.render(kChordWindow), kRate);
    synth.release(keys);
    std::vector<ChordNote> notes;
    for (int k = 0; k < kVoices; ++k)
    {
        const int voice = (k + 1) % kVoices;
        const double hz = noteHz(kLowestKey + k) * (1.0 + voice / 32.0 * 0.22 * 0.1);
        notes.push_back(ChordNote{hz, out.peakFrequency(hz, 3), out.amplitudeAt(hz)});
    }
    return notes;
}
} // namespace

TEST(RenderedModulation, TheLfoThroughASlotIsAVibratoAtItsRate)
{
    // Slot 1 from the LFO (a sine at 4 Hz, LFO_RATE 0.6) to oscillator 1's pitch by 0.02
    // (point 40): 24 x 0.02 semitones, 48 cents either way, four times a second.
    OfflineInstrument synth;
    ASSERT_TRUE(synth.loaded()) << synth.error();
    route(synth, 0, kFromLfo, kOsc1Pitch, amountPoint(40));
    synth.set(Param::LFO_RATE, 0.6f);
    synth.warmUp();
    const std::vector<measure::PitchPoint> track = measure::pitchTrack(play(synth, 69, 100), kRate);
    const auto [lowest, highest] = std::minmax_element(
        track.begin(), track.end(), [](const auto& a, const auto& b) { return a.hz < b.hz; });
    EXPECT_NEAR(measure::cents(highest->hz, 440.0), 48.0, 3.0);
    EXPECT_NEAR(measure::cents(lowest->hz, 440.0), -48.0, 3.0);
    EXPECT_NEAR(measure::swingRate(track, 440.0, kRate), 4.0, 0.04);
}

namespace
{
// The wheel and expression are smoothed once a block with a coefficient made for 3 ms of
// samples: they take 132 ms a time constant, and settle to 1e-4 in 1.2 s.
constexpr int kControllerSettle = 52920;

// What one voice sounds in one state of the source: a key, its velocity, the settings that
// move the source and the frames they take to settle.
struct SourceState
{
    int key;
    int velocity;
    ParameterSettings settings;
    int settleFrames = 0;
};

enum class Heard
{
    Pitch, // cents
    Level, // decibels
};

struct SlotRow
{
    const char* what;
    int slot;
    float source, destination, amount;
    ParameterSettings voice;
    SourceState from, to;
    Heard heard;
    double change; // from `from` to `to`
};

void enter(OfflineInstrument& synth, const SourceState& state)
{
    synth.set(state.settings);
    synth.render(state.settleFrames);
}

double measureState(OfflineInstrument& synth, const SourceState& state, Heard heard)
{
    enter(synth, state);
    const std::vector<float> x = play(synth, state.key, state.velocity);
    return heard == Heard::Pitch ? measure::frequency(x, kRate) : measure::rms(x);
}

// The row's slot routed and its voice set, ready to play.
void prepare(OfflineInstrument& synth, const SlotRow& row)
{
    route(synth, row.slot, row.source, row.destination, row.amount);
    synth.set(row.voice);
    synth.warmUp();
}

double changeBetween(double from, double to, Heard heard)
{
    return heard == Heard::Pitch ? measure::cents(to, from) : measure::decibels(to / from);
}

std::vector<SlotRow> slotRows()
{
    const ParameterSettings osc2Alone = {
        {Param::LEVEL_OSC1, 0.0f}, {Param::LEVEL_OSC2, 0.5f}, {Param::WAVE_OSC2, 0.0f}};
    // Amount points: 40 is 0.02, 56 is 0.2, 57 is 0.3, 59 is 0.5. The keyboard source is
    // (key - 41) x 0.22222222 / 12; the velocity source velocity / 127 (127 plays as 126).
    return {
        {"slot 1: LFO to oscillator 1's pitch",
         0,
         kFromLfo,
         kOsc1Pitch,
         amountPoint(40),
         {},
         {69, 100, {{Param::LFO_RATE, 0.6f}}},
         {69, 100, {}},
         Heard::Pitch,
         0.0},
        {"slot 2: keyboard to oscillator 1's pitch, an octave up",
         1,
         kFromKeyboard,
         kOsc1Pitch,
         amountPoint(56),
         {},
         {57, 100, {}},
         {69, 100, {}},
         Heard::Pitch,
         1200.0 + 100.0 * 24.0 * 0.2 * 12.0 * 0.22222222 / 12.0},
        {"slot 3: wheel to the amplifier's level, the wheel to 0.5",
         2,
         kFromWheel,
         kAmpLevel,
         amountPoint(57),
         {},
         {69, 100, {{Param::MODULATION_WHEEL_CONTROL, 0.0f}}},
         {69, 100, {{Param::MODULATION_WHEEL_CONTROL, 0.5f}}, kControllerSettle},
         Heard::Level,
         20.0 * 3.0 * 0.3 * 0.5},
        {"slot 4: velocity to oscillator 1's mixer level, 64 to 127",
         3,
         kFromVelocity,
         kMixerLevel1,
         amountPoint(57),
         {},
         {69, 64, {}},
         {69, 127, {}},
         Heard::Level,
         20.0 * 2.0 * 0.3 * (126.0 - 64.0) / 127.0},
        {"slot 5: loudness contour to oscillators 1 and 2's pitch, sustain 0.3921 to 1",
         4,
         kFromLoudnessContour,
         kOsc12Pitch,
         amountPoint(56),
         osc2Alone,
         {69, 100, {{Param::LEVEL_SUSTAIN_VCA, 0.5f}}},
         {69, 100, {{Param::LEVEL_SUSTAIN_VCA, 1.0f}}},
         Heard::Pitch,
         100.0 * 24.0 * 0.2 * (1.0 - 0.3921)},
        {"slot 6: expression to the loudness contour's level, 0 to 0.5",
         5,
         kFromExpression,
         kLoudnessLevel,
         amountPoint(59),
         {},
         {69, 100, {{Param::LEVEL_SUSTAIN_VCA, 0.5f}, {Param::EXPRESSION, 0.0f}}},
         {69, 100, {{Param::EXPRESSION, 0.5f}}, kControllerSettle},
         Heard::Level,
         20.0 * std::log10(1.0 + 0.5 * 0.5)},
    };
}
} // namespace

TEST(RenderedModulation, EachSlotModulatesItsDestinationByItsSourceAndAmount)
{
    for (const SlotRow& row : slotRows())
    {
        if (row.slot == 0)
            continue; // the vibrato has its own test
        SCOPED_TRACE(row.what);
        OfflineInstrument synth;
        ASSERT_TRUE(synth.loaded()) << synth.error();
        prepare(synth, row);
        const double from = measureState(synth, row.from, row.heard);
        const double to = measureState(synth, row.to, row.heard);
        EXPECT_NEAR(changeBetween(from, to, row.heard), row.change,
                    row.heard == Heard::Pitch ? 1.0 : 0.1);
    }
}

TEST(RenderedModulation, OffTakesTheModulationOutOfEveryVoice)
{
    // With the slot's destination (slots 1, 3, 5) or source (2, 4, 6) set to Off, every note
    // of a chord on 32 voices sounds unmodulated: at its own pitch, and at the same level
    // whatever the source does.
    for (const SlotRow& row : slotRows())
    {
        SCOPED_TRACE(row.what);
        OfflineInstrument synth;
        ASSERT_TRUE(synth.loaded()) << synth.error();
        prepare(synth, row);
        measureState(synth, row.to, row.heard); // the route sounds first
        if (row.slot % 2 == 0)
            synth.set(slotDestination(row.slot), kDestinationOff);
        else
            synth.set(slotSource(row.slot), kSourceOff);
        synth.set({{Param::POLY_ON, 1.0f}, {Param::NBR_VOIES, 9.0f}});

        // A pitch is heard against the note's own; a level against the source's other state.
        std::vector<ChordNote> from;
        if (row.heard == Heard::Level)
        {
            enter(synth, row.from);
            from = playChord(synth, row.from.velocity);
        }
        enter(synth, row.to);
        const std::vector<ChordNote> to = playChord(synth, row.to.velocity);
        for (int k = 0; k < kVoices; ++k)
        {
            SCOPED_TRACE(testing::Message() << "note " << kLowestKey + k);
            if (row.heard == Heard::Pitch)
                EXPECT_NEAR(measure::cents(to[k].hz, to[k].expectedHz), 0.0, 2.0);
            else
                EXPECT_NEAR(measure::decibels(to[k].amplitude / from[k].amplitude), 0.0, 0.5);
        }
    }
}
