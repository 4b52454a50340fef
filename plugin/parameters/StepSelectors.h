#pragma once

// Step selectors: a normalised value picks one of a few waveforms or ranges. Each gives the
// item's name and the settings the engine's command for it takes (the instrument writes them
// into its engine message, CommandFields.h); nothing here knows the engine.

#include <cstddef>
#include <cstdint>

// LFO waveform by sixths, with the cmdLfo shape it selects.
struct LfoWaveItem
{
    const char* name;
    int32_t shape;
};
const LfoWaveItem& lfoWaveItem(float value);

// An oscillator's range: the range command's rangeIndex, coarseIndex and switchOn.
struct RangeItem
{
    const char* name;
    int32_t rangeIndex;
    int32_t coarseIndex;
    int32_t switchOn;
};

// Range of oscillator 1 or 2 by sixths, "Low" to "2'": rangeIndex 0-5, coarseIndex from the
// coarse value (-12 to 12), switchOn 0.
RangeItem oscRangeItem(float range, float coarse);

// Range of oscillator 3 by sevenths, "LowMono", "Low", then "32'" to "2'": the two low ranges
// give rangeIndex 0 and a coarseIndex of -48 to 48, "LowMono" alone switchOn 1.
RangeItem osc3RangeItem(float range, float coarse);

// The waveform an oscillator's wave value picks, with the text its width shows and the wave
// command's fields.
struct WaveChoice
{
    const char* name;
    char widthText[48]; // "0.0" where the width does not count, else the width as "%.2f "
    int32_t waveMix[4]; // saw, pulse, triangle, saw-triangle
    int mixSwitches;    // how many of waveMix the command sets: oscillator 3 has no saw-triangle
    bool setsSwitchOn;  // oscillator 3 only: switchOn selects the inverted saw
    int32_t switchOn;
    float waveValue;
};

// Waveform of oscillator 1 or 2 by sixths. The width is the stored width; the sawtooth sets it
// to 0.5, and with `applyDefaults` a change into another sixth than `previousWave`'s sets the
// waveform's default width.
WaveChoice oscWaveChoice(float wave, float& width, bool applyDefaults, float previousWave);

// Waveform of oscillator 3 by sixths: both saws set the width to 0; defaults as for
// oscillators 1 and 2.
WaveChoice osc3WaveChoice(float wave, float& width, bool applyDefaults, float previousWave);

// The coarse tuning text "%d semi-tone". With `fixedSpan` (oscillator 2) the offset spans -12 to
// 12; without it (oscillator 3) -48 to 48 while the range value selects "LowMono" or "Low".
void formatCoarseTune(float range, float coarse, char* text, std::size_t capacity, bool fixedSpan);
