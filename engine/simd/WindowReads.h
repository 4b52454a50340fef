#pragma once

// AVX2 helpers for table and ring reads whose eight lanes fall close together: one or two
// unaligned loads and permutes take the entries a gather would, at a fraction of its cost.

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

namespace simd
{
// The least of the lanes of v that `in` marks (all ones); the others are left out.
[[gnu::target("avx2"), gnu::always_inline]] inline int leastInside(__m256i v, __m256i in) noexcept
{
    __m256i m = _mm256_blendv_epi8(_mm256_set1_epi32(INT32_MAX), v, in);
    m = _mm256_min_epi32(m, _mm256_permute2x128_si256(m, m, 1));
    m = _mm256_min_epi32(m, _mm256_shuffle_epi32(m, 0x4e));
    m = _mm256_min_epi32(m, _mm256_shuffle_epi32(m, 0xb1));
    return _mm256_cvtsi256_si32(m);
}

// True when every lane that `in` marks holds at most `most`.
[[gnu::target("avx2"), gnu::always_inline]] inline bool noneAbove(__m256i v, int most,
                                                                  __m256i in) noexcept
{
    const __m256i above = _mm256_and_si256(in, _mm256_cmpgt_epi32(v, _mm256_set1_epi32(most)));
    return _mm256_testz_si256(above, above) != 0;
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
