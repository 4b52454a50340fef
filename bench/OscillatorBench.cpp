// The oscillator bank alone: 32 playing voices of one waveform set, one bank block per
// iteration, at a low, a middle and a high pitch, in time per voice-sample. The synced rows run
// a master bank (oscillator 1, saw) into the bank measured (oscillator 2, saw), and time only the
// slave's block; the last row runs the three banks of the busiest scenario.

#include "BenchCounters.h"
#include "EngineTables.h"
#include "OscillatorBank.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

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
            pitch(v, hz * (1.0f + 0.001f * static_cast<float>(v)));
        bank.process();
    }

    // The same with voice v on the note firstNote + v of the equal-tempered scale.
    void blockOnNotes(int firstNote)
    {
        for (int v = 0; v < kNumVoices; ++v)
            pitch(v, 440.0f * std::exp2(static_cast<float>(firstNote + v - 69) / 12.0f));
        bank.process();
    }

    void drift(float amount)
    {
        s.driftCoefficient = 2e-6f;
        s.driftAmount = amount;
        bank.set(s, oscSetDrift);
    }

    OscillatorBank bank;
    OscillatorSettings s{};
    bool ready = false;

private:
    void pitch(int v, float hz)
    {
        s.voice = v;
        s.frequencyHz = hz;
        s.waveValue = 0.4f;
        s.voiceState = kVoicePlaying;
        s.syncMode = syncMode;
        bank.set(s, oscSetPitch);
    }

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

// The three banks as the busiest scenario runs them, in the engine's order: oscillator 3
// (saw), oscillator 1 (saw and triangle at once, the sync master) and oscillator 2 (pulse,
// hard-synced to oscillator 1), 32 voices held on the notes 36-67 with drift on. Time per
// voice-sample of the three banks together.
void scenarioThree(benchmark::State& state)
{
    EngineTables tables;
    if (!tables.build())
    {
        state.SkipWithError("no memory for the tables");
        return;
    }
    BenchBank third(tables, 3, {1, 0, 0, 0}, 0);
    BenchBank first(tables, 1, {0, 0, 1, 1}, 0);
    BenchBank second(tables, 2, {0, 1, 0, 0}, 1);
    if (!third.ready || !first.ready || !second.ready)
    {
        state.SkipWithError("no memory for the banks");
        return;
    }
    for (BenchBank* bank : {&third, &first, &second})
        bank->drift(0.3f);
    for (int v = 0; v < kNumVoices; ++v)
        second.bank.attachInput(kOscSyncInput, first.bank.takeOutput(kOscSyncOutput, v), v, 1);
    for (auto _ : state)
    {
        third.blockOnNotes(36);
        first.blockOnNotes(36);
        second.blockOnNotes(36);
        benchmark::ClobberMemory();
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
BENCHMARK(scenarioThree);

BENCHMARK_MAIN();
