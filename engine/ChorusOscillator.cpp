#include "ChorusOscillator.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include "simd/WindowReads.h"

#include <immintrin.h>
#endif

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr float kLowestHz = 1e-6f;
constexpr float kExpLast = 8190.0f;

#if defined(__x86_64__)
// (1 - f) * t[i] + f * t[i + 1] for the lanes of eight indices and fractions inside the run
// (`in`), as the scalar reads make it; `size` entries of t may be read. A slow oscillator's
// eight points mostly lie within the eight entries from `lowest`: one load and two permutes
// then take what the gathers would.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256
interpolate(const float* t, int size, int lowest, __m256i i, __m256 f, __m256i in) noexcept
{
    const __m256i at = _mm256_sub_epi32(i, _mm256_set1_epi32(lowest));
    __m256 below, above;
    if (lowest >= 0 && lowest + 8 <= size && simd::allWithin(at, 0, 6, in))
    {
        const __m256 window = _mm256_loadu_ps(t + lowest);
        below = _mm256_permutevar8x32_ps(window, at);
        above = _mm256_permutevar8x32_ps(window, _mm256_add_epi32(at, _mm256_set1_epi32(1)));
    }
    else
    {
        const __m256 zero = _mm256_setzero_ps();
        const __m256 inside = _mm256_castsi256_ps(in);
        below = _mm256_mask_i32gather_ps(zero, t, i, inside, 4);
        above = _mm256_mask_i32gather_ps(zero, t + 1, i, inside, 4);
    }
    return _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(_mm256_set1_ps(1.0f), f), below),
                         _mm256_mul_ps(f, above));
}

// Below the first and last of a group's modulator points, which the sine sweeps one way or, at
// a turn, both: a point short of the lesser, for the points that a trough takes below them.
[[gnu::target("avx2"), gnu::always_inline]] inline int lowestOf(__m256i at, int last) noexcept
{
    return std::max(std::min(simd::firstLane(at), simd::laneOf(at, last)) - 1, 0);
}

// ChorusOscillator::readRun eight phases at a time, the last group masked to the run's end: the
// phase's whole point and fraction in double, as the scalar read takes them, the clamp as
// selects.
[[gnu::target("avx2")]] void gatherRun(const float* sineTable, int sineSize, const float* expTable,
                                       int expSize, const double* phases, int count, float depth,
                                       float* sines, float* modulators) noexcept
{
    const __m256 scaled = _mm256_set1_ps(4095.0f * depth);
    const __m256 centre = _mm256_set1_ps(4095.0f);
    const __m256 last = _mm256_set1_ps(kExpLast);
    const __m256 zero = _mm256_setzero_ps();
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int n = 0; n < count; n += 8)
    {
        // The lanes inside the run; those past its end read and write nothing.
        const __m256i in = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - n), step);
        const __m256d low =
            _mm256_maskload_pd(phases + n, _mm256_cvtepi32_epi64(_mm256_castsi256_si128(in)));
        const __m256d high = _mm256_maskload_pd(
            phases + n + 4, _mm256_cvtepi32_epi64(_mm256_extracti128_si256(in, 1)));
        const __m128i lowWhole = _mm256_cvttpd_epi32(low);
        const __m128i highWhole = _mm256_cvttpd_epi32(high);
        const __m256i i = _mm256_set_m128i(highWhole, lowWhole);
        const __m256 f =
            _mm256_set_m128(_mm256_cvtpd_ps(_mm256_sub_pd(high, _mm256_cvtepi32_pd(highWhole))),
                            _mm256_cvtpd_ps(_mm256_sub_pd(low, _mm256_cvtepi32_pd(lowWhole))));
        // The phase rises through the run (but where it turns back to the table's start).
        const __m256 sine = interpolate(sineTable, sineSize, simd::firstLane(i), i, f, in);
        _mm256_maskstore_ps(sines + n, in, sine);
        if (modulators == nullptr)
            continue;
        __m256 p = _mm256_add_ps(centre, _mm256_mul_ps(scaled, sine));
        p = _mm256_blendv_ps(p, zero, _mm256_cmp_ps(p, zero, _CMP_LT_OQ));
        p = _mm256_blendv_ps(p, last, _mm256_cmp_ps(last, p, _CMP_LT_OQ));
        const __m256i at = _mm256_cvttps_epi32(p);
        _mm256_maskstore_ps(modulators + n, in,
                            interpolate(expTable, expSize, lowestOf(at, std::min(count - n, 8) - 1),
                                        at, _mm256_sub_ps(p, _mm256_cvtepi32_ps(at)), in));
    }
}

