#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Eight voices side by side in the lanes of a vector, for kernels whose per-sample chains
// (smoothing, one-pole filters) run across voices rather than along a voice's block. A voice's
// block (a row) goes into the lanes, laid out [sample][lane], and back, eight samples at a time
// through a transpose in registers: a lane's samples lie eight floats apart, and moving them one
// by one costs a load and a store for every sample.
namespace voicelanes
{
constexpr int kWidth = 8;
using Float8 = float __attribute__((vector_size(32)));
using Mask8 = int32_t __attribute__((vector_size(32)));

[[gnu::always_inline]] inline void load(Float8& to, const float* from) noexcept
{
    std::memcpy(&to, from, sizeof to);
}

[[gnu::always_inline]] inline void store(float* to, const Float8& from) noexcept
{
    std::memcpy(to, &from, sizeof from);
}

// r[j][k] and r[k][j] change places: pairs interleave, then quadruples, then halves.
[[gnu::always_inline]] inline void transpose(Float8 (&r)[kWidth]) noexcept
{
    Float8 t[kWidth];
#pragma GCC unroll 8
    for (int i = 0; i < kWidth; i += 2)
    {
        t[i] = __builtin_shuffle(r[i], r[i + 1], Mask8{0, 8, 1, 9, 4, 12, 5, 13});
        t[i + 1] = __builtin_shuffle(r[i], r[i + 1], Mask8{2, 10, 3, 11, 6, 14, 7, 15});
    }
    Float8 u[kWidth];
#pragma GCC unroll 8
    for (int i = 0; i < kWidth; i += 4)
    {
#pragma GCC unroll 8
        for (int k = 0; k < 2; ++k)
        {
            u[i + 2 * k] =
                __builtin_shuffle(t[i + k], t[i + k + 2], Mask8{0, 1, 8, 9, 4, 5, 12, 13});
            u[i + 2 * k + 1] =
                __builtin_shuffle(t[i + k], t[i + k + 2], Mask8{2, 3, 10, 11, 6, 7, 14, 15});
        }
    }
#pragma GCC unroll 8
    for (int k = 0; k < 4; ++k)
    {
        r[k] = __builtin_shuffle(u[k], u[k + 4], Mask8{0, 1, 2, 3, 8, 9, 10, 11});
        r[k + 4] = __builtin_shuffle(u[k], u[k + 4], Mask8{4, 5, 6, 7, 12, 13, 14, 15});
    }
}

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
            load(r[j], rows[j] + n);
        transpose(r);
#pragma GCC unroll 8
        for (int k = 0; k < kWidth; ++k)
            store(lanes + (n + k) * kWidth, r[k]);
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
            load(r[k], lanes + (n + k) * kWidth);
        transpose(r);
#pragma GCC unroll 8
        for (int j = 0; j < kWidth; ++j)
            store(rows[j] + n, r[j]);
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
