#pragma once

// The ladder filter's kernel: the voices' ladders side by side in lanes, in groups of
// kLadderLaneGroup, and how their state, coefficients and outputs are packed into the lanes and
// back.

#include "EngineConstants.h"

#include <cstddef>

// Voices run side by side in lanes, in groups of this many.
constexpr int kLadderLaneGroup = 8;

// The ladder state of the voices, one lane each: section s of lane l at [s * kNumVoices + l].
struct LadderLanes
{
    double y[4 * kNumVoices]; // each section's output
    double u[4 * kNumVoices]; // each section's input at the previous sub-step
    double x[2 * kNumVoices]; // the input one and two samples back
};

// What each lane reads and writes per sample, laid out [sample][lane].
struct LadderLaneSignals
{
    double* input;    // the voice's input with its injected noise and control trace
    double* gain;     // g
    double* feedback; // k
    double* pole;     // p
    double* scale;    // q
    double* output;   // half the sum of the sub-steps' fourth-section outputs
};

// The shape of the logistic map that makes the noise injected into the ladder's input.
constexpr double kLadderNoiseShape = 0.999;

// The noise generator's next values, worked out ahead while a group alone runs: its chain of
// dependent steps then runs beside the ladder's own, which leaves the processor room for it,
// instead of before it. values[i] is the (i + 1)th step from `from`; the kernel fills `count`
// of them, and sets count to 0 where it fills none.
struct NoiseAhead
{
    double from;
    double* values;
    int count;
};

// One block of the ladder for the groups of lanes in use, each group kLadderLaneGroup lanes of
// voices side by side: per sample, four sub-steps whose inputs interpolate between the last
// three input samples, each feeding the fourth section's output back through an arctangent and
// running the four sections in turn. groupStride gives each group's rows between coefficients
// (0: the first row holds for the block); a group without feedback has k = +0 in every lane.
// With `vectors` (only where the processor has AVX2) it runs in vector stages, else in plain
// loops over the lanes; both give the same output to the last bit. One group alone runs its
// sections in an order of its own, for a shorter chain of dependent steps, which rounds
// differently in the last bits from that of several groups. laneCount lanes are in use (the
// others are spare and may be left as they are). The vector kernel of a group alone fills
// `ahead`; any other fills none of it.
void runLadderLanes(LadderLanes& lanes, const LadderLaneSignals& signals, const int* groupStride,
                    const bool* withoutFeedback, int groups, int laneCount, int block, bool vectors,
                    NoiseAhead& ahead) noexcept;

// The state of voice laneVoice[l] into lane l, for the lanes in use, and back; on the way back
// a section output too small to matter becomes 0.
void packLanes(const LadderLanes& byVoice, LadderLanes& byLane, const int* laneVoice,
               int laneCount) noexcept;
void unpackLanes(const LadderLanes& byLane, LadderLanes& byVoice, const int* laneVoice,
                 int laneCount) noexcept;

// Four lanes' rows of `block` coefficients, each lane's own run `stride` apart, into rows of
// [sample][lane]; with `vectors` (AVX2) four samples at a time through a transpose.
void handOverFourLanes(const double* from, std::size_t stride, double* rows, int block,
                       bool vectors) noexcept;

// Each lane's output rows back into its voice's block, as floats flushed.
void handBackOutputs(const double* output, float* const* out, int laneCount, int block) noexcept;
