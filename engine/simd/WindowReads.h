#pragma once

// AVX2 helpers for table and ring reads whose eight lanes fall close together: one or two
// unaligned loads and permutes take the entries a gather would, at a fraction of its cost.

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

namespace simd
{
// The first lane of v.
[[gnu::target("avx2"), gnu::always_inline]] inline int firstLane(__m256i v) noexcept
{
    return _mm256_cvtsi256_si32(v);
}

// Lane `lane` (0 ... 7) of v.
[[gnu::target("avx2"), gnu::always_inline]] inline int laneOf(__m256i v, int lane) noexcept
{
    return _mm256_cvtsi256_si32(_mm256_permutevar8x32_epi32(v, _mm256_set1_epi32(lane)));
}

// True when every lane that `in` marks (all ones) lies within least ... most.
[[gnu::target("avx2"), gnu::always_inline]] inline bool allWithin(__m256i v, int least, int most,
                                                                  __m256i in) noexcept
{
    const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(least), v),
                                            _mm256_cmpgt_epi32(v, _mm256_set1_epi32(most)));
    const __m256i counted = _mm256_and_si256(in, outside);
    return _mm256_testz_si256(counted, counted) != 0;
}

// Each lane's entry at `at` (0 ... 15) of the sixteen in `low` and `high`.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 pickOfSixteen(__m256 low, __m256 high,
                                                                        __m256i at) noexcept
{
    const __m256 upper = _mm256_castsi256_ps(_mm256_slli_epi32(at, 28)); // bit 3 to the sign
    return _mm256_blendv_ps(_mm256_permutevar8x32_ps(low, at), _mm256_permutevar8x32_ps(high, at),
                            upper);
}
} // namespace simd
#endif
