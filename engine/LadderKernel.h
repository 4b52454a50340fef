#pragma once

#include "LadderFilter.h"

// One block of the ladder for the groups of lanes in use, each group kLaneGroup lanes of voices
// side by side: per sample, four sub-steps whose inputs interpolate between the last three input
// samples, each feeding the fourth section's output back through an arctangent and running the
// four sections in turn. groupStride gives each group's rows between coefficients (0: the first
// row holds for the block); a group without feedback has k = +0 in every lane. With `vectors`
// (only where the processor has AVX2) it runs in vector stages, else in plain loops over the
// lanes; both give the same output to the last bit.
void runLadderLanes(LadderFilter::LadderLanes& lanes, const LadderFilter::LaneSignals& signals,
                    const int* groupStride, const bool* withoutFeedback, int groups, int block,
                    bool vectors) noexcept;
