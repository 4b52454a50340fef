#pragma once

#include "LadderFilter.h"

// One block of the ladder for the groups of lanes in use, each group kLaneGroup lanes of voices
// side by side: per sample, four sub-steps whose inputs interpolate between the last three input
// samples, each feeding the fourth section's output back through an arctangent and running the
// four sections in turn. groupStride gives each group's rows between coefficients (0: the first
// row holds for the block); a group without feedback has k = +0 in every lane. Built for AVX2 and
// AVX-512 as well as the x86-64 baseline; the loader picks what the processor has.
void runLadderLanes(LadderFilter::LadderLanes& lanes, const LadderFilter::LaneSignals& signals,
                    const int* groupStride, const bool* withoutFeedback, int groups,
                    int block) noexcept;
