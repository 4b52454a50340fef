#pragma once

#include "HeapArray.h"
#include "simd/RunReads.h"

#include <algorithm>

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

// True when every one of the n samples is +0 or -0.
inline bool blockIsZero(const float* x, int n) noexcept
{
    bool other = false;
    for (int i = 0; i < n; ++i)
        other |= x[i] != 0.0f;
    return !other;
}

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
    void clear() noexcept;                           // silence, with the positions kept
    int capacity() const noexcept { return length; } // N samples

    void setMode(DelayLineCode code, const DelayLineSettings& s) noexcept;
    void setSampleRate(float rate) noexcept; // the capacity stays

    // Audio thread. Reads come before the write of the same sample: a delay of 0 answers the
    // sample written last. The delay is held within 0 ... N - 2 samples.
    void write(float sample) noexcept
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

    // Silence bookkeeping for effects that skip a line holding nothing but zeros. The caller
    // reports each block it wrote: `silent` when every sample written was +0.
    void noteWrites(bool silent, int n) noexcept
    {
        zeroRun = silent ? (zeroRun < length ? zeroRun + n : length) : 0;
    }
    // True once the latest N writes were +0, so every read answers from zeros (in lineAllpass
    // a read still moves the allpass state, so that mode must not skip its reads).
    bool holdsOnlyZeros() const noexcept { return length != 0 && zeroRun >= length; }
    // Advances the positions as `n` writes of +0 would, on a line that holds only zeros.
    void skipSilent(int n) noexcept
    {
        if (length == 0 || n <= 0)
            return;
        writeAt += n % length;
        if (writeAt >= 2 * length)
            writeAt -= length;
        lastWritten = writeAt == length ? 2 * length - 1 : writeAt - 1;
    }

    // In lineWhole, the reads of the next `count` samples at one delay, taken at once: out[n] is
    // what a read before the n-th of `count` writes would answer. False, with nothing read,
    // when a sample of the run would be written within it (a delay shorter than the run) or
    // the last write is not the one just before the write position (a line not yet written).
    bool readWholeRun(float delayMs, float* __restrict out, int count) const noexcept
    {
        if (length == 0 || mode != lineWhole)
            return false;
        const int i = wholeDelay(delayMs);
        const bool inStep =
            lastWritten + 1 == writeAt || (writeAt == length && lastWritten == 2 * length - 1);
        if (i + 1 < count || !inStep)
            return false;
        // Both halves of the ring hold the same samples: the run starts i samples before the
        // one in front of the write position, and ends at or before it.
        const float* b = ring.data() + (writeAt - 1 - i);
        for (int n = 0; n < count; ++n)
            out[n] = b[n];
        return true;
    }

    // `count` writes at once, as many calls of write would make them.
    void writeRun(const float* __restrict in, int count) noexcept
    {
        if (length == 0 || count <= 0)
            return;
        float* b = ring.data();
        int n = 0;
        while (n < count)
        {
            const int run = std::min(count - n, 2 * length - writeAt);
            float* upper = b + writeAt;
            float* lower = upper - length;
            for (int k = 0; k < run; ++k)
            {
                upper[k] = in[n + k];
                lower[k] = in[n + k];
            }
            n += run;
            writeAt += run;
            lastWritten = writeAt - 1;
            if (writeAt == 2 * length)
                writeAt = length;
        }
    }

    // A read as lineSplineNegated makes it, for a caller that keeps the line in that mode and
    // reads it often: without the choice of mode.
    float readSplineNegated(float delayMs) const noexcept
    {
        if (length == 0)
            return 0.0f;
        const float d = heldDelay(delayMs);
        const int i = static_cast<int>(d);
        return splineNegated(ring.data() + (lastWritten - i), d - static_cast<float>(i));
    }

    // True when reads at delays up to `longestMs`, each taken before one of the next `count`
    // writes, find nothing those writes change: the writes may then go first, and the reads
    // follow through readSplineNegatedBefore.
    bool clearOfRun(float longestMs, int count) const noexcept
    {
        return length != 0 && wholeDelay(longestMs) + 2 + (count - 1) < length;
    }

    // The read readSplineNegated made `later` writes ago, on a line clear of them.
    float readSplineNegatedBefore(float delayMs, int later) const noexcept
    {
        const float d = heldDelay(delayMs);
        const int i = static_cast<int>(d);
        // The same samples as the read then, or their copies in the other half: the line
        // being clear of the run, i + 2 + later < N, so p - 2 stays inside the ring.
        const int p = lastWritten - later - i;
        return splineNegated(ring.data() + p, d - static_cast<float>(i));
    }

    // The reads readSplineNegatedBefore makes before each of the next `count` writes, on a
    // line clear of them, after the writes: out[n] is the read at delaysMs[n], taken `count` - 1
    // - n writes ago. Eight or sixteen `reads` at a time (only where simd::widestRunReads()
    // allows them) take AVX2's or AVX-512's gathers and permutes, in the same operations.
    void readSplineNegatedRun(const float* __restrict delaysMs, float* __restrict out, int count,
                              simd::RunReads reads) const noexcept;

    float read(float delayMs) noexcept
    {
        if (length == 0)
            return 0.0f;
        const float d = heldDelay(delayMs);
        const int i = static_cast<int>(d);
        const float f = d - static_cast<float>(i);
        const float* b = ring.data() + (lastWritten - i);
        switch (mode)
        {
        case lineAllpass:
            allpassState = (b[0] - allpassState) * (1.0f - f) + b[-1];
            return allpassState;
        case lineSplineNegated:
            return splineNegated(b, f);
        case lineWhole:
            return b[0];
        default:
            return (1.0f - f) * b[0] + f * b[-1];
        }
    }

private:
    // The delay in samples. Every entry read lies inside the ring: at most p - 2 down to A - N.
    // A delay that is not a number reads as 0.
    float heldDelay(float delayMs) const noexcept
    {
        float d = delayMs * samplesPerMs;
        const float longest = static_cast<float>(length - 2);
        if (!(d > 0.0f))
            d = 0.0f;
        else if (d > longest)
            d = longest;
        return d;
    }
    static float splineNegated(const float* b, float f) noexcept
    {
        const float g = 1.0f - f;
        return -0.5f * g * g * b[0] + (f * f - f - 0.5f) * b[-1] - 0.5f * f * f * b[-2];
    }
    int wholeDelay(float delayMs) const noexcept { return static_cast<int>(heldDelay(delayMs)); }

    HeapArray<float> ring;
    int length = 0;      // N
    int writeAt = 0;     // A
    int lastWritten = 0; // the A of the latest write
    float sampleRate = 0.0f;
    float samplesPerMs = 0.0f;
    int32_t mode = lineSplineNegated;
    float allpassState = 0.0f;
    int zeroRun = 0; // +0 writes since the last other one, at most N
};
