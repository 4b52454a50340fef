// The saturator alone, and the mixer with all seven channels of all 32 voices playing: with
// settled levels, with the saturators on, and with levels that glide in every block (their
// level modulation steps each block). Time per voice-sample, at 44100 Hz.

#include "BenchCounters.h"
#include "OversampledSaturator.h"
#include "VoiceMixer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// A sine that drives the curve well into its bend, computed ahead so that only the saturator
// is timed; each voice reads its own stretch of it.
constexpr int kStretches = 64;
std::vector<float> driveSignal()
{
    std::vector<float> signal(kStretches * kEngineBlockSize);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = 1.5f * std::sin(0.05f * static_cast<float>(i));
    return signal;
}

// All 32 voices side by side in four groups of eight lanes, as the amplifier and the mixer run
// them: each group in one pass of eight lanes (where the processor has AVX-512) or as two
// quads of four.
void saturator(benchmark::State& state)
{
    OversampledSaturator s;
    if (s.init(44100) != 0)
    {
        state.SkipWithError("no memory");
        return;
    }
    s.setEightLaneKernel(state.range(0) == 8);
    const std::vector<float> signal = driveSignal();
    // The stretches laid out in lanes, ahead: [turn][group][sample][lane of the group].
    constexpr int kWidth = OversampledSaturator::kLaneWidth;
    constexpr int kTurns = kStretches / kNumVoices;
    constexpr int kBlockOfAll = kNumVoices * kEngineBlockSize;
    std::vector<float> laneSignal(kTurns * kBlockOfAll);
    for (int t = 0; t < kTurns; ++t)
        for (int v = 0; v < kNumVoices; ++v)
            for (int n = 0; n < kEngineBlockSize; ++n)
                laneSignal[static_cast<std::size_t>(t * kBlockOfAll +
                                                    (v / kWidth) * kEngineBlockSize * kWidth +
                                                    n * kWidth + v % kWidth)] =
                    signal[static_cast<std::size_t>((t * kNumVoices + v) * kEngineBlockSize + n)];
    std::vector<float> block(kBlockOfAll);
    int voices[kNumVoices];
    for (int v = 0; v < kNumVoices; ++v)
        voices[v] = v;
    int turn = 0;
    for (auto _ : state)
    {
        const float* from = laneSignal.data() + turn * kBlockOfAll;
        std::copy(from, from + kBlockOfAll, block.begin());
        turn = (turn + 1) % kTurns;
        s.processLanes(block.data(), kEngineBlockSize, kNumVoices / kWidth, voices, 1.0f);
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["per voice-sample"] = perVoiceSample(kNumVoices);
}

void mixerAllChannels(benchmark::State& state)
{
    const bool saturated = state.range(0) != 0;
    const bool gliding = state.range(1) != 0;
    VoiceMixer mixer;
    MixerSettings s{};
    if (!initVoiceComponent(state, mixer, s, mixSetVoiceCount, 9))
        return;
    std::vector<float> samples(9 + kEngineBlockSize);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::sin(0.1f * static_cast<float>(i));
    SignalRecord input{0, 0, samples.data() + 9, 9, kEngineBlockSize, nullptr, nullptr, 0, 0, 0};
    float modulation[9 + kEngineBlockSize] = {};
    SignalRecord levelMod{1, 0, modulation + 9, 9, kEngineBlockSize, nullptr, nullptr, 0, 0, 0};
    mixer.takeOutput(0, 0);
    mixer.takeOutput(5, 0);
    for (int c = 0; c < kMixerChannels; ++c)
    {
        s.channel = c;
        s.busMember = (c == 0 || c == 5) ? 0 : 1;
        mixer.set(s, mixSetBusMember);
        s.saturation = saturated ? 1 : 0;
        mixer.set(s, mixSetSaturation);
        for (int v = 0; v < kNumVoices; ++v)
        {
            mixer.attachInput(c, &input, v);
            if (gliding)
                mixer.attachLevelMod(c, &levelMod, v, 1);
            s.voice = v;
            s.level = 0.7f;
            mixer.set(s, mixSetLevel);
        }
    }
    for (int v = 0; v < kNumVoices; ++v)
    {
        s.voice = v;
        s.voiceState = kVoicePlaying;
        mixer.set(s, mixSetVoiceState);
    }
    float step = 0.1f;
    for (auto _ : state)
    {
        step = -step; // a level factor of 10^(+-0.2): never settles within a block
        levelMod.data[0] = step;
        mixer.process();
        benchmark::ClobberMemory();
    }
    state.counters["per voice-sample"] = perVoiceSample(kNumVoices);
}
} // namespace

BENCHMARK(saturator)->ArgName("lanes")->Arg(8)->Arg(4);
BENCHMARK(mixerAllChannels)
    ->ArgNames({"saturated", "gliding"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1});
