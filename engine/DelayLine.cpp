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
    if (n < 2 || !ring.allocate(2 * static_cast<std::size_t>(n)))
        return false;
    length = n;
    writeAt = lastWritten = n;
    mode = lineSplineNegated;
    allpassState = 0.0f;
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

void DelayLine::write(float sample) noexcept
{
    if (length == 0)
        return;
    float* b = ring.data();
    b[writeAt] = sample;
    b[writeAt - length] = sample;
    lastWritten = writeAt;
    if (++writeAt == 2 * length)
        writeAt = length;
}

float DelayLine::read(float delayMs) noexcept
{
    if (length == 0)
        return 0.0f;
    // Every entry read lies inside the ring: at most p - 2 down to A - N. A delay that is not a
    // number reads as 0.
    float d = delayMs * samplesPerMs;
    const float longest = static_cast<float>(length - 2);
    if (!(d > 0.0f))
        d = 0.0f;
    else if (d > longest)
        d = longest;
    const int i = static_cast<int>(d);
    const float f = d - static_cast<float>(i);
    const float* b = ring.data() + (lastWritten - i);
    switch (mode)
    {
    case lineAllpass:
        allpassState = (b[0] - allpassState) * (1.0f - f) + b[-1];
        return allpassState;
    case lineSplineNegated:
    {
        const float g = 1.0f - f;
        return -0.5f * g * g * b[0] + (f * f - f - 0.5f) * b[-1] - 0.5f * f * f * b[-2];
    }
    case lineWhole:
        return b[0];
    default:
        return (1.0f - f) * b[0] + f * b[-1];
    }
}
