/*
 * Turns normalised values into table entries for waveforms and ranges, along with the engine
 * settings and display texts that go with them. stepIndex picks the entry, and the coarse value
 * becomes an offset whose span depends on the range. The two waveform functions share chooseWave
 * and may write to the caller's width, so even a call made only for display can change it. The
 * tables themselves are constant.
 */
#include "StepSelectors.h"

#include "BoundedText.h"
#include "ValueCurves.h"

#include <cmath>

namespace
{
constexpr int kSixths = 6;
constexpr int kSevenths = 7;

// The shape numbers do not follow the order of the sixths, so they are listed rather than
// computed.
constexpr LfoWaveItem kLfoWaves[kSixths] = {{"sine", 64},   {"saw down", 67}, {"saw up", 66},
                                            {"square", 65}, {"noise", 69},    {"randS&H", 70}};

constexpr const char* kRangeNames[kSixths] = {"Low", "32'", "16'", "8'", "4'", "2'"};
constexpr const char* kOsc3RangeNames[kSevenths] = {"LowMono", "Low", "32'", "16'",
                                                    "8'",      "4'",  "2'"};
// The low ranges must stay first in kOsc3RangeNames, because the code tests for them with "index <
// 2".
constexpr int kOsc3LowRanges = 2; // "LowMono" and "Low"

// Coarse spans: the footages and oscillators 1 and 2 tune an octave either way, oscillator 3's
// low ranges four.
constexpr int kFootageScale = 24;
constexpr int kFootageCentre = 12;
constexpr int kLowScale = 96;
constexpr int kLowCentre = 48;

struct Waveform
{
    const char* name;
    int32_t mix[4];   // waveMix: saw, pulse, triangle, saw-triangle
    int32_t switchOn; // oscillator 3's inverted saw
    bool widthCounts; // the width shapes this waveform
    float width;      // where the width counts its default, else the width it is set to
};

// The last three rows send the same mix and differ only in name and default width, so the stored
// width is what makes them sound different.
constexpr Waveform kOscWaves[kSixths] = {
    {"triangular", {0, 0, 1, 0}, 0, true, 0.48f},
    {"saw-triangular", {0, 0, 1, 1}, 0, true, 0.48f},
    {"sawtooth", {1, 0, 0, 0}, 0, false, 0.5f},
    {"square", {0, 1, 0, 0}, 0, true, 0.48f},
    {"wide rectangular", {0, 1, 0, 0}, 0, true, 0.29f},
    {"narrow rectangular", {0, 1, 0, 0}, 0, true, 0.17f},
};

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

// Moving from "square" to "wide rectangular" with applyDefaults sets the width to 0.29 and the
// text to "0.29 "; without applyDefaults the stored width stays and only the name changes.
WaveChoice chooseWave(const Waveform (&waves)[kSixths], Oscillator oscillator, float wave,
                      float& width, bool applyDefaults, float previousWave)
{
    WaveChoice choice{};
    copyText(choice.widthText, sizeof choice.widthText, "0.0");
    const int sixth = stepIndex(wave, kSixths);
    const Waveform& chosen = waves[sixth];
    choice.name = chosen.name;
    // Oscillator 3 has no saw-triangle: its fourth switch is left alone.
    choice.mixSwitches = oscillator == Oscillator::Third ? 3 : 4;
    for (int i = 0; i < 4; ++i)
        choice.waveMix[i] = chosen.mix[i];
    choice.setsSwitchOn = oscillator == Oscillator::Third;
    choice.switchOn = chosen.switchOn;

    // A fixed width is stored whatever applyDefaults says, and the text keeps the "0.0" set above.
    if (!chosen.widthCounts)
    {
        width = chosen.width;
        choice.waveValue = chosen.width;
        return choice;
    }
    // Movement inside the same sixth keeps the width the user has set.
    if (applyDefaults && stepIndex(previousWave, kSixths) != sixth)
        width = chosen.width;
    // A NaN or infinite width is shown and sent as 0, but the stored width is left as it is.
    const float shown = std::isfinite(width) ? width : 0.0f;
    choice.waveValue = shown;
    formatText(choice.widthText, sizeof choice.widthText, "%.2f ", shown);
    return choice;
}
} // namespace

const LfoWaveItem& lfoWaveItem(float value)
{
    return kLfoWaves[stepIndex(value, kSixths)];
}

RangeItem oscRangeItem(float range, float coarse)
{
    const int sixth = stepIndex(range, kSixths);
    return {kRangeNames[sixth], sixth, coarseOffset(coarse, kFootageScale, kFootageCentre), 0};
}

RangeItem osc3RangeItem(float range, float coarse)
{
    const int seventh = stepIndex(range, kSevenths);
    if (seventh < kOsc3LowRanges)
        return {kOsc3RangeNames[seventh], 0, coarseOffset(coarse, kLowScale, kLowCentre),
                seventh == 0 ? 1 : 0};
    // Skipping "LowMono" lines the index up with oscRangeItem: "32'" is seventh 2 here and gives
    // rangeIndex 1 in both.
    return {kOsc3RangeNames[seventh], seventh - 1,
            coarseOffset(coarse, kFootageScale, kFootageCentre), 0};
}

WaveChoice oscWaveChoice(float wave, float& width, bool applyDefaults, float previousWave)
{
    return chooseWave(kOscWaves, Oscillator::FirstOrSecond, wave, width, applyDefaults,
                      previousWave);
}

WaveChoice osc3WaveChoice(float wave, float& width, bool applyDefaults, float previousWave)
{
    return chooseWave(kOsc3Waves, Oscillator::Third, wave, width, applyDefaults, previousWave);
}

void formatCoarseTune(float range, float coarse, char* text, std::size_t capacity, bool fixedSpan)
{
    // With fixedSpan the range value is not looked at. Otherwise this low test must match the one
    // in osc3RangeItem, or the text would differ from the offset sent.
    const bool low = !fixedSpan && stepIndex(range, kSevenths) < kOsc3LowRanges;
    const int32_t offset = low ? coarseOffset(coarse, kLowScale, kLowCentre)
                               : coarseOffset(coarse, kFootageScale, kFootageCentre);
    formatText(text, capacity, "%d semi-tone", static_cast<int>(offset));
}
