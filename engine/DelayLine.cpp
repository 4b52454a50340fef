/*
 * Sizes, empties and resets the ring; its samples are read and written in the header. A length of
 * 0 marks a line without a buffer, so allocate sets it only once the ring exists.
 */
#include "DelayLine.h"

#include <cmath>

namespace
{
constexpr float kSamplesPerMsOfCapacity = 48.0f;
} // namespace

bool DelayLine::allocate(float rate, float maxMs) noexcept
{
    free();
    const int n = static_cast<int>(maxMs * kSamplesPerMsOfCapacity);
    // 5000 ms gives n = 240000 and a ring of 480000 floats.
    if (n < 2 || !ring.allocate(2 * static_cast<std::size_t>(n)))
        return false;
    length = n;
    writeAt = lastWritten = n;
    mode = lineSplineNegated;
    allpassState = 0.0f;
    zeroRun = n;
    setSampleRate(rate);
    return true;
}

void DelayLine::free() noexcept
{
    ring.free();
    length = 0;
}

void DelayLine::clear() noexcept
{
    ring.zero();
    allpassState = 0.0f;
    zeroRun = length;
}

void DelayLine::setMode(DelayLineCode code, const DelayLineSettings& s) noexcept
{
    if (code == lineSetMode)
        mode = s.mode;
}

void DelayLine::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
    samplesPerMs = rate / 1000.0f;
}
