// The ladder filter with all 32 voices (or one) playing a saw, without emphasis and at full
// emphasis, and with a contour that moves the cutoff every sample, in time per voice-sample. With
// "moving contour" 2 a modulation section's slow triangle moves the cutoff too, so that every
// block's offset moves (the contour alone holds still once it has fallen far).

#include "BenchCounters.h"
#include "FilterRig.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
void filter(benchmark::State& state)
{
    const float emphasis = static_cast<float>(state.range(0)) / 4.0f;
    const bool contourMoves = state.range(1) != 0;
    const bool sectionMoves = state.range(1) == 2;
    const int voices = static_cast<int>(state.range(2));
    FilterRig rig(44100.0f, voices);
    for (int v = 0; v < voices; ++v)
        rig.set(300.0f + 40.0f * static_cast<float>(v), emphasis, v);

    // A contour falling fast enough that the filter follows it sample by sample.
    std::vector<float> contour(FilterRig::kHistory + kEngineBlockSize);
    SignalRecord contourRecord{};
    contourRecord.data = contour.data() + FilterRig::kHistory;
    contourRecord.history = FilterRig::kHistory;
    contourRecord.block = kEngineBlockSize;
    if (contourMoves)
    {
        rig.settings.contourAmount = 0.5f;
        for (int v = 0; v < voices; ++v)
        {
            rig.settings.voice = v;
            rig.filter.set(rig.settings, fltSetContourAmount);
            rig.filter.attachMod(kFilterContourInput, &contourRecord, v, 1);
        }
    }

    std::vector<float> section(kEngineBlockSize);
    SignalRecord sectionRecord{};
    sectionRecord.data = section.data();
    sectionRecord.block = kEngineBlockSize;
    if (sectionMoves)
    {
        rig.settings.modDepth = 0.2f; // 12 semitones either way
        for (int v = 0; v < voices; ++v)
        {
            rig.settings.voice = v;
            rig.filter.set(rig.settings, fltSetModDepth);
            rig.filter.attachMod(kFilterModSectionInput, &sectionRecord, v, 1);
        }
    }

    std::vector<float> saw(kEngineBlockSize);
    float sectionPhase = 0.0f;
    float phase = 0.0f;
    float level = 1.0f;
    for (auto _ : state)
    {
        for (float& x : saw)
        {
            phase += 0.01f;
            if (phase > 1.0f)
                phase -= 2.0f;
            x = phase;
        }
        for (int n = -FilterRig::kHistory; n < kEngineBlockSize; ++n)
        {
            level = level > 0.01f ? level * 0.999f : 1.0f;
            contourRecord.data[n] = level;
        }
        for (float& x : section)
        {
            sectionPhase += 4.0f * 5.0f / 44100.0f; // a 5 Hz triangle
            if (sectionPhase > 2.0f)
                sectionPhase -= 4.0f;
            x = sectionPhase > 1.0f ? 2.0f - sectionPhase : sectionPhase;
        }
        rig.render(saw);
        benchmark::ClobberMemory();
    }
    state.counters["per voice-sample"] = perVoiceSample(voices);
}
} // namespace

BENCHMARK(filter)
    ->ArgNames({"emphasis x4", "moving contour", "voices"})
    ->Args({0, 0, kNumVoices})
    ->Args({16, 0, kNumVoices})
    ->Args({8, 1, kNumVoices})
    ->Args({16, 1, kNumVoices})
    ->Args({16, 2, kNumVoices})
    ->Args({0, 1, 1})
    ->Args({8, 1, 1})
    ->Args({16, 2, 1});
BENCHMARK_MAIN();
