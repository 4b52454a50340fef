/*
 * Turns normalised selector values into the waveform, range and tuning fields of an engine
 * message, and into the names and texts shown for them. A value is first cut into equal steps, and
 * the step number indexes a constant table or sets the fields directly. Both waveform functions
 * share one routine that differs by table and by oscillator kind; it may also rewrite the caller's
 * stored width. Nothing is kept between calls, so the caller supplies the previous wave value when
 * a change has to be noticed.
 */
#include "StepSelectors.h"

#include "BoundedText.h"
#include "ValueCurves.h"

#include <cmath>

namespace
{
// The step counts are also the table lengths: stepIndex must answer 0 to count - 1, because its
// result is used as an index directly.
constexpr int kSixths = 6;
constexpr int kSevenths = 7;

struct LfoWave
{
    const char* name;
    int32_t shape;
};
constexpr LfoWave kLfoWaves[kSixths] = {{"sine", 64},   {"saw down", 67}, {"saw up", 66},
                                        {"square", 65}, {"noise", 69},    {"randS&H", 70}};

constexpr const char* kRangeNames[kSixths] = {"Low", "32'", "16'", "8'", "4'", "2'"};
constexpr const char* kOsc3RangeNames[kSevenths] = {"LowMono", "Low", "32'", "16'",
                                                    "8'",      "4'",  "2'"};
constexpr int kOsc3LowRanges = 2; // "LowMono" and "Low"

// Coarse spans: the footages and oscillators 1 and 2 tune an octave either way, oscillator 3's
// low ranges four.
constexpr int kFootageScale = 24;
// A scale of 24 about a centre of 12 gives -12 to 12; the low pair, 96 about 48, gives -48 to 48.
constexpr int kFootageCentre = 12;
constexpr int kLowScale = 96;
constexpr int kLowCentre = 48;

struct Waveform
{
    const char* name;
    int32_t mix[4];   // waveMix: saw, pulse, triangle, saw-triangle
    // Copied to the message for oscillator 3 only, so the entries for oscillators 1 and 2 have no
    // effect.
    int32_t switchOn; // oscillator 3's inverted saw
    bool widthCounts; // the width shapes this waveform
    float width;      // where the width counts its default, else the width it is set to
};

constexpr Waveform kOscWaves[kSixths] = {
    {"triangular", {0, 0, 1, 0}, 0, true, 0.48f},
    {"saw-triangular", {0, 0, 1, 1}, 0, true, 0.48f},
    {"sawtooth", {1, 0, 0, 0}, 0, false, 0.5f},
    {"square", {0, 1, 0, 0}, 0, true, 0.48f},
    {"wide rectangular", {0, 1, 0, 0}, 0, true, 0.29f},
    {"narrow rectangular", {0, 1, 0, 0}, 0, true, 0.17f},
};

// The inverted saw and the sawtooth have the same mix; switchOn alone tells them apart.
constexpr Waveform kOsc3Waves[kSixths] = {
    {"triangular", {0, 0, 1, 0}, 0, true, 0.48f},
    {"inverted saw", {1, 0, 0, 0}, 1, false, 0.0f},
    {"sawtooth", {1, 0, 0, 0}, 0, false, 0.0f},
    {"square", {0, 1, 0, 0}, 0, true, 0.48f},
    {"wide rectangular", {0, 1, 0, 0}, 0, true, 0.29f},
    {"narrow rectangular", {0, 1, 0, 0}, 0, true, 0.17f},
};

enum class Oscillator
{
    FirstOrSecond,
    Third
};

// Fills the message for the chosen waveform and settles the width, which is read and written
// through the caller's reference. The previous wave matters only with applyDefaults.
WaveChoice chooseWave(const Waveform (&waves)[kSixths], Oscillator oscillator, float wave,
                      float& width, EngineMessage& message, bool applyDefaults, float previousWave)
{
    WaveChoice choice{};
    copyText(choice.widthText, sizeof choice.widthText, "0.0");
    const int sixth = stepIndex(wave, kSixths);
    const Waveform& chosen = waves[sixth];
    choice.name = chosen.name;
    // Oscillator 3 has no saw-triangle: its fourth switch is left alone.
    const int switches = oscillator == Oscillator::Third ? 3 : 4;
    for (int i = 0; i < switches; ++i)
        message.waveMix[i] = chosen.mix[i];
    if (oscillator == Oscillator::Third)
        message.switchOn = chosen.switchOn;

    if (!chosen.widthCounts)
    {
        // The stored width is overwritten even without applyDefaults, and the old one is not
        // remembered. On oscillator 1, a square at 0.30 switched to sawtooth and back without
        // defaults comes back at 0.50.
        width = chosen.width;
        message.waveValue = chosen.width;
        return choice;
    }
    // Steps are compared, not raw values, so a move within one waveform keeps the user's width. A
    // change from square to narrow rectangular sets 0.17, and the text becomes "0.17 ".
    if (applyDefaults && stepIndex(previousWave, kSixths) != sixth)
        width = chosen.width;
    // An infinite or NaN width is sent and shown as 0, while the stored width keeps its value.
    const float shown = std::isfinite(width) ? width : 0.0f;
    message.waveValue = shown;
    formatText(choice.widthText, sizeof choice.widthText, "%.2f ", shown);
    return choice;
}
} // namespace

