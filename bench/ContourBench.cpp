// The contour generator with all 32 voices held: in a long decay, and settled at the sustain
// level, in time per voice-sample.

#include "BenchCounters.h"
#include "ContourGenerator.h"
#include "GateEvent.h"

#include <benchmark/benchmark.h>

namespace
{
void contour(benchmark::State& state)
{
    const bool settled = state.range(0) != 0;
    ContourGenerator generator;
    ContourSettings settings{};
    settings.contourNumber = 2;
    if (!initVoiceComponent(state, generator, settings, contourSetVoiceCount, 2))
        return;
    generator.setSampleRate(44100.0f);
    GateEvent gates[kNumVoices] = {};
    SignalRecord gateRecords[kNumVoices] = {};
    for (int v = 0; v < kNumVoices; ++v)
    {
        gateRecords[v].kind = kSignalGate;
        gateRecords[v].gate = &gates[v];
        generator.attachGate(&gateRecords[v], v);
        (void)generator.takeOutput(v);
        settings.voice = v;
        settings.attackMs = 1.0f;
        settings.decayMs = settled ? 5.0f : 60000.0f;
        settings.sustainLevel = 0.5f;
        settings.thirdValue = 100.0f;
        generator.set(settings, contourSetTimes);
        gates[v].gate = 1;
    }
    // Through the attack, and for the settled case into the sustain.
    for (int b = 0; b < 200; ++b)
    {
        generator.setReleaseSwitch(1);
        generator.process();
    }
    for (auto _ : state)
    {
        generator.setReleaseSwitch(1);
        generator.process();
        benchmark::ClobberMemory();
    }
    state.counters["per voice-sample"] = perVoiceSample(kNumVoices);
    generator.release();
}
} // namespace

BENCHMARK(contour)->ArgName("settled")->Arg(0)->Arg(1);
BENCHMARK_MAIN();
