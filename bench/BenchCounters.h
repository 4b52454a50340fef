#pragma once

#include "EngineConstants.h"

#include <benchmark/benchmark.h>

// Time per voice-sample of one engine block of `voices` voices per iteration.
inline benchmark::Counter perVoiceSample(int voices)
{
    return benchmark::Counter(static_cast<double>(voices * kEngineBlockSize),
                              benchmark::Counter::kIsIterationInvariantRate |
                                  benchmark::Counter::kInvert);
}

// Fills the words every voice component's settings share (32 voices, engine blocks, the given
// history) and initialises it at 44100 Hz with code; false, with the benchmark marked failed,
// when memory runs out.
template <typename Component, typename Settings>
bool initVoiceComponent(benchmark::State& state, Component& component, Settings& settings, int code,
                        int history)
{
    settings.voiceCount = kNumVoices;
    settings.block = kEngineBlockSize;
    settings.history = history;
    if (component.init(settings, code, 44100) != 0)
    {
        state.SkipWithError("no memory");
        return false;
    }
    return true;
}