const char* lfoWaveFromValue(float value, EngineMessage& message)
{
    const LfoWave& wave = kLfoWaves[stepIndex(value, kSixths)];
    message.shape = wave.shape;
    return wave.name;
}

const char* oscRangeFromValue(float range, float coarse, EngineMessage& message)
{
    const int sixth = stepIndex(range, kSixths);
    message.rangeIndex = sixth;
    message.coarseIndex = coarseOffset(coarse, kFootageScale, kFootageCentre);
    // Cleared explicitly because the message is reused between commands and may still hold another
    // command's switch.
    message.switchOn = 0;
    return kRangeNames[sixth];
}

const char* osc3RangeFromValue(float range, float coarse, EngineMessage& message)
{
    const int seventh = stepIndex(range, kSevenths);
    if (seventh < kOsc3LowRanges)
    {
        message.rangeIndex = 0;
        message.coarseIndex = coarseOffset(coarse, kLowScale, kLowCentre);
        message.switchOn = seventh == 0 ? 1 : 0;
    }
    else
    {
        // The two low ranges share index 0, so the footages move down by one: "32'" is step 2 here
        // and gives 1, the same index it has for oscillators 1 and 2; "2'" is step 6 and gives 5.
        message.rangeIndex = seventh - 1;
        message.coarseIndex = coarseOffset(coarse, kFootageScale, kFootageCentre);
        message.switchOn = 0;
    }
    return kOsc3RangeNames[seventh];
}

WaveChoice oscWaveFromValue(float wave, float& width, EngineMessage& message, bool applyDefaults,
                            float previousWave)
{
    return chooseWave(kOscWaves, Oscillator::FirstOrSecond, wave, width, message, applyDefaults,
                      previousWave);
}

WaveChoice osc3WaveFromValue(float wave, float& width, EngineMessage& message, bool applyDefaults,
                             float previousWave)
{
    return chooseWave(kOsc3Waves, Oscillator::Third, wave, width, message, applyDefaults,
                      previousWave);
}

void formatCoarseTune(float range, float coarse, char* text, std::size_t capacity, bool fixedSpan)
{
    // With fixedSpan the range value is not looked at. Otherwise the test must match the one in
    // osc3RangeFromValue, or the text would show another offset than the engine receives.
    const bool low = !fixedSpan && stepIndex(range, kSevenths) < kOsc3LowRanges;
    const int32_t offset = low ? coarseOffset(coarse, kLowScale, kLowCentre)
                               : coarseOffset(coarse, kFootageScale, kFootageCentre);
    formatText(text, capacity, "%d semi-tone", static_cast<int>(offset));
}
