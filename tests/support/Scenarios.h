#pragma once

#include "InstrumentHarness.h"

// The playing situations the engine's cost is measured in, set up on an instrument as a user
// would: parameters, then held keys.
enum class Scenario
{
    DefaultChord, // the default patch, eight voices holding a chord, chorus and delay off
    FullVoices,   // 32 voices held, all three oscillators, emphasis near the top, the filter
                  // contour on, chorus and delay on
    FullDriven,   // FullVoices plus soft distortion, hard sync and the modulation section
                  // moving the cutoff sample by sample
    Idle,         // 32 voices and no note, chorus and delay on
};

const char* scenarioName(Scenario s);

// Sets the parameters at `rate` and strikes the keys; the harness then renders the scenario.
void startScenario(InstrumentHarness& harness, Scenario s, float rate);
