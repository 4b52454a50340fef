#include "LadderKernel.h"

#include "simd/Vectors.h"

#include "Chaos.h"
#include "FastMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace
{
constexpr int kStride = kNumVoices;

// What a group alone reads of lane (or vector) j's coefficients beyond g, k, p and q: q's
// powers and the products that linearFourth and the arctangent's scaled polynomial take.
template <typename State> [[gnu::always_inline]] inline void alonePowers(State& s, int j) noexcept
{
    s.q2[j] = s.q[j] * s.q[j];
    s.q3[j] = s.q2[j] * s.q[j];
    s.q4[j] = s.q2[j] * s.q2[j];
    s.pq[j] = s.p[j] * s.q[j];
    s.carry[0][j] = s.q3[j] - s.p[j] * s.q4[j];
    s.carry[1][j] = s.q2[j] - s.p[j] * s.q3[j];
    s.carry[2][j] = s.q[j] - s.p[j] * s.q2[j];
    s.nq4k[j] = -(s.q4[j] * s.k[j]);
}

// What the fourth section's new output takes from the old state and the gained input of lane (or
// vector) j of a group alone, all but the fed-back arctangent. The sections are linear, so it is
// the sum of each section's input and output carried up through the sections above it, each
// through one more q; a section's input is the output below it at the sub-step before, which
// is that output as it stands, so each output's two terms join in one coefficient (`carry`).
// The terms that the last sub-step wrote last are summed last, so that it is ready as soon as
// the arctangent of the fourth output needs it.
template <typename T, typename State>
[[gnu::always_inline]] inline void linearFourth(const State& s, int j, const T& gained,
                                                T& out) noexcept
{
    const T driven = s.q4[j] * (s.u[0][j] + gained) - s.pq[j] * s.y[3][j];
    out = (driven + s.carry[0][j] * s.y[0][j]) +
          (s.carry[1][j] * s.y[1][j] + s.carry[2][j] * s.y[2][j]);
}

// One sub-step of the sections of lane (or vector) j of a group alone, y <- (u_prev + u - p y) q
// each, from the old state and the driven input; `fed` is k times the arctangent of the fourth
// output, and `fourth` the fourth section's new output. The first three are worked out from the
// old state, their own part (u_prev - p y) q and the parts below it each carried up through one
// more q, plus a power of q times the driven input.
template <typename T, typename State>
[[gnu::always_inline]] inline void directSections(State& s, int j, const T& gained, const T& fed,
                                                  const T& fourth, T& sum) noexcept
{
    T part[3];
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
        part[i] = s.q[j] * s.u[i][j] - s.pq[j] * s.y[i][j];
    const T second = part[1] + s.q[j] * part[0];
    const T third = part[2] + s.q[j] * second;
    const T driven = gained - fed;
    const T y0 = part[0] + s.q[j] * driven;
    const T y1 = second + s.q2[j] * driven;
    const T y2 = third + s.q3[j] * driven;
    s.u[0][j] = driven;
    s.u[1][j] = y0;
    s.u[2][j] = y1;
    s.u[3][j] = y2;
    s.y[0][j] = y0;
    s.y[1][j] = y1;
    s.y[2][j] = y2;
    s.y[3][j] = fourth;
    sum += fourth;
}

// Plain loops over the lanes, for processors without AVX2: with the baseline's registers of two
// doubles the vector stages below spill, and these loops, which the compiler vectorises, run
// faster there.

// The ladder state of the lanes in use while a block runs, [section][lane], with what one sample
// reads: its coefficients and the inputs of its four sub-steps.
struct PlainLadder
{
    double y[4][kNumVoices]; // each section's output
    double u[4][kNumVoices]; // each section's input at the previous sub-step
    double g[kNumVoices], k[kNumVoices], p[kNumVoices], q[kNumVoices];
    double q2[kNumVoices], q3[kNumVoices], q4[kNumVoices]; // q's powers
    double pq[kNumVoices], nq4k[kNumVoices];               // p q, -q^4 k
    double carry[3][kNumVoices]; // q^(3-i) - p q^(4-i), section i's output into the fourth's
    double in[4][kNumVoices];    // the sub-steps' inputs
    double sum[kNumVoices];      // of the fourth section's output over the sub-steps
};

// One bilinear one-pole step of a section: y <- (u_prev + u - p y) q.
[[gnu::always_inline]] inline void section(double in, double& previousIn, double& out, double p,
                                           double q) noexcept
{
    const double next = (previousIn + in - p * out) * q;
    previousIn = in;
    out = next;
}

// One sub-step of every lane: the input less the fed-back fourth output, then the four sections,
// each y <- (u_prev + u - p y) q. Each stage runs across all lanes before the next, so the lanes'
// chains overlap in the processor instead of running one after another.
// A group without feedback (k = +0 in every lane) skips the arctangent: k times it is then a
// zero of the fourth output's sign.
//
// The sections run in one of two ways, which round differently in the last bits: a voice's
// output differs by rounding alone between when its group runs by itself (eight voices or
// fewer) and when more groups run. Several groups are bound by the count of operations, and the
// sections in turn take the fewest. A group alone is bound by its longest chain of dependent
// steps, sixteen sub-steps a sample: directSections then works each new output out from the old
// state and the driven input, and the fourth's from what it takes from the old state
// (linearFourth) with the arctangent's polynomial scaled by -q^4 k and that sum joined in, so
// that the chain that feeds back runs through the polynomial alone, and the rest is worked out
// beside it.
template <int groups, int width>
[[gnu::always_inline]] inline void plainSubStep(PlainLadder& s, const double* in,
                                                const bool* withoutFeedback) noexcept
{
    constexpr int kGroup = kLadderLaneGroup;
    if (groups == 1)
    {
        for (int j = 0; j < width; ++j)
        {
            const double gained = in[j] * s.g[j];
            double linear;
            linearFourth<double>(s, j, gained, linear);
            double fed;
            double fourth;
            if (withoutFeedback[0])
            {
                fed = std::copysign(0.0, s.y[3][j]);
                fourth = linear - fed;
            }
            else
            {
                const double bent = fastAtan(s.y[3][j]);
                fed = s.k[j] * bent;
                fourth = fastAtanScaledPlus(s.y[3][j], bent, s.nq4k[j], linear);
            }
            directSections<double>(s, j, gained, fed, fourth, s.sum[j]);
        }
        return;
    }
    double fed[kNumVoices]; // k times the arctangent
    for (int group = 0; group < groups; ++group)
    {
        const int first = group * kGroup;
        if (withoutFeedback[group])
        {
            for (int j = first; j < first + kGroup; ++j)
                fed[j] = std::copysign(0.0, s.y[3][j]);
        }
        else
        {
            for (int j = first; j < first + kGroup; ++j)
                fed[j] = s.k[j] * fastAtan(s.y[3][j]);
        }
    }
    for (int j = 0; j < width; ++j)
    {
        section(in[j] * s.g[j] - fed[j], s.u[0][j], s.y[0][j], s.p[j], s.q[j]);
        section(s.y[0][j], s.u[1][j], s.y[1][j], s.p[j], s.q[j]);
        section(s.y[1][j], s.u[2][j], s.y[2][j], s.p[j], s.q[j]);
        section(s.y[2][j], s.u[3][j], s.y[3][j], s.p[j], s.q[j]);
        s.sum[j] += s.y[3][j];
    }
}

// One block of the ladder for the groups of lanes in use, on the x86-64 baseline, `width` lanes
// of them (a group's spare half may be left out). Four sub-steps a sample whose inputs
// interpolate between the last three input samples. Made for each count of groups, so that
// every loop runs a known number of lanes, which the compiler vectorises.
template <int groups, int width = groups* kLadderLaneGroup>
[[gnu::always_inline]] inline void
runPlainGroups(LadderLanes& lanes, const LadderLaneSignals& signals, const int* groupStride,
               const bool* withoutFeedback, int block) noexcept
{
    PlainLadder s;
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
            const int first = group * kLadderLaneGroup;
            const std::size_t at =
                static_cast<std::size_t>(n) * static_cast<std::size_t>(groupStride[group]) + first;
            for (int j = 0; j < std::min(width, kLadderLaneGroup); ++j)
            {
                s.g[first + j] = signals.gain[at + j];
                s.k[first + j] = signals.feedback[at + j];
                s.p[first + j] = signals.pole[at + j];
                s.q[first + j] = signals.scale[at + j];
            }
            for (int j = first; j < first + std::min(width, kLadderLaneGroup) && groups == 1; ++j)
            {
                alonePowers(s, j);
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
            plainSubStep<groups, width>(s, s.in[i], withoutFeedback);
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

// The kernel is written as stages that each run across a group's vectors (below). At -O2 GCC
// would undo that order: it expands every single-use value where it is used (TER), which turns
// the stages back into one long chain per vector, and it schedules nothing before allocating
// registers. Here it keeps the written order and schedules for the pipelines, minding pressure
// (without it the filter runs 15-30 % slower: bench/README.md, "Steering options").
#pragma GCC push_options
#pragma GCC optimize("schedule-insns", "sched-pressure", "no-tree-ter")

namespace
{
// Four lanes side by side in one AVX2 vector.
using simd::Double4;
using simd::load;
using simd::Long4;
using simd::store;
constexpr int kWidth = 4;
constexpr int kGroupVectors = kLadderLaneGroup / kWidth;

// The ladder state of the lanes in use while a block runs, [section][vector], with what one
// sample reads: its coefficients.
template <int vectors> struct GroupsLadder
{
    Double4 y[4][vectors]; // each section's output
    Double4 u[4][vectors]; // each section's input at the previous sub-step
    Double4 g[vectors], k[vectors], p[vectors], q[vectors];
};

// A group alone (or its first vector alone, when no lane beyond it is in use) reads q's powers
// and the products that linearFourth and the arctangent's scaled polynomial take too. (Several
// groups keep the smaller record, which the compiler holds in registers.)
template <int vectors> struct AloneLadder
{
    Double4 y[4][vectors];
    Double4 u[4][vectors];
    Double4 g[vectors], k[vectors], p[vectors], q[vectors];
    Double4 q2[vectors], q3[vectors], q4[vectors]; // q's powers
    Double4 pq[vectors], nq4k[vectors];            // p q, -q^4 k
    Double4 carry[3][vectors]; // q^(3-i) - p q^(4-i), section i's output into the fourth's
};

template <int vectors>
using Ladder =
    std::conditional_t<(vectors <= kGroupVectors), AloneLadder<vectors>, GroupsLadder<vectors>>;

// One sub-step of a group alone: its sections worked out from the old state and the driven
// input, as the plain loops do for one group.
template <int vectors, bool feedback>
[[gnu::always_inline]] inline void directSubStep(Ladder<vectors>& s, const Double4* in,
                                                 Double4* sum) noexcept
{
    constexpr int n = vectors;
    Double4 gained[n], linear[n], fed[n], fourth[n];
#pragma GCC unroll 4
    for (int i = 0; i < n; ++i)
    {
        gained[i] = in[i] * s.g[i];
        linearFourth<Double4>(s, i, gained[i], linear[i]);
    }
    if (feedback)
    {
        Double4 bent[n];
        fastAtanLanesPlus<Double4, Long4, n, true>(s.y[3], bent, s.nq4k, linear, fourth);
#pragma GCC unroll 4
        for (int i = 0; i < n; ++i)
            fed[i] = s.k[i] * bent[i];
    }
    else
    {
        const Long4 sign = Long4{} + static_cast<int64_t>(0x8000000000000000ull);
#pragma GCC unroll 4
        for (int i = 0; i < n; ++i)
        {
            fed[i] = (Double4)((Long4)s.y[3][i] & sign);
            fourth[i] = linear[i] - fed[i];
        }
    }
#pragma GCC unroll 4
    for (int i = 0; i < n; ++i)
        directSections<Double4>(s, i, gained[i], fed[i], fourth[i], sum[i]);
}

// One sub-step of one group's vectors, from vector `first` on, computed as the plain loops do:
// the input less the fed-back fourth output, then the four sections in turn, or for a group
// alone from the old state and the driven input. Each stage is a few vector operations across the
// group, one per vector, so that the processor has independent work at hand in every stage; the
// groups follow one another and the scheduler overlaps them. When no group has feedback (k = +0 in
// every lane) the arctangent is skipped: k times it is a zero of the fourth output's sign.
// Otherwise every lane takes it, and in a lane without feedback +0 times it gives that same zero.
template <int vectors, bool feedback>
[[gnu::always_inline]] inline void groupSubStep(Ladder<vectors>& s, const Double4* in, Double4* sum,
                                                int first) noexcept
{
    constexpr int n = kGroupVectors;
    constexpr bool alone = vectors <= kGroupVectors;
    if constexpr (!alone)
    {
        Double4 driven[n];
        if (feedback)
        {
            Double4 bent[n];
            fastAtanLanes<Double4, Long4, n>(s.y[3] + first, bent);
#pragma GCC unroll 4
            for (int i = 0; i < n; ++i)
                driven[i] = in[first + i] * s.g[first + i] - s.k[first + i] * bent[i];
        }
        else
        {
            const Long4 sign = Long4{} + static_cast<int64_t>(0x8000000000000000ull);
#pragma GCC unroll 4
            for (int i = 0; i < n; ++i)
                driven[i] =
                    in[first + i] * s.g[first + i] - (Double4)((Long4)s.y[3][first + i] & sign);
        }
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j)
#pragma GCC unroll 4
            for (int i = 0; i < n; ++i)
            {
                const int v = first + i;
                const Double4 input = j == 0 ? driven[i] : s.y[j - 1][v];
                const Double4 next = (s.u[j][v] + input - s.p[v] * s.y[j][v]) * s.q[v];
                s.u[j][v] = input;
                s.y[j][v] = next;
            }
#pragma GCC unroll 4
        for (int i = first; i < first + n; ++i)
            sum[i] += s.y[3][i];
    }
    else
    {
        directSubStep<vectors, feedback>(s, in, sum);
    }
}

// The coefficients of sample n; a group that holds its coefficients has them in the first row.
template <int vectors>
[[gnu::always_inline]] inline void readCoefficients(Ladder<vectors>& s,
                                                    const LadderLaneSignals& signals,
                                                    const int* groupStride, int n) noexcept
{
#pragma GCC unroll 16
    for (int i = 0; i < vectors; ++i)
    {
        const std::size_t at =
            static_cast<std::size_t>(n) * static_cast<std::size_t>(groupStride[i / kGroupVectors]) +
            i * kWidth;
        load(s.g[i], signals.gain + at);
        load(s.k[i], signals.feedback + at);
        load(s.p[i], signals.pole + at);
        load(s.q[i], signals.scale + at);
        if constexpr (vectors <= kGroupVectors)
        {
            alonePowers(s, i);
        }
    }
}

// One block of the ladder for the vectors of lanes in use: whole groups, or a group's first
// vector when no lane beyond it is in use. Four sub-steps a sample whose inputs interpolate
// between the last three input samples. Made for each count of vectors, so that every loop runs
// a known number of them.
template <int vectors, bool feedback>
[[gnu::always_inline]] inline void runGroups(LadderLanes& lanes, const LadderLaneSignals& signals,
                                             const int* groupStride, int block,
                                             NoiseAhead& ahead) noexcept
{
    constexpr int groups = (vectors + kGroupVectors - 1) / kGroupVectors;
    Ladder<vectors> s;
    Double4 x1[vectors], x2[vectors];
#pragma GCC unroll 16
    for (int i = 0; i < vectors; ++i)
    {
#pragma GCC unroll 16
        for (int j = 0; j < 4; ++j)
        {
            load(s.y[j][i], lanes.y + j * kStride + i * kWidth);
            load(s.u[j][i], lanes.u + j * kStride + i * kWidth);
        }
        load(x1[i], lanes.x + i * kWidth);
        load(x2[i], lanes.x + kStride + i * kWidth);
    }

    // Groups that hold their coefficients read them once, with the first sample.
    readCoefficients<vectors>(s, signals, groupStride, 0);
    constexpr bool alone = vectors <= kGroupVectors;
    double chaos = ahead.from;
    const int aheadCount = alone ? ahead.count : 0;
    bool moving = false;
    for (int group = 0; group < groups; ++group)
        moving = moving || groupStride[group] != 0;
    for (int n = 0; n < block; ++n)
    {
        if (moving && n > 0)
            readCoefficients<vectors>(s, signals, groupStride, n);
        const double* now = signals.input + static_cast<std::size_t>(n) * kStride;
        Double4 in[4][vectors], sum[vectors];
#pragma GCC unroll 16
        for (int i = 0; i < vectors; ++i)
        {
            Double4 x;
            load(x, now + i * kWidth);
            in[0][i] = 0.28125 * x2[i] + 0.875 * x1[i] - 0.03125 * x;
            in[1][i] = 0.125 * x2[i] + 1.5 * x1[i] - 0.125 * x;
            in[2][i] = 0.03125 * x2[i] + 2.375 * x1[i] - 0.25125 * x;
            in[3][i] = x;
            sum[i] = Double4{};
            x2[i] = x1[i];
            x1[i] = x;
        }
#pragma GCC unroll 16
        for (int step = 0; step < 4; ++step)
#pragma GCC unroll 8
            for (int first = 0; first < vectors; first += kGroupVectors)
                groupSubStep<vectors, feedback>(s, in[step], sum, first);
        double* output = signals.output + static_cast<std::size_t>(n) * kStride;
#pragma GCC unroll 16
        for (int i = 0; i < vectors; ++i)
            store(output + i * kWidth, 0.5 * sum[i]);
        if (n < aheadCount)
        {
            chaos = logisticStep(chaos, kLadderNoiseShape);
            ahead.values[n] = chaos;
        }
    }
    for (int n = block; n < aheadCount; ++n)
    {
        chaos = logisticStep(chaos, kLadderNoiseShape);
        ahead.values[n] = chaos;
    }
    ahead.count = aheadCount;

#pragma GCC unroll 16
    for (int i = 0; i < vectors; ++i)
    {
#pragma GCC unroll 16
        for (int j = 0; j < 4; ++j)
        {
            store(lanes.y + j * kStride + i * kWidth, s.y[j][i]);
            store(lanes.u + j * kStride + i * kWidth, s.u[j][i]);
        }
        store(lanes.x + i * kWidth, x1[i]);
        store(lanes.x + kStride + i * kWidth, x2[i]);
    }
}

template <int vectors>
[[gnu::always_inline]] inline void runGroups(LadderLanes& lanes, const LadderLaneSignals& signals,
                                             const int* groupStride, const bool* withoutFeedback,
                                             int block, NoiseAhead& ahead) noexcept
{
    constexpr int groups = (vectors + kGroupVectors - 1) / kGroupVectors;
    bool feedback = false;
    for (int group = 0; group < groups; ++group)
        feedback = feedback || !withoutFeedback[group];
    if (feedback)
        runGroups<vectors, true>(lanes, signals, groupStride, block, ahead);
    else
        runGroups<vectors, false>(lanes, signals, groupStride, block, ahead);
}

// The vector kernel, for processors with AVX2 (AVX-512 among them).
template <int vectors>
[[gnu::target("avx512f,avx512vl")]] void
runVectorGroups(LadderLanes& lanes, const LadderLaneSignals& signals, const int* groupStride,
                const bool* withoutFeedback, int block, NoiseAhead& ahead) noexcept
{
    runGroups<vectors>(lanes, signals, groupStride, withoutFeedback, block, ahead);
}

template <int groups>
void runLanes(bool vectors, LadderLanes& lanes, const LadderLaneSignals& signals,
              const int* groupStride, const bool* withoutFeedback, int block, int laneCount,
              NoiseAhead& ahead) noexcept
{
    // The lanes are independent: a group's spare vector, with no lane in use, is left out.
    if (vectors && groups == 1 && laneCount <= kWidth)
        runVectorGroups<1>(lanes, signals, groupStride, withoutFeedback, block, ahead);
    else if (vectors)
        runVectorGroups<groups * kGroupVectors>(lanes, signals, groupStride, withoutFeedback, block,
                                                ahead);
    else
    {
        if (groups == 1 && laneCount <= kWidth)
            runPlainGroups<1, kWidth>(lanes, signals, groupStride, withoutFeedback, block);
        else
            runPlainGroups<groups>(lanes, signals, groupStride, withoutFeedback, block);
        ahead.count = 0;
    }
}
} // namespace
#pragma GCC pop_options

void runLadderLanes(LadderLanes& lanes, const LadderLaneSignals& signals, const int* groupStride,
                    const bool* withoutFeedback, int groups, int laneCount, int block, bool vectors,
                    NoiseAhead& ahead) noexcept
{
    switch (groups)
    {
    case 1:
        runLanes<1>(vectors, lanes, signals, groupStride, withoutFeedback, block, laneCount, ahead);
        break;
    case 2:
        runLanes<2>(vectors, lanes, signals, groupStride, withoutFeedback, block, laneCount, ahead);
        break;
    case 3:
        runLanes<3>(vectors, lanes, signals, groupStride, withoutFeedback, block, laneCount, ahead);
        break;
    default:
        runLanes<4>(vectors, lanes, signals, groupStride, withoutFeedback, block, laneCount, ahead);
        break;
    }
}

namespace
{
constexpr double kSectionFlush = 1e-38;

double flushedSection(double value)
{
    return std::fabs(value) < kSectionFlush ? 0.0 : value;
}

// Four lanes' outputs over four samples, from rows of [sample][lane] into each lane's own run
// of samples, as floats flushed: four conversions, a transpose and four stores in place of
// sixteen of each.
[[gnu::always_inline]] inline void handBackFour(const double* rows, float* const* out,
                                                int n) noexcept
{
    simd::Float4 v[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
    {
        simd::Double4 row;
        simd::load(row, rows + (n + i) * kNumVoices);
        v[i] = __builtin_convertvector(row, simd::Float4);
    }
    simd::transpose(v);
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j)
        simd::store(out[j] + n, simd::flushed(v[j]));
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void handOverFour(const double* from, std::size_t stride, double* rows,
                                          int block) noexcept
{
    int n = 0;
    for (; n + 4 <= block; n += 4)
    {
        simd::Double4 r[4];
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j)
            simd::load(r[j], from + j * stride + n);
        simd::transpose(r);
        double* row = rows + static_cast<std::size_t>(n) * kNumVoices;
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i)
            simd::store(row + i * kNumVoices, r[i]);
    }
    for (; n < block; ++n)
        for (int j = 0; j < 4; ++j)
            rows[static_cast<std::size_t>(n) * kNumVoices + j] = from[j * stride + n];
}
#endif
} // namespace

void packLanes(const LadderLanes& byVoice, LadderLanes& byLane, const int* laneVoice,
               int laneCount) noexcept
{
    for (int l = 0; l < laneCount; ++l)
    {
        const int v = laneVoice[l];
        for (int j = 0; j < 4; ++j)
        {
            byLane.y[j * kNumVoices + l] = byVoice.y[j * kNumVoices + v];
            byLane.u[j * kNumVoices + l] = byVoice.u[j * kNumVoices + v];
        }
        for (int j = 0; j < 2; ++j)
            byLane.x[j * kNumVoices + l] = byVoice.x[j * kNumVoices + v];
    }
}

void unpackLanes(const LadderLanes& byLane, LadderLanes& byVoice, const int* laneVoice,
                 int laneCount) noexcept
{
    for (int l = 0; l < laneCount; ++l)
    {
        const int v = laneVoice[l];
        for (int j = 0; j < 4; ++j)
        {
            byVoice.y[j * kNumVoices + v] = flushedSection(byLane.y[j * kNumVoices + l]);
            byVoice.u[j * kNumVoices + v] = byLane.u[j * kNumVoices + l];
        }
        for (int j = 0; j < 2; ++j)
            byVoice.x[j * kNumVoices + v] = byLane.x[j * kNumVoices + l];
    }
}

void handOverFourLanes(const double* from, std::size_t stride, double* rows, int block,
                       bool vectors) noexcept
{
#if defined(__x86_64__)
    if (vectors)
    {
        handOverFour(from, stride, rows, block);
        return;
    }
#endif
    (void)vectors;
    for (int j = 0; j < 4; ++j)
        for (int n = 0; n < block; ++n)
            rows[static_cast<std::size_t>(n) * kNumVoices + j] = from[j * stride + n];
}

void handBackOutputs(const double* output, float* const* out, int laneCount, int block) noexcept
{
    int l = 0;
#if defined(__x86_64__)
    if (block % 4 == 0)
    {
        for (; l + 4 <= laneCount; l += 4)
            for (int n = 0; n < block; n += 4)
                handBackFour(output + l, out + l, n);
    }
#endif
    for (; l < laneCount; ++l)
        for (int n = 0; n < block; ++n)
            out[l][n] = simd::flushed(static_cast<float>(output[n * kNumVoices + l]));
}
