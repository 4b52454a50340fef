#pragma once

// The oscillator bank's rings are indexed with a mask; the loops that run over a stretch of one
// take it as at most two contiguous pieces, so that they vectorise.

#include "OscillatorBank.h"
#include "SignalBuffer.h"

#include <algorithm>
#include <cstring>

// Calls span(from, count, offset) for the contiguous pieces of `count` ring slots from `start`
// (taken modulo the ring): one, or two when they wrap; `offset` counts the slots before a piece.
template <typename Span> void forEachRingSpan(int start, int count, Span span) noexcept
{
    start &= OscillatorBank::kRingMask;
    const int first = std::min(count, OscillatorBank::kRingLength - start);
    span(start, first, 0);
    if (first < count)
        span(0, count - first, first);
}

// Copies `count` values, up to an engine block, four at a time; a count not a multiple of four
// ends with the last four, over what was copied already (the same values again), and fewer
// than four go one by one. Unrolled over the block: as a loop the compiler would make it a
// call to the library.
template <typename T> void copySlots(const T* __restrict in, T* __restrict out, int count) noexcept
{
    static_assert(sizeof(T) == 4, "slots of four bytes");
    auto four = [&](int i) { std::memcpy(out + i, in + i, 4 * sizeof(T)); };
    if (count < 4)
    {
        if (count > 0)
            out[0] = in[0];
        if (count > 1)
            out[1] = in[1];
        if (count > 2)
            out[2] = in[2];
        return;
    }
    static_assert(kEngineBlockSize % 4 == 0, "an engine block is whole runs of four");
#pragma GCC unroll 11
    for (int i = 0; i < kEngineBlockSize; i += 4)
        if (i + 4 <= count)
            four(i);
    four(count - 4);
}

// The copies and clears of one engine block of ring slots from `start` (taken modulo the ring).
// Most blocks lie in one piece: then the length is a constant and the compiler moves the slots
// inline instead of calling the library for a few cache lines; a block across the ring's end
// takes its two pieces four slots at a time.
template <typename T> void copyRingBlock(const T* ring, int start, T* __restrict out) noexcept
{
    start &= OscillatorBank::kRingMask;
    if (start + kEngineBlockSize <= OscillatorBank::kRingLength)
    {
        std::memcpy(out, ring + start, kEngineBlockSize * sizeof(T));
        return;
    }
    forEachRingSpan(start, kEngineBlockSize,
                    [&](int from, int count, int offset)
                    { copySlots(ring + from, out + offset, count); });
}

inline void clearRingBlock(float* ring, int start) noexcept
{
    start &= OscillatorBank::kRingMask;
    if (start + kEngineBlockSize <= OscillatorBank::kRingLength)
    {
        fillBlock(ring + start, kEngineBlockSize, 0.0f);
        return;
    }
    static const float kZeros[kEngineBlockSize] = {};
    forEachRingSpan(start, kEngineBlockSize,
                    [&](int from, int count, int offset)
                    { copySlots(kZeros + offset, ring + from, count); });
}
