#include "DelayLine.h"

#include <cmath>

#if defined(__x86_64__)
#include "simd/WindowReads.h"

#include <immintrin.h>
#endif

namespace
{
constexpr float kSamplesPerMsOfCapacity = 48.0f;

#if defined(__x86_64__)
// The negated spline of each lane's three samples, in the scalar read's order of operations.
// (Vectors pass by reference: returned by value, they would change the baseline build's ABI.)
template <typename Vector>
[[gnu::always_inline]] inline void splineNegatedLanes(Vector& out, const Vector& f,
                                                      const Vector& b0, const Vector& b1,
                                                      const Vector& b2) noexcept
{
    const Vector g = 1.0f - f;
    out = -0.5f * g * g * b0 + (f * f - f - 0.5f) * b1 - 0.5f * f * f * b2;
}

// DelayLine::readSplineNegatedRun eight reads at a time, the last group masked to the run's
// end: the held delay as a select (a delay not above 0, or not a number, reads as +0), the
// spline in the scalar read's order of operations.
[[gnu::target("avx2")]] void gatherSplineNegated(const float* ring, int size, int newest,
                                                 float samplesPerMs, float longest,
                                                 const float* delaysMs, float* out,
                                                 int count) noexcept
{
    constexpr int kWindow = 16;
    const __m256 scale = _mm256_set1_ps(samplesPerMs);
    const __m256 top = _mm256_set1_ps(longest);
    const __m256 zero = _mm256_setzero_ps();
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int n = 0; n < count; n += 8)
    {
        // The lanes inside the run; those past its end read and write nothing.
        const __m256i in = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - n), step);
        const __m256 inside = _mm256_castsi256_ps(in);
        __m256 d = _mm256_mul_ps(_mm256_maskload_ps(delaysMs + n, in), scale);
        d = _mm256_and_ps(d, _mm256_cmp_ps(d, zero, _CMP_GT_OQ));
        d = _mm256_blendv_ps(d, top, _mm256_cmp_ps(d, top, _CMP_GT_OQ));
        const __m256i i = _mm256_cvttps_epi32(d);
        const __m256 f = _mm256_sub_ps(d, _mm256_cvtepi32_ps(i));
        // The read of sample n was made count - 1 - n writes before the newest.
        const __m256i p = _mm256_sub_epi32(
            _mm256_add_epi32(_mm256_set1_epi32(newest - (count - 1) + n), step), i);
        // A slowly moving delay keeps a group's reads within sixteen samples of the ring, from
        // two before the first lane's: two loads and permutes then take the same entries the
        // gathers would.
        const int lowest = simd::firstLane(p) - 2;
        const __m256i at = _mm256_sub_epi32(p, _mm256_set1_epi32(lowest));
        __m256 b0, b1, b2;
        if (lowest >= 0 && lowest + kWindow <= size && simd::allWithin(at, 2, kWindow - 1, in))
        {
            const __m256 low = _mm256_loadu_ps(ring + lowest);
            const __m256 high = _mm256_loadu_ps(ring + lowest + 8);
            b0 = simd::pickOfSixteen(low, high, at);
            b1 = simd::pickOfSixteen(low, high, _mm256_sub_epi32(at, _mm256_set1_epi32(1)));
            b2 = simd::pickOfSixteen(low, high, _mm256_sub_epi32(at, _mm256_set1_epi32(2)));
        }
        else
        {
            b0 = _mm256_mask_i32gather_ps(zero, ring, p, inside, 4);
            b1 = _mm256_mask_i32gather_ps(zero, ring - 1, p, inside, 4);
            b2 = _mm256_mask_i32gather_ps(zero, ring - 2, p, inside, 4);
        }
        __m256 spline;
        splineNegatedLanes(spline, f, b0, b1, b2);
        _mm256_maskstore_ps(out + n, in, spline);
    }
}

