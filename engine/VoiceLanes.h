#pragma once

#include "simd/Vectors.h"

#include <cstddef>

// Eight voices side by side in the lanes of a vector, for kernels whose per-sample chains
// (smoothing, one-pole filters) run across voices rather than along a voice's block. A voice's
// block (a row) goes into the lanes, laid out [sample][lane], and back, eight samples at a time
// through a transpose in registers: a lane's samples lie eight floats apart, and moving them one
// by one costs a load and a store for every sample.
namespace voicelanes
{
constexpr int kWidth = 8;
using simd::Float8;

// The start of the run of eight samples after the one at n, or -1 after the last: runs start
// at every eighth sample, and the last ends with the block (it overlaps the one before when the
// length is not a multiple of 8).
[[gnu::always_inline]] inline int nextRun(int n, int count) noexcept
{
    if (n == count - kWidth)
        return -1;
    return n + kWidth > count - kWidth ? count - kWidth : n + kWidth;
}

// lanes[n * 8 + j] = rows[j][n] for n < count.
[[gnu::always_inline]] inline void rowsToLanes(const float* const* rows, float* lanes,
                                               int count) noexcept
{
    if (count < kWidth)
    {
        for (int n = 0; n < count; ++n)
            for (int j = 0; j < kWidth; ++j)
                lanes[n * kWidth + j] = rows[j][n];
        return;
    }
    for (int n = 0; n >= 0; n = nextRun(n, count))
    {
        Float8 r[kWidth];
#pragma GCC unroll 8
        for (int j = 0; j < kWidth; ++j)
            simd::load(r[j], rows[j] + n);
        simd::transpose(r);
#pragma GCC unroll 8
        for (int k = 0; k < kWidth; ++k)
            simd::store(lanes + (n + k) * kWidth, r[k]);
    }
}

// rows[j][n] = lanes[n * 8 + j] for n < count.
[[gnu::always_inline]] inline void lanesToRows(const float* lanes, float* const* rows,
                                               int count) noexcept
{
    if (count < kWidth)
    {
        for (int n = 0; n < count; ++n)
            for (int j = 0; j < kWidth; ++j)
                rows[j][n] = lanes[n * kWidth + j];
        return;
    }
    for (int n = 0; n >= 0; n = nextRun(n, count))
    {
        Float8 r[kWidth];
#pragma GCC unroll 8
        for (int k = 0; k < kWidth; ++k)
            simd::load(r[k], lanes + (n + k) * kWidth);
        simd::transpose(r);
#pragma GCC unroll 8
        for (int j = 0; j < kWidth; ++j)
            simd::store(rows[j] + n, r[j]);
    }
}
// The same for groups of eight rows, whose lanes lie group after group: [group][sample][lane
// of the group], `count` samples to a group.
[[gnu::always_inline]] inline void groupRowsToLanes(const float* const* rows, float* lanes,
                                                    int groups, int count) noexcept
{
    for (int g = 0; g < groups; ++g)
        rowsToLanes(rows + g * kWidth, lanes + static_cast<std::size_t>(g) * count * kWidth, count);
}

[[gnu::always_inline]] inline void groupLanesToRows(const float* lanes, float* const* rows,
                                                    int groups, int count) noexcept
{
    for (int g = 0; g < groups; ++g)
        lanesToRows(lanes + static_cast<std::size_t>(g) * count * kWidth, rows + g * kWidth, count);
}

// The same as calls of their own, built for AVX2 as well as the x86-64 baseline, for callers
// whose own code is not.
void toLaneGroups(const float* const* rows, float* lanes, int groups, int count) noexcept;
void fromLaneGroups(const float* lanes, float* const* rows, int groups, int count) noexcept;
} // namespace voicelanes