// interpolate for sixteen lanes with AVX-512: the window is 32 entries, read by two-register
// permutes.
[[gnu::target("avx512f"), gnu::always_inline]] inline __m512
interpolate16(const float* t, int size, int lowest, __m512i i, __m512 f, __mmask16 in) noexcept
{
    const __m512i at = _mm512_sub_epi32(i, _mm512_set1_epi32(lowest));
    const __mmask16 outside = _mm512_mask_cmplt_epi32_mask(in, at, _mm512_setzero_si512()) |
                              _mm512_mask_cmpgt_epi32_mask(in, at, _mm512_set1_epi32(30));
    __m512 below, above;
    if (lowest >= 0 && lowest + 32 <= size && outside == 0)
    {
        const __m512 low = _mm512_loadu_ps(t + lowest);
        const __m512 high = _mm512_loadu_ps(t + lowest + 16);
        below = _mm512_permutex2var_ps(low, at, high);
        above = _mm512_permutex2var_ps(low, _mm512_add_epi32(at, _mm512_set1_epi32(1)), high);
    }
    else
    {
        const __m512 zero = _mm512_setzero_ps();
        below = _mm512_mask_i32gather_ps(zero, in, i, t, 4);
        above = _mm512_mask_i32gather_ps(zero, in, i, t + 1, 4);
    }
    return _mm512_add_ps(_mm512_mul_ps(_mm512_sub_ps(_mm512_set1_ps(1.0f), f), below),
                         _mm512_mul_ps(f, above));
}

// gatherRun sixteen phases at a time with AVX-512, in the same operations. (The zero-masked
// conversions over every lane: the plain ones leave GCC 12 warning of an uninitialised
// pass-through.)
[[gnu::target("avx512f")]] void gatherRun16(const float* sineTable, int sineSize,
                                            const float* expTable, int expSize,
                                            const double* phases, int count, float depth,
                                            float* sines, float* modulators) noexcept
{
    constexpr __mmask8 kAll8 = 0xff;
    constexpr __mmask16 kAll16 = 0xffff;
    const __m512 scaled = _mm512_set1_ps(4095.0f * depth);
    const __m512 centre = _mm512_set1_ps(4095.0f);
    const __m512 last = _mm512_set1_ps(kExpLast);
    const __m512 zero = _mm512_setzero_ps();
    for (int n = 0; n < count; n += 16)
    {
        const int inRun = std::min(count - n, 16);
        const auto in = static_cast<__mmask16>((1u << inRun) - 1u);
        const __m512d low = _mm512_maskz_loadu_pd(static_cast<__mmask8>(in), phases + n);
        const __m512d high = _mm512_maskz_loadu_pd(static_cast<__mmask8>(in >> 8), phases + n + 8);
        const __m256i lowWhole = _mm512_maskz_cvttpd_epi32(kAll8, low);
        const __m256i highWhole = _mm512_maskz_cvttpd_epi32(kAll8, high);
        const __m512i i =
            _mm512_maskz_inserti64x4(kAll8, _mm512_castsi256_si512(lowWhole), highWhole, 1);
        const __m256 lowFraction = _mm512_maskz_cvtpd_ps(
            kAll8, _mm512_sub_pd(low, _mm512_maskz_cvtepi32_pd(kAll8, lowWhole)));
        const __m256 highFraction = _mm512_maskz_cvtpd_ps(
            kAll8, _mm512_sub_pd(high, _mm512_maskz_cvtepi32_pd(kAll8, highWhole)));
        const __m512 f = _mm512_castpd_ps(
            _mm512_maskz_insertf64x4(kAll8, _mm512_castps_pd(_mm512_castps256_ps512(lowFraction)),
                                     _mm256_castps_pd(highFraction), 1));
        // The phase rises through the run (but where it turns back to the table's start).
        const __m512 sine = interpolate16(sineTable, sineSize, _mm512_cvtsi512_si32(i), i, f, in);
        _mm512_mask_storeu_ps(sines + n, in, sine);
        if (modulators == nullptr)
            continue;
        __m512 p = _mm512_add_ps(centre, _mm512_mul_ps(scaled, sine));
        p = _mm512_mask_mov_ps(p, _mm512_cmp_ps_mask(p, zero, _CMP_LT_OQ), zero);
        p = _mm512_mask_mov_ps(p, _mm512_cmp_ps_mask(last, p, _CMP_LT_OQ), last);
        const __m512i at = _mm512_maskz_cvttps_epi32(kAll16, p);
        const int lastAt = _mm512_cvtsi512_si32(
            _mm512_maskz_permutexvar_epi32(kAll16, _mm512_set1_epi32(inRun - 1), at));
        const int lowest = std::max(std::min(_mm512_cvtsi512_si32(at), lastAt) - 1, 0);
        _mm512_mask_storeu_ps(modulators + n, in,
                              interpolate16(expTable, expSize, lowest, at,
                                            _mm512_sub_ps(p, _mm512_maskz_cvtepi32_ps(kAll16, at)),
                                            in));
    }
}
#endif
} // namespace

