#pragma once

// The table of situations whose renders stand for the instrument's sound: the benchmark
// scenarios, each waveform, sync, the saturators, the arpeggiator, the chorus types and the
// delay, at several rates and host block sizes. Each is played on a fresh instance of a
// tessaphon.so through the offline host from its parameters alone (never a preset file), so
// that two builds of the module can be compared sample by sample, and a build against the
// checksums it is expected to give.
//
//     for (const RenderScenario& s : renderScenarios())
//         std::uint64_t sum = fingerprint(renderScenario(tessaphonModulePath(), s));

#include "OfflineHost.h"
#include "ParameterSettings.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int kRandomHostBlocks = 0; // host blocks of sizes drawn from 1 to 700

struct RenderScenario
{
    std::string name;
    float rate;
    int hostBlock;              // frames per processing call, or kRandomHostBlocks
    ParameterSettings settings; // set in order over the default program
    std::vector<int> keys;      // struck together before the first frame
    int frames;
    bool hostTempo = false; // the host answers for its time info, at 120 beats a minute
};

const std::vector<RenderScenario>& renderScenarios();

// A fresh instance of the module at `modulePath` plays the scenario; the module stays loaded.
// An empty render when the module does not load.
StereoBlock renderScenario(const std::string& modulePath, const RenderScenario& scenario);

// The same scenario on an instance linked into the test (InstrumentHarness), its engine running
// its plain paths or its fast ones.
StereoBlock renderScenarioInProcess(const RenderScenario& scenario, bool plainPaths);

// A checksum of every bit of both channels, frame by frame.
std::uint64_t fingerprint(const StereoBlock& render);

// The first frame at which two renders differ in any bit of either channel (or in length);
// -1 when they are the same.
long firstDifference(const StereoBlock& a, const StereoBlock& b);
