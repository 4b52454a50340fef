#pragma once

// The oscillator bank's rings are indexed with a mask; the loops that run over a stretch of one
// take it as at most two contiguous pieces, so that they vectorise.

#include "OscillatorBank.h"

#include <algorithm>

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
