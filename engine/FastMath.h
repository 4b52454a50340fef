#pragma once

#include <cmath>

// The arctangent to within 1e-7 of std::atan over the whole line, without branches, so that a
// loop of them vectorises: one division folds the argument into [0, 1], where an odd minimax
// polynomial of degree 15 takes over.
namespace fastatan
{
constexpr double kHalfPi = 1.5707963267948966;
// The polynomial in t^2, highest power first; the last coefficient multiplies t.
constexpr int kTerms = 8;
constexpr double kCoefficients[kTerms] = {
    -0.004054567449851641, 0.021862958707750096, -0.05591232793039564, 0.09642197409454366,
    -0.1390862958008908,   0.19946565656906573,  -0.33329860784779564, 0.9999993355784388};
} // namespace fastatan

[[gnu::always_inline]] inline double fastAtan(double x) noexcept
{
    using namespace fastatan;
    const double a = std::fabs(x);
    // t = min(a, 1) / max(a, 1); the larger is had as the sum less the smaller, since the
    // vectoriser leaves a min and a max of the same pair as a branch.
    const double smaller = a < 1.0 ? a : 1.0;
    const double t = smaller / ((a + 1.0) - smaller);
    const double past = a > 1.0;
    const double t2 = t * t;
    double p = kCoefficients[0];
#pragma GCC unroll 16
    for (int i = 1; i < kTerms; ++i)
        p = p * t2 + kCoefficients[i];
    p *= t;
    // Past 1 the answer is pi/2 less the folded one.
    return std::copysign(p + past * (kHalfPi - 2.0 * p), x);
}

// The same arctangent of `count` vectors of lanes, each lane computed exactly as fastAtan does.
// Every step runs across all the vectors before the next step, so that the processor always has
// `count` independent operations at hand instead of one long chain of dependent ones.
template <typename Lanes, typename Bits, int count>
[[gnu::always_inline]] inline void fastAtanLanes(const Lanes* x, Lanes* out) noexcept
{
    using namespace fastatan;
    const Bits sign = Bits{} + static_cast<long long>(0x8000000000000000ull); // the sign bit
    const Lanes one = Lanes{} + 1.0;
    Lanes t[count], t2[count], p[count];
    Bits past[count];
#pragma GCC unroll 16
    for (int i = 0; i < count; ++i)
    {
        const Lanes a = (Lanes)((Bits)x[i] & ~sign);
        const Lanes smaller = a < 1.0 ? a : one;
        t[i] = smaller / ((a + 1.0) - smaller);
        past[i] = a > 1.0;
    }
#pragma GCC unroll 16
    for (int i = 0; i < count; ++i)
    {
        t2[i] = t[i] * t[i];
        p[i] = kCoefficients[0] * t2[i] + kCoefficients[1];
    }
#pragma GCC unroll 16
    for (int term = 2; term < kTerms; ++term)
#pragma GCC unroll 16
        for (int i = 0; i < count; ++i)
            p[i] = p[i] * t2[i] + kCoefficients[term];
#pragma GCC unroll 16
    for (int i = 0; i < count; ++i)
    {
        p[i] *= t[i];
        // fastAtan adds 0 or 1 times the fold; 0 times it is a zero, which leaves p (never
        // below +0, and its sign set below) as it is, so a select gives the same bits.
        const Lanes folded = past[i] ? p[i] + (kHalfPi - 2.0 * p[i]) : p[i];
        out[i] = (Lanes)(((Bits)folded & ~sign) | ((Bits)x[i] & sign));
    }
}
