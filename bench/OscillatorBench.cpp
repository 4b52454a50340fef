// The oscillator bank alone: 32 playing voices of one waveform set, one bank block per
// iteration, at a low, a middle and a high pitch, in time per voice-sample. The synced rows run
// a master bank (oscillator 1, saw) into the bank measured (oscillator 2, saw), and time only the
// slave's block.

#include "BenchCounters.h"
#include "EngineTables.h"
#include "OscillatorBank.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
struct Waves
{
    int saw, pulse, triangle, sawTriangle;
};

class BenchBank
{
public:
    BenchBank(const EngineTables& tables, int instance, Waves waves, int syncMode)
        : syncMode(syncMode)
    {
        s.voiceCount = kNumVoices;
        s.ratioTable = tables.pitchRatios.data();
        s.ratioTableSize = EngineTables::kPitchRatioCount;
        ready = bank.init(s, 44100, instance) == 0;
        s.driftAmount = 0.0f;
        bank.set(s, oscSetDrift);
        for (int v = 0; v < kNumVoices; ++v)
        {
            bank.takeOutput(kOscAudioOutput, v);
            s.voice = v;
            s.saw = waves.saw;
            s.pulse = waves.pulse;
            s.triangle = waves.triangle;
            s.sawTriangle = waves.sawTriangle;
            bank.set(s, oscSetWaves);
        }
    }

    // The engine's oscSetPitch of every voice, then the block.
    void block(float hz)
    {
        for (int v = 0; v < kNumVoices; ++v)
        {
            s.voice = v;
            s.frequencyHz = hz * (1.0f + 0.001f * static_cast<float>(v));
            s.waveValue = 0.4f;
            s.voiceState = kVoicePlaying;
            s.syncMode = syncMode;
            bank.set(s, oscSetPitch);
        }
        bank.process();
    }

    OscillatorBank bank;
    OscillatorSettings s{};
    bool ready = false;

private:
    int syncMode;
};

void oscillatorVoiceSample(benchmark::State& state, Waves waves)
{
    const float hz = static_cast<float>(state.range(0));
    EngineTables tables;
    if (!tables.build())
    {
        state.SkipWithError("no memory for the tables");
        return;
    }
    BenchBank bank(tables, 1, waves, 0);
    if (!bank.ready)
    {
        state.SkipWithError("no memory for the bank");
        return;
    }
    for (auto _ : state)
    {
        bank.block(hz);
        benchmark::ClobberMemory();
    }
    // Seconds per voice-sample (shown with an SI prefix: "n" is nanoseconds).
    state.counters["per voice-sample"] = perVoiceSample(kNumVoices);
}

void synced(benchmark::State& state)
{
    // The slave runs 2.37 times the master's pitch, so it restarts inside every own cycle pair.
    const float hz = static_cast<float>(state.range(0));
    const int mode = static_cast<int>(state.range(1));
    EngineTables tables;
    if (!tables.build())
    {
        state.SkipWithError("no memory for the tables");
        return;
    }
    BenchBank master(tables, 1, {1, 0, 0, 0}, 0);
    BenchBank slave(tables, 2, {1, 0, 0, 0}, mode);
    if (!master.ready || !slave.ready)
    {
        state.SkipWithError("no memory for the banks");
        return;
    }
    for (int v = 0; v < kNumVoices; ++v)
        slave.bank.attachInput(kOscSyncInput, master.bank.takeOutput(kOscSyncOutput, v), v, 1);
    for (auto _ : state)
    {
        master.block(hz);
        const auto start = std::chrono::steady_clock::now();
        slave.block(hz * 2.37f);
        benchmark::ClobberMemory();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["per voice-sample"] = perVoiceSample(kNumVoices);
}

void saw(benchmark::State& state)
{
    oscillatorVoiceSample(state, {1, 0, 0, 0});
}

void pulse(benchmark::State& state)
{
    oscillatorVoiceSample(state, {0, 1, 0, 0});
}

void sawAndPulse(benchmark::State& state)
{
    oscillatorVoiceSample(state, {1, 1, 0, 0});
}

void triangle(benchmark::State& state)
{
    oscillatorVoiceSample(state, {0, 0, 1, 0});
}

void sawTriangle(benchmark::State& state)
{
    oscillatorVoiceSample(state, {0, 0, 1, 1});
}

void allThree(benchmark::State& state)
{
    oscillatorVoiceSample(state, {1, 1, 1, 0});
}
} // namespace

BENCHMARK(saw)->Arg(55)->Arg(880)->Arg(7040);
BENCHMARK(pulse)->Arg(55)->Arg(880)->Arg(7040);
BENCHMARK(sawAndPulse)->Arg(55)->Arg(880)->Arg(7040);
BENCHMARK(triangle)->Arg(55)->Arg(880)->Arg(7040);
BENCHMARK(sawTriangle)->Arg(55)->Arg(880)->Arg(7040);
BENCHMARK(allThree)->Arg(55)->Arg(880)->Arg(7040);
BENCHMARK(synced)->ArgNames({"hz", "mode"})->ArgsProduct({{55, 880}, {1, 2}})->UseManualTime();

BENCHMARK_MAIN();
