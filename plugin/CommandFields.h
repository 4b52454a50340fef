#pragma once

// The step selectors and the detune written into the engine's command fields: each fills the
// EngineMessage fields of the command it serves (without sending anything) and gives the item's
// name. The message is the caller's: the engine's owner passes the one it sends.

#include "engine/EngineMessage.h"
#include "parameters/StepSelectors.h"
#include "parameters/ValueCurves.h"

#include <array>

// LFO waveform: shape (cmdLfo).
const char* lfoWaveFromValue(float value, EngineMessage& message);

// Range of oscillator 1 or 2: rangeIndex, coarseIndex, switchOn (cmdOsc1Range, cmdOsc2Range).
const char* oscRangeFromValue(float range, float coarse, EngineMessage& message);

// Range of oscillator 3: rangeIndex, coarseIndex, switchOn (cmdOsc3Range).
const char* osc3RangeFromValue(float range, float coarse, EngineMessage& message);

// Waveform of oscillator 1 or 2: waveMix (all four switches) and waveValue (cmdOsc1Wave,
// cmdOsc2Wave); the width as oscWaveChoice leaves it.
WaveChoice oscWaveFromValue(float wave, float& width, EngineMessage& message, bool applyDefaults,
                            float previousWave);

// Waveform of oscillator 3: waveMix (saw, pulse, triangle; the fourth switch is left as it is),
// switchOn (1 for the inverted saw) and waveValue (cmdOsc3Wave).
WaveChoice osc3WaveFromValue(float wave, float& width, EngineMessage& message, bool applyDefaults,
                             float previousWave);

// The detune's two commands, in the order they are sent.
struct DetuneCommand
{
    EngineCommand command;
    float fineRatio;
};
std::array<DetuneCommand, 2> detuneCommands(float detune, float poly, float unison);
