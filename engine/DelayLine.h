#pragma once

#include "HeapArray.h"

#include <cstdint>

struct DelayLineSettings
{
    int32_t unused0; // 0
    int32_t mode;    // 1 a DelayLineMode
};

enum DelayLineCode : int32_t
{
    lineSetMode = 2,
};

// How a read turns a delay in milliseconds into a sample; any other value reads as lineLinear.
enum DelayLineMode : int32_t
{
    lineLinear = 1,
    lineAllpass = 2,       // the first-order allpass state is kept between reads
    lineSplineNegated = 4, // quadratic B-spline over three samples, with inverted polarity
    lineWhole = 5,         // the whole sample below the delay, no interpolation
};

// A fractional delay line on a mirrored ring of 2N floats: each sample is written at A (N ... 2N-1)
// and again at A - N, so the latest N samples always lie contiguously before A and a read never
// wraps. N is 48 samples a millisecond of the maximum delay, whatever the sample rate, so at
// rates above 48 kHz the longest delays are held at the line's capacity. A line without a buffer
// (before allocate, or after it failed) reads 0 and ignores writes.
class DelayLine
{
public:
    DelayLine() = default;
    DelayLine(const DelayLine&) = delete;
    DelayLine& operator=(const DelayLine&) = delete;

    // Sizes, allocates and zeroes the ring, and starts in lineSplineNegated; false when memory
    // runs out (the line is then empty).
    [[nodiscard]] bool allocate(float sampleRate, float maxMs) noexcept;
    void free() noexcept;
    void clear() noexcept; // silence, with the positions kept
    int capacity() const noexcept { return length; } // N samples

    void setMode(DelayLineCode code, const DelayLineSettings& s) noexcept;
    void setSampleRate(float rate) noexcept; // the capacity stays

    // Audio thread. Reads come before the write of the same sample: a delay of 0 answers the
    // sample written last. The delay is held within 0 ... N - 2 samples.
    void write(float sample) noexcept;
    float read(float delayMs) noexcept;

private:
    HeapArray<float> ring;
    int length = 0;      // N
    int writeAt = 0;     // A
    int lastWritten = 0; // the A of the latest write
    float sampleRate = 0.0f;
    float samplesPerMs = 0.0f;
    int32_t mode = lineSplineNegated;
    float allpassState = 0.0f;
};
