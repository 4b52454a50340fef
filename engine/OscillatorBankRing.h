#pragma once

// The oscillator bank's rings are indexed with a mask; the loops that run over a stretch of one
// take it as at most two contiguous pieces, so that they vectorise.

#include "OscillatorBank.h"
#include "SignalBuffer.h"

#include <algorithm>
#include <cstring>

// Calls span(from, count, offset) for the contiguous pieces of `count` ring slots from `start`
// (taken modulo the ring): one, or two when they wrap; `offset` counts the slots before a piece.
template <typename Span>
void forEachRingSpan(int start, int count, Span span) noexcept
{
    start &= OscillatorBank::kRingMask;
    const int first = std::min(count, OscillatorBank::kRingLength - start);
    span(start, first, 0);
    if (first < count)
        span(0, count - first, first);
}

// The copies and clears of one engine block of ring slots from `start` (taken modulo the ring).
// Most blocks lie in one piece: then the length is a constant and the compiler moves the slots
// inline instead of calling the library for a few cache lines; a block across the ring's end
// goes slot by slot.
template <typename T>
void copyRingBlock(const T* ring, int start, T* __restrict out) noexcept
{
    start &= OscillatorBank::kRingMask;
    if (start + kEngineBlockSize <= OscillatorBank::kRingLength)
    {
        std::memcpy(out, ring + start, kEngineBlockSize * sizeof(T));
        return;
    }
    for (int n = 0; n < kEngineBlockSize; ++n)
        out[n] = ring[(start + n) & OscillatorBank::kRingMask];
}

inline void clearRingBlock(float* ring, int start) noexcept
{
    start &= OscillatorBank::kRingMask;
    if (start + kEngineBlockSize <= OscillatorBank::kRingLength)
    {
        fillBlock(ring + start, kEngineBlockSize, 0.0f);
        return;
    }
    for (int n = 0; n < kEngineBlockSize; ++n)
        ring[(start + n) & OscillatorBank::kRingMask] = 0.0f;
}
