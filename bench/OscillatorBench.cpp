// The oscillator bank alone: 32 playing voices of saw and pulse (and the triangle) at one pitch,
// one bank block per iteration, reported in nanoseconds per voice-sample.

#include "BenchCounters.h"
#include "EngineTables.h"
#include "OscillatorBank.h"

#include <benchmark/benchmark.h>

namespace
{
void oscillatorVoiceSample(benchmark::State& state, int saw, int pulse, int triangle)
{
    const float hz = static_cast<float>(state.range(0));
    EngineTables tables;
    if (!tables.build())
    {
        state.SkipWithError("no memory for the tables");
        return;
    }
    OscillatorSettings s{};
    s.voiceCount = kNumVoices;
    s.ratioTable = tables.pitchRatios.data();
    OscillatorBank bank;
    if (bank.init(s, 44100, 1) != 0)
    {
        state.SkipWithError("no memory for the bank");
        return;
    }
    s.driftAmount = 0.0f;
    bank.set(s, oscSetDrift);
    for (int v = 0; v < kNumVoices; ++v)
    {
        bank.takeOutput(kOscAudioOutput, v);
        s.voice = v;
        s.saw = saw;
        s.pulse = pulse;
        s.triangle = triangle;
        bank.set(s, oscSetWaves);
    }
    for (auto _ : state)
    {
        for (int v = 0; v < kNumVoices; ++v)
        {
            s.voice = v;
            s.frequencyHz = hz * (1.0f + 0.001f * static_cast<float>(v));
            s.waveValue = 0.4f;
            s.voiceState = kVoicePlaying;
            bank.set(s, oscSetPitch);
        }
        bank.process();
        benchmark::ClobberMemory();
    }
    // Seconds per voice-sample (shown with an SI prefix: "n" is nanoseconds).
    state.counters["per voice-sample"] = perVoiceSample(kNumVoices);
}

void sawAndPulse(benchmark::State& state)
{
    oscillatorVoiceSample(state, 1, 1, 0);
}

void triangle(benchmark::State& state)
{
    oscillatorVoiceSample(state, 0, 0, 1);
}
} // namespace

BENCHMARK(sawAndPulse)->Arg(55)->Arg(880)->Arg(7040);
BENCHMARK(triangle)->Arg(55)->Arg(880)->Arg(7040);

BENCHMARK_MAIN();
