#pragma once

// The engine's vector vocabulary: GCC vectors of the widths its kernels use, loads and stores
// that never assume alignment, selects and any-lane tests, the flush of tiny values, and the
// transposes that move voices' blocks into lanes and back. Written with the compiler's vector
// extensions, so that every instruction-set variant builds them (the x86-64 baseline splits a
// 256-bit vector in two).

#include "EngineConstants.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace simd
{
using Double4 = double __attribute__((vector_size(32)));
using Long4 = int64_t __attribute__((vector_size(32))); // masks and bits of a Double4
using ULong4 = uint64_t __attribute__((vector_size(32)));
using Double8 = double __attribute__((vector_size(64)));
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16))); // masks of a Float4
using Bits4 = uint32_t __attribute__((vector_size(16)));
using Float8 = float __attribute__((vector_size(32)));
using Int8 = int32_t __attribute__((vector_size(32))); // masks and shuffle orders of a Float8

// Vectors pass by reference: returned by value, they would change the baseline build's ABI.
template <typename Vector, typename Scalar>
[[gnu::always_inline]] inline void load(Vector& to, const Scalar* from) noexcept
{
    std::memcpy(&to, from, sizeof to);
}

template <typename Scalar, typename Vector>
[[gnu::always_inline]] inline void store(Scalar* to, const Vector& from) noexcept
{
    std::memcpy(to, &from, sizeof from);
}

// a where the mask's lane is set (all ones), else b.
template <typename Vector, typename Mask>
[[gnu::always_inline]] inline Vector select(Mask mask, Vector a, Vector b) noexcept
{
    return mask ? a : b;
}

// Whether any lane of a comparison's mask is set: on x86-64 the lanes' sign bits in one move
// to a register, elsewhere the lanes one by one.
[[gnu::always_inline]] inline bool anyLane(Int4 mask) noexcept
{
#if defined(__x86_64__)
    return __builtin_ia32_movmskps(reinterpret_cast<Float4>(mask)) != 0;
#else
    return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
}

// A value too small to matter becomes +0, so that decaying signals never reach the slow
// denormal range. Written as a select, so that the loops that flush do not branch on the
// signal; -0 becomes +0, and a value that is not a number passes.
[[gnu::always_inline]] inline float flushed(float value) noexcept
{
    return std::fabs(value) < kFlushThreshold ? 0.0f : value;
}

[[gnu::always_inline]] inline Float4 flushed(Float4 v) noexcept
{
    const Float4 magnitude = reinterpret_cast<Float4>(reinterpret_cast<Int4>(v) & 0x7fffffff);
    return magnitude < kFlushThreshold ? Float4{} : v;
}

// r[j][k] and r[k][j] change places: pairs interleave, then quadruples, then halves.
[[gnu::always_inline]] inline void transpose(Float8 (&r)[8]) noexcept
{
    Float8 t[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; i += 2)
    {
        t[i] = __builtin_shuffle(r[i], r[i + 1], Int8{0, 8, 1, 9, 4, 12, 5, 13});
        t[i + 1] = __builtin_shuffle(r[i], r[i + 1], Int8{2, 10, 3, 11, 6, 14, 7, 15});
    }
    Float8 u[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; i += 4)
    {
#pragma GCC unroll 8
        for (int k = 0; k < 2; ++k)
        {
            u[i + 2 * k] =
                __builtin_shuffle(t[i + k], t[i + k + 2], Int8{0, 1, 8, 9, 4, 5, 12, 13});
            u[i + 2 * k + 1] =
                __builtin_shuffle(t[i + k], t[i + k + 2], Int8{2, 3, 10, 11, 6, 7, 14, 15});
        }
    }
#pragma GCC unroll 8
    for (int k = 0; k < 4; ++k)
    {
        r[k] = __builtin_shuffle(u[k], u[k + 4], Int8{0, 1, 2, 3, 8, 9, 10, 11});
        r[k + 4] = __builtin_shuffle(u[k], u[k + 4], Int8{4, 5, 6, 7, 12, 13, 14, 15});
    }
}

// The same for four vectors of four: pairs interleave, then halves.
[[gnu::always_inline]] inline void transpose(Float4 (&r)[4]) noexcept
{
    const Float4 t0 = __builtin_shuffle(r[0], r[1], Int4{0, 4, 1, 5});
    const Float4 t1 = __builtin_shuffle(r[0], r[1], Int4{2, 6, 3, 7});
    const Float4 t2 = __builtin_shuffle(r[2], r[3], Int4{0, 4, 1, 5});
    const Float4 t3 = __builtin_shuffle(r[2], r[3], Int4{2, 6, 3, 7});
    r[0] = __builtin_shuffle(t0, t2, Int4{0, 1, 4, 5});
    r[1] = __builtin_shuffle(t0, t2, Int4{2, 3, 6, 7});
    r[2] = __builtin_shuffle(t1, t3, Int4{0, 1, 4, 5});
    r[3] = __builtin_shuffle(t1, t3, Int4{2, 3, 6, 7});
}

[[gnu::always_inline]] inline void transpose(Double4 (&r)[4]) noexcept
{
    const Double4 t0 = __builtin_shuffle(r[0], r[1], Long4{0, 4, 2, 6});
    const Double4 t1 = __builtin_shuffle(r[0], r[1], Long4{1, 5, 3, 7});
    const Double4 t2 = __builtin_shuffle(r[2], r[3], Long4{0, 4, 2, 6});
    const Double4 t3 = __builtin_shuffle(r[2], r[3], Long4{1, 5, 3, 7});
    r[0] = __builtin_shuffle(t0, t2, Long4{0, 1, 4, 5});
    r[1] = __builtin_shuffle(t1, t3, Long4{0, 1, 4, 5});
    r[2] = __builtin_shuffle(t0, t2, Long4{2, 3, 6, 7});
    r[3] = __builtin_shuffle(t1, t3, Long4{2, 3, 6, 7});
}
} // namespace simd
