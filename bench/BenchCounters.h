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
