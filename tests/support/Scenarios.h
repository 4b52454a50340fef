#pragma once

#include "InstrumentHarness.h"
#include "ParameterSettings.h"

// The playing situations the engine's cost is measured in, set up on an instrument as a user
// would: parameters, then held keys.
enum class Scenario
{
    DefaultChord,  // the default patch, eight voices holding a chord, chorus and delay off
    FullVoices,    // 32 voices held, all three oscillators, emphasis near the top, the filter
                   // contour on, chorus and delay on
    FullDriven,    // FullVoices plus soft distortion, hard sync and the modulation section
                   // moving the cutoff sample by sample
    Idle,          // 32 voices and no note, chorus and delay on
    OneNote,       // the default patch played polyphonically on 8 voices, one key held
    FullModulated, // FullVoices plus soft distortion, hard sync, the modulation section mixed
                   // half way and moving both the oscillators and the filter, the wheel at 0.7
};

const char* scenarioName(Scenario s);

// The parameters a scenario sets, in order, over the default program.
ParameterSettings scenarioSettings(Scenario s);

// How many keys it holds: keys 36, 37, ... struck together.
int scenarioKeys(Scenario s);

// Sets the parameters at `rate` and strikes the keys; the harness then renders the scenario.
void startScenario(InstrumentHarness& harness, Scenario s, float rate);
