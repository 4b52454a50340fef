#pragma once

// Step selectors: a normalised value picks one of a few waveforms or ranges. Each writes the
// EngineMessage fields of the command it serves (without sending anything) and gives the item's
// name. The message is the caller's: the engine's owner passes the one it sends, any other
// thread a message of its own.

#include "EngineMessage.h"

#include <cstddef>

// LFO waveform by sixths: shape (cmdLfo).
const char* lfoWaveFromValue(float value, EngineMessage& message);

// Range of oscillator 1 or 2 by sixths, "Low" to "2'": rangeIndex 0-5, coarseIndex from the
// coarse value (-12 to 12), switchOn 0 (cmdOsc1Range, cmdOsc2Range).
const char* oscRangeFromValue(float range, float coarse, EngineMessage& message);

// Range of oscillator 3 by sevenths, "LowMono", "Low", then "32'" to "2'": the two low ranges
// give rangeIndex 0 and a coarseIndex of -48 to 48, "LowMono" alone switchOn 1 (cmdOsc3Range).
const char* osc3RangeFromValue(float range, float coarse, EngineMessage& message);

// The waveform an oscillator's wave value picks, with the text its width shows.
struct WaveChoice
{
    const char* name;
    char widthText[48]; // "0.0" where the width does not count, else the width as "%.2f "
};

// Waveform of oscillator 1 or 2 by sixths: waveMix (all four switches) and waveValue
// (cmdOsc1Wave, cmdOsc2Wave). The width is the stored width; the sawtooth sets it to 0.5, and
// with `applyDefaults` a change into another sixth than `previousWave`'s sets the waveform's
// default width.
WaveChoice oscWaveFromValue(float wave, float& width, EngineMessage& message, bool applyDefaults,
                            float previousWave);

// Waveform of oscillator 3 by sixths: waveMix (saw, pulse, triangle; the fourth switch is left
// as it is), switchOn (1 for the inverted saw) and waveValue (cmdOsc3Wave). Both saws set the
// width to 0; defaults as for oscillators 1 and 2.
WaveChoice osc3WaveFromValue(float wave, float& width, EngineMessage& message, bool applyDefaults,
                             float previousWave);

// The coarse tuning text "%d semi-tone". With `fixedSpan` (oscillator 2) the offset spans -12 to
// 12; without it (oscillator 3) -48 to 48 while the range value selects "LowMono" or "Low".
void formatCoarseTune(float range, float coarse, char* text, std::size_t capacity, bool fixedSpan);
