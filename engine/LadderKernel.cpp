#include "LadderKernel.h"

#include "FastMath.h"
#include "TargetClones.h"

#include <cmath>
#include <cstddef>

namespace
{
// One bilinear one-pole step of a section: y <- (u_prev + u - p y) q.
[[gnu::always_inline]] inline void section(double in, double& previousIn, double& out, double p,
                                           double q) noexcept
{
    const double next = (previousIn + in - p * out) * q;
    previousIn = in;
    out = next;
}

// The ladder state of the lanes in use while a block runs, [section][lane], with what one sample
// reads: its coefficients and the inputs of its four sub-steps.
struct Ladder
{
    double y[4][kNumVoices]; // each section's output
    double u[4][kNumVoices]; // each section's input at the previous sub-step
    double g[kNumVoices], k[kNumVoices], p[kNumVoices], q[kNumVoices];
    double in[4][kNumVoices]; // the sub-steps' inputs
    double sum[kNumVoices];   // of the fourth section's output over the sub-steps
};

// One sub-step of every lane: the input less the fed-back fourth output, then the four sections
// in turn. Each stage runs across all lanes before the next, so the lanes' long chains of
// dependent steps overlap in the processor instead of running one after another.
// A group without feedback (k = +0 in every lane) skips the arctangent: k times it is then a
// zero of the fourth output's sign.
template <int groups>
[[gnu::always_inline]] inline void subStep(Ladder& s, const double* in,
                                           const bool* withoutFeedback) noexcept
{
    constexpr int kGroup = LadderFilter::kLaneGroup;
    constexpr int width = groups * kGroup;
    double driven[kNumVoices];
    for (int group = 0; group < groups; ++group)
    {
        const int first = group * kGroup;
        if (withoutFeedback[group])
        {
            for (int j = first; j < first + kGroup; ++j)
                driven[j] = in[j] * s.g[j] - std::copysign(0.0, s.y[3][j]);
        }
        else
        {
            for (int j = first; j < first + kGroup; ++j)
                driven[j] = in[j] * s.g[j] - s.k[j] * fastAtan(s.y[3][j]);
        }
    }
    for (int j = 0; j < width; ++j)
    {
        section(driven[j], s.u[0][j], s.y[0][j], s.p[j], s.q[j]);
        section(s.y[0][j], s.u[1][j], s.y[1][j], s.p[j], s.q[j]);
        section(s.y[1][j], s.u[2][j], s.y[2][j], s.p[j], s.q[j]);
        section(s.y[2][j], s.u[3][j], s.y[3][j], s.p[j], s.q[j]);
        s.sum[j] += s.y[3][j];
    }
}

// One block of the ladder for the groups of lanes in use. Four sub-steps a sample whose inputs
// interpolate between the last three input samples. Built for AVX2 and AVX-512 as well as the
// x86-64 baseline; the loader picks what the processor has.
// Made for each count of groups, so that every loop runs a known number of lanes.
template <int groups>
[[gnu::always_inline]] inline void
runGroups(LadderFilter::LadderLanes& lanes, const LadderFilter::LaneSignals& signals,
          const int* groupStride, const bool* withoutFeedback, int block) noexcept
{
    constexpr int kStride = kNumVoices;
    constexpr int width = groups * LadderFilter::kLaneGroup;
    Ladder s;
    double x1[kNumVoices];
    double x2[kNumVoices];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < width; ++j)
        {
            s.y[i][j] = lanes.y[i * kStride + j];
            s.u[i][j] = lanes.u[i * kStride + j];
        }
    for (int j = 0; j < width; ++j)
    {
        x1[j] = lanes.x[j];
        x2[j] = lanes.x[kStride + j];
    }

    // Groups that hold their coefficients read them once, with the first sample.
    bool moving = false;
    for (int group = 0; group < groups; ++group)
        moving = moving || groupStride[group] != 0;
    for (int n = 0; n < block; ++n)
    {
        const double* now = signals.input + static_cast<std::size_t>(n) * kStride;
        for (int group = 0; group < groups && (n == 0 || moving); ++group)
        {
            const int first = group * LadderFilter::kLaneGroup;
            const std::size_t at =
                static_cast<std::size_t>(n) * static_cast<std::size_t>(groupStride[group]) + first;
            for (int j = 0; j < LadderFilter::kLaneGroup; ++j)
            {
                s.g[first + j] = signals.gain[at + j];
                s.k[first + j] = signals.feedback[at + j];
                s.p[first + j] = signals.pole[at + j];
                s.q[first + j] = signals.scale[at + j];
            }
        }
        for (int j = 0; j < width; ++j)
        {
            s.in[0][j] = 0.28125 * x2[j] + 0.875 * x1[j] - 0.03125 * now[j];
            s.in[1][j] = 0.125 * x2[j] + 1.5 * x1[j] - 0.125 * now[j];
            s.in[2][j] = 0.03125 * x2[j] + 2.375 * x1[j] - 0.25125 * now[j];
            s.in[3][j] = now[j];
            s.sum[j] = 0.0;
            x2[j] = x1[j];
            x1[j] = now[j];
        }
        for (int i = 0; i < 4; ++i)
            subStep<groups>(s, s.in[i], withoutFeedback);
        double* output = signals.output + static_cast<std::size_t>(n) * kStride;
        for (int j = 0; j < width; ++j)
            output[j] = 0.5 * s.sum[j];
    }

    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < width; ++j)
        {
            lanes.y[i * kStride + j] = s.y[i][j];
            lanes.u[i * kStride + j] = s.u[i][j];
        }
    for (int j = 0; j < width; ++j)
    {
        lanes.x[j] = x1[j];
        lanes.x[kStride + j] = x2[j];
    }
}
} // namespace

TESSAPHON_TARGET_CLONES("avx512f", "avx2", "default")
void runLadderLanes(LadderFilter::LadderLanes& lanes, const LadderFilter::LaneSignals& signals,
                    const int* groupStride, const bool* withoutFeedback, int groups,
                    int block) noexcept
{
    switch (groups)
    {
    case 1:
        runGroups<1>(lanes, signals, groupStride, withoutFeedback, block);
        break;
    case 2:
        runGroups<2>(lanes, signals, groupStride, withoutFeedback, block);
        break;
    case 3:
        runGroups<3>(lanes, signals, groupStride, withoutFeedback, block);
        break;
    default:
        runGroups<4>(lanes, signals, groupStride, withoutFeedback, block);
        break;
    }
}
