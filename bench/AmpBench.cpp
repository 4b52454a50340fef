// The voice amplifier with all 32 voices (or one alone) playing a saw under a falling contour and a
// level modulation, with and without its saturator, at 44100 Hz; time per voice-sample.

#include "BenchCounters.h"
#include "VoiceAmp.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kHistory = 9;

// One input signal: kHistory earlier samples followed by one block. The record's data points at
// the block, so the history lies at negative indices; samples must be declared before record,
// whose initialiser takes its address.
struct Source
{
    std::vector<float> samples = std::vector<float>(kHistory + kEngineBlockSize);
    SignalRecord record{
        0, 0, samples.data() + kHistory, kHistory, kEngineBlockSize, nullptr, nullptr, 0, 0, 0};
};

void amplifier(benchmark::State& state)
{
    const bool saturated = state.range(0) != 0;
    const int voices = static_cast<int>(state.range(1));
    VoiceAmp amp;
    AmpSettings s{};
    if (!initVoiceComponent(state, amp, s, ampSetVoiceCount, kHistory))
        return;
    Source audio, contour, level;
    // Marked constant over the block, so only the first sample is filled.
    level.record.constantOverBlock = 1;
    level.record.data[0] = 0.05f;
    for (int v = 0; v < voices; ++v)
    {
        amp.output(kAmpMainOutput, v);
        // Every voice reads the same three records, so one refill per block feeds them all.
        amp.attachInput(kAmpAudioInput, &audio.record, v);
        amp.attachMod(kAmpContourInput, &contour.record, v, 1);
        amp.attachMod(kAmpLevelInput, &level.record, v, 2);
        s.voice = v;
        s.voiceState = kVoicePlaying;
        amp.set(s, ampSetVoiceState);
    }
    s.saturation = saturated ? 1 : 0;
    amp.set(s, ampSetSaturation);

    float phase = 0.0f;
    float envelope = 1.0f;
    for (auto _ : state)
    {
        // The refill is timed too, once per block whatever the voice count, so it weighs more per
        // voice-sample with one voice.
        for (int n = 0; n < kEngineBlockSize; ++n)
        {
            // A step of 0.02 over a span of 2 repeats after about 100 samples, roughly 440 Hz.
            phase = phase > 1.0f ? phase - 2.0f : phase + 0.02f;
            audio.record.data[n] = phase;
            // Falls from 1 to 0.01 in about 9200 samples, then restarts, so the contour keeps
            // moving however long the run lasts.
            envelope = envelope > 0.01f ? envelope * 0.9995f : 1.0f;
            contour.record.data[n] = envelope;
        }
        amp.process();
        benchmark::ClobberMemory();
    }
    state.counters["per voice-sample"] = perVoiceSample(voices);
}
} // namespace

BENCHMARK(amplifier)->ArgNames({"saturated", "voices"})->ArgsProduct({{0, 1}, {kNumVoices, 1}});