// gatherSplineNegated sixteen reads at a time with AVX-512's masks, two-register permutes and
// gathers, in the same operations.
[[gnu::target("avx512f")]] void gatherSplineNegated16(const float* ring, int size, int newest,
                                                      float samplesPerMs, float longest,
                                                      const float* delaysMs, float* out,
                                                      int count) noexcept
{
    constexpr int kWindow = 32;
    const __m512 scale = _mm512_set1_ps(samplesPerMs);
    const __m512 top = _mm512_set1_ps(longest);
    const __m512 zero = _mm512_setzero_ps();
    const __m512i step = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (int n = 0; n < count; n += 16)
    {
        // The lanes inside the run; those past its end read and write nothing.
        const __mmask16 in =
            count - n >= 16 ? __mmask16(0xffff) : __mmask16((1u << (count - n)) - 1u);
        __m512 d = _mm512_mul_ps(_mm512_maskz_loadu_ps(in, delaysMs + n), scale);
        d = _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(d, zero, _CMP_GT_OQ), d);
        d = _mm512_mask_mov_ps(d, _mm512_cmp_ps_mask(d, top, _CMP_GT_OQ), top);
        // (The zero-masked conversions over every lane: the plain ones leave GCC 12 warning of
        // an uninitialised pass-through.)
        const __m512i i = _mm512_maskz_cvttps_epi32(__mmask16(0xffff), d);
        const __m512 f = _mm512_sub_ps(d, _mm512_maskz_cvtepi32_ps(__mmask16(0xffff), i));
        const __m512i p = _mm512_sub_epi32(
            _mm512_add_epi32(_mm512_set1_epi32(newest - (count - 1) + n), step), i);
        const int lowest = _mm512_cvtsi512_si32(p) - 2;
        const __m512i at = _mm512_sub_epi32(p, _mm512_set1_epi32(lowest));
        const __mmask16 outside =
            _mm512_mask_cmplt_epi32_mask(in, at, _mm512_set1_epi32(2)) |
            _mm512_mask_cmpgt_epi32_mask(in, at, _mm512_set1_epi32(kWindow - 1));
        __m512 b0, b1, b2;
        if (lowest >= 0 && lowest + kWindow <= size && outside == 0)
        {
            const __m512 low = _mm512_loadu_ps(ring + lowest);
            const __m512 high = _mm512_loadu_ps(ring + lowest + 16);
            b0 = _mm512_permutex2var_ps(low, at, high);
            b1 = _mm512_permutex2var_ps(low, _mm512_sub_epi32(at, _mm512_set1_epi32(1)), high);
            b2 = _mm512_permutex2var_ps(low, _mm512_sub_epi32(at, _mm512_set1_epi32(2)), high);
        }
        else
        {
            b0 = _mm512_mask_i32gather_ps(zero, in, p, ring, 4);
            b1 = _mm512_mask_i32gather_ps(zero, in, p, ring - 1, 4);
            b2 = _mm512_mask_i32gather_ps(zero, in, p, ring - 2, 4);
        }
        __m512 spline;
        splineNegatedLanes(spline, f, b0, b1, b2);
        _mm512_mask_storeu_ps(out + n, in, spline);
    }
}
#endif
} // namespace

void DelayLine::readSplineNegatedRun(const float* __restrict delaysMs, float* __restrict out,
                                     int count, simd::RunReads reads) const noexcept
{
#if defined(__x86_64__)
    if (reads != simd::RunReads::OneByOne)
    {
        (reads == simd::RunReads::Sixteen ? gatherSplineNegated16 : gatherSplineNegated)(
            ring.data(), 2 * length, lastWritten, samplesPerMs, static_cast<float>(length - 2),
            delaysMs, out, count);
        return;
    }
#else
    (void)reads;
#endif
    for (int n = 0; n < count; ++n)
        out[n] = readSplineNegatedBefore(delaysMs[n], count - 1 - n);
}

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