int ChorusOscillator::init(const ChorusOscillatorSettings& s)
{
    release();
    if (!expTable.allocate(kExpPoints))
        return 1;
    // Entry 0 is 0.25, 4095 is 1 and 8190 is 4; entry 8191 is there because modulator also reads
    // the neighbour above 8190.
    for (int i = 0; i < kExpPoints; ++i)
        expTable[static_cast<std::size_t>(i)] =
            static_cast<float>(std::pow(4.0, (2.0 * i - kExpLast) / kExpLast));
    if (s.sineTable != nullptr && s.sineTableSize == kSinePoints)
        sineTable = s.sineTable;
    else
    {
        if (!ownSine.allocate(kSinePoints + 1))
        {
            release();
            return 1;
        }
        for (int i = 0; i < kSinePoints; ++i)
            ownSine[static_cast<std::size_t>(i)] =
                static_cast<float>(std::sin(kTwoPi * i / kSinePoints));
        // At phase 8191 readSine also touches point 8192.
        ownSine[kSinePoints] = ownSine[0];
        sineTable = ownSine.data();
    }
    samplesPerTick = s.samplesPerTick;
    frequencyHz = 0.1f;
    phase = 0.0;
    sine = 0.0f;
    // Needs samplesPerTick, so it comes after that assignment.
    setSampleRate(s.rate);
    return 0;
}

void ChorusOscillator::release() noexcept
{
    expTable.free();
    ownSine.free();
    sineTable = nullptr;
}

void ChorusOscillator::setFrequency(ChorusOscillatorCode code, float hz) noexcept
{
    if (code == chorusOscSetFrequency)
        frequencyHz = std::max(hz, kLowestHz);
}

void ChorusOscillator::setSampleRate(float r) noexcept
{
    rate = r;
    secondsPerTick = static_cast<double>(samplesPerTick) / static_cast<double>(r);
}

void ChorusOscillator::readRun(const double* __restrict phases, int count, float depth,
                               float* __restrict sines, float* __restrict modulators,
                               simd::RunReads reads) noexcept
{
    if (count <= 0)
        return;
#if defined(__x86_64__)
    if (reads != simd::RunReads::OneByOne)
        (reads == simd::RunReads::Sixteen ? gatherRun16 : gatherRun)(
            sineTable, kSinePoints + 1, expTable.data(), kExpPoints, phases, count, depth, sines,
            modulators);
    else
#else
    (void)reads;
#endif
        for (int n = 0; n < count; ++n)
        {
            sines[n] = sineAt(phases[n]);
            if (modulators != nullptr)
                modulators[n] = modulatorOf(sines[n], depth);
        }
    sine = sines[count - 1];
}
