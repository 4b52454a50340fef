#include "DelayLine.h"

#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{
constexpr float kSamplesPerMsOfCapacity = 48.0f;

#if defined(__x86_64__)
// Eight reads at a time of DelayLine::readSplineNegatedRun, for whole groups of eight: the held
// delay as a select (a delay not above 0, or not a number, reads as +0), the spline in the
// scalar read's order of operations. Returns how many reads it took.
[[gnu::target("avx2")]] int gatherSplineNegated(const float* ring, int newest, float samplesPerMs,
                                                float longest, const float* delaysMs, float* out,
                                                int count) noexcept
{
    const __m256 scale = _mm256_set1_ps(samplesPerMs);
    const __m256 top = _mm256_set1_ps(longest);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 minusHalf = _mm256_set1_ps(-0.5f);
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const int whole = count / 8 * 8;
    for (int n = 0; n < whole; n += 8)
    {
        __m256 d = _mm256_mul_ps(_mm256_loadu_ps(delaysMs + n), scale);
        d = _mm256_and_ps(d, _mm256_cmp_ps(d, zero, _CMP_GT_OQ));
        d = _mm256_blendv_ps(d, top, _mm256_cmp_ps(d, top, _CMP_GT_OQ));
        const __m256i i = _mm256_cvttps_epi32(d);
        const __m256 f = _mm256_sub_ps(d, _mm256_cvtepi32_ps(i));
        // The read of sample n was made count - 1 - n writes before the newest.
        const __m256i p = _mm256_sub_epi32(
            _mm256_add_epi32(_mm256_set1_epi32(newest - (count - 1) + n), step), i);
        const __m256 b0 = _mm256_i32gather_ps(ring, p, 4);
        const __m256 b1 = _mm256_i32gather_ps(ring - 1, p, 4);
        const __m256 b2 = _mm256_i32gather_ps(ring - 2, p, 4);
        const __m256 g = _mm256_sub_ps(one, f);
        const __m256 ff = _mm256_mul_ps(f, f);
        const __m256 first = _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(minusHalf, g), g), b0);
        const __m256 second = _mm256_mul_ps(_mm256_sub_ps(_mm256_sub_ps(ff, f), half), b1);
        const __m256 third = _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(half, f), f), b2);
        _mm256_storeu_ps(out + n, _mm256_sub_ps(_mm256_add_ps(first, second), third));
    }
    return whole;
}
#endif
} // namespace

void DelayLine::readSplineNegatedRun(const float* __restrict delaysMs, float* __restrict out,
                                     int count, bool gathered) const noexcept
{
    int n = 0;
#if defined(__x86_64__)
    if (gathered)
        n = gatherSplineNegated(ring.data(), lastWritten, samplesPerMs,
                                static_cast<float>(length - 2), delaysMs, out, count);
#else
    (void)gathered;
#endif
    for (; n < count; ++n)
        out[n] = readSplineNegatedBefore(delaysMs[n], count - 1 - n);
}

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
