// The chorus (one, two and three taps a side) and the delay (settled, and crossfading to a new
// time) at 44100 Hz on a stereo sine, one engine block per iteration, in time per stereo sample.

#include "BenchCounters.h"
#include "ChorusEffect.h"
#include "DelayEffect.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
struct StereoBlock
{
    std::vector<float> left = std::vector<float>(kEngineBlockSize);
    std::vector<float> right = std::vector<float>(kEngineBlockSize);
    float phase = 0.0f;

    void refill()
    {
        for (int n = 0; n < kEngineBlockSize; ++n)
        {
            phase += 0.05f;
            left[n] = 0.5f * std::sin(phase);
            right[n] = 0.5f * std::cos(phase);
        }
    }
};

void chorus(benchmark::State& state)
{
    ChorusEffect effect;
    ChorusSettings s{};
    s.sampleRate = 44100.0f;
    s.block = kEngineBlockSize;
    if (effect.init(s) != 0)
    {
        state.SkipWithError("no memory");
        return;
    }
    s.type = static_cast<int32_t>(state.range(0));
    s.speedHz = 1.0f;
    s.depth = 0.7f;
    s.offsetHz = 0.02f;
    s.offsetScale = 0.25f;
    s.delayScaleMs = 20.0f;
    s.wetMix = 0.5f;
    effect.set(s, chorusSetAll);
    StereoBlock io;
    for (auto _ : state)
    {
        io.refill();
        effect.process(io.left.data(), io.right.data());
        benchmark::DoNotOptimize(io.left.data());
    }
    state.counters["per stereo sample"] = perVoiceSample(1);
}

void delay(benchmark::State& state)
{
    const bool changing = state.range(0) != 0;
    DelayEffect effect;
    if (effect.init(44100, kEngineBlockSize) != 0)
    {
        state.SkipWithError("no memory");
        return;
    }
    DelaySettings s{300.0f, 1.0f, 0.6f, 0, 120.0f, 0.5f};
    effect.set(s, delaySetLeft);
    effect.set(s, delaySetRight);
    effect.set(s, delaySetMix);
    StereoBlock io;
    for (int b = 0; b < 100; ++b) // past the first crossfade
        effect.process(io.left.data(), io.right.data());
    float time = 300.0f;
    for (auto _ : state)
    {
        if (changing)
        {
            // A new time every block keeps the crossfade running.
            time = time == 300.0f ? 301.0f : 300.0f;
            s.timeMs = time;
            effect.set(s, delaySetLeft);
        }
        io.refill();
        effect.process(io.left.data(), io.right.data());
        benchmark::DoNotOptimize(io.left.data());
    }
    state.counters["per stereo sample"] = perVoiceSample(1);
}
} // namespace

BENCHMARK(chorus)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(delay)->Arg(0)->Arg(1);
