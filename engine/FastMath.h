#pragma once

#include <cmath>

// The arctangent to within 1e-7 of std::atan over the whole line, without branches, so that a
// loop of them vectorises: past 1 the argument folds into [0, 1] through its reciprocal, where
// an odd minimax polynomial of degree 15 takes over.
namespace fastatan
{
constexpr double kHalfPi = 1.5707963267948966;
// The polynomial in t^2, highest power first; the last coefficient multiplies t.
constexpr int kTerms = 8;
constexpr double kCoefficients[kTerms] = {
    -0.004054567449851641, 0.021862958707750096, -0.05591232793039564, 0.09642197409454366,
    -0.1390862958008908,   0.19946565656906573,  -0.33329860784779564, 0.9999993355784388};

// The polynomial's terms in s = t^2, by Estrin's scheme: the pairs of terms in s, the pairs of
// pairs in s^2, and s^4 that joins the two halves. The four pairs and the powers of s run side by
// side, so the longest chain is five steps of a multiply and an add instead of the eight of one
// term after another.
template <typename T> struct OddTerms
{
    T s4;   // s^4
    T high; // the four highest terms over s^4
    T low;  // the next two, over t
};

template <typename T>
[[gnu::always_inline]] inline void oddTerms(const T& s, OddTerms<T>& terms) noexcept
{
    const T s2 = s * s;
    const T s4 = s2 * s2;
    const T a0 = kCoefficients[0] * s + kCoefficients[1];
    const T a1 = kCoefficients[2] * s + kCoefficients[3];
    const T a2 = kCoefficients[4] * s + kCoefficients[5];
    const T a3 = kCoefficients[6] * s + kCoefficients[7];
    terms.s4 = s4;
    terms.high = a0 * s2 + a1;
    terms.low = a2 * s2 + a3;
}

// t times the polynomial (t joins each half before they are summed).
template <typename T>
[[gnu::always_inline]] inline void oddPolynomial(const T& t, const T& s, T& out) noexcept
{
    OddTerms<T> terms;
    oddTerms(s, terms);
    const T s4t = terms.s4 * t;
    const T low = terms.low * t;
    out = terms.high * s4t + low;
}

// r + c times the polynomial for t: c t joins each half in place of t, and r the lower half, so
// that the sum takes no further multiply or add after the terms.
template <typename T>
[[gnu::always_inline]] inline void scaledOddPolynomialPlus(const OddTerms<T>& terms, const T& ct,
                                                           const T& r, T& out) noexcept
{
    const T s4ct = terms.s4 * ct;
    const T low = terms.low * ct + r;
    out = terms.high * s4ct + low;
}
} // namespace fastatan

[[gnu::always_inline]] inline double fastAtan(double x) noexcept
{
    using namespace fastatan;
    const double a = std::fabs(x);
    const bool past = a > 1.0;
    // The reciprocal is taken whether it is used or not, so that a loop of these needs no
    // branch.
    const double inverse = 1.0 / a;
    const double t = past ? inverse : a;
    const double s = t * t;
    double p;
    oddPolynomial(t, s, p);
    // Past 1 the answer is pi/2 less the folded one.
    return std::copysign(past ? kHalfPi - p : p, x);
}

// r + c times the arctangent of x, given that arctangent, `bent`: within 1 it is the polynomial
// with c and r joined in (scaledOddPolynomialPlus), which rounds differently from r + c bent but
// takes two steps less after x; past 1, r + c bent. Both are taken and one chosen, without a
// branch, so that a loop of these vectorises.
[[gnu::always_inline]] inline double fastAtanScaledPlus(double x, double bent, double c,
                                                        double r) noexcept
{
    using namespace fastatan;
    OddTerms<double> terms;
    oddTerms(x * x, terms);
    double within;
    scaledOddPolynomialPlus(terms, c * x, r, within);
    const double beyond = r + c * bent;
    return std::fabs(x) > 1.0 ? beyond : within;
}

// The same arctangent of `count` vectors of lanes, each lane computed exactly as fastAtan does,
// and with `scaled`, r + c times it in `plus`, each lane as fastAtanScaledPlus computes it.
// Every step runs across all the vectors before the next step, so that the processor always has
// `count` independent operations at hand instead of one long chain of dependent ones. While no
// lane is past 1 (the ladder's outputs mostly stay within it), the reciprocal, the longest step,
// and the fold are left out, which changes no lane.
template <typename Lanes, typename Bits, int count, bool scaled>
[[gnu::always_inline]] inline void fastAtanLanesPlus(const Lanes* x, Lanes* out, const Lanes* c,
                                                     const Lanes* r, Lanes* plus) noexcept
{
    using namespace fastatan;
    const Bits sign = Bits{} + static_cast<long long>(0x8000000000000000ull); // the sign bit
    Lanes a[count];
    Bits past[count];
    Bits anyPast = Bits{};
#pragma GCC unroll 16
    for (int i = 0; i < count; ++i)
    {
        a[i] = (Lanes)((Bits)x[i] & ~sign);
        past[i] = a[i] > 1.0;
        anyPast |= past[i];
    }
    bool folds = false;
#pragma GCC unroll 8
    for (int j = 0; j < static_cast<int>(sizeof(Bits) / sizeof(anyPast[0])); ++j)
        folds = folds || anyPast[j] != 0;
    if (!folds)
    {
        // The polynomial is odd and each of its steps rounds the same whatever the sign, so run
        // on x itself it gives copysign's bits at once.
#pragma GCC unroll 16
        for (int i = 0; i < count; ++i)
        {
            OddTerms<Lanes> terms;
            oddTerms(x[i] * x[i], terms);
            out[i] = terms.high * (terms.s4 * x[i]) + terms.low * x[i];
            if constexpr (scaled)
                scaledOddPolynomialPlus(terms, c[i] * x[i], r[i], plus[i]);
        }
        return;
    }
    Lanes t[count], s[count], p[count];
#pragma GCC unroll 16
    for (int i = 0; i < count; ++i)
    {
        const Lanes inverse = 1.0 / a[i];
        t[i] = past[i] ? inverse : a[i];
        s[i] = t[i] * t[i];
    }
#pragma GCC unroll 16
    for (int i = 0; i < count; ++i)
        oddPolynomial(t[i], s[i], p[i]);
        // p is never below +0 (nor is pi/2 less it), so copysign is its bits with x's sign.
#pragma GCC unroll 16
    for (int i = 0; i < count; ++i)
    {
        const Lanes folded = past[i] ? kHalfPi - p[i] : p[i];
        out[i] = (Lanes)(((Bits)folded & ~sign) | ((Bits)x[i] & sign));
    }
    if constexpr (scaled)
    {
#pragma GCC unroll 16
        for (int i = 0; i < count; ++i)
        {
            OddTerms<Lanes> terms;
            oddTerms(x[i] * x[i], terms);
            Lanes within;
            scaledOddPolynomialPlus(terms, c[i] * x[i], r[i], within);
            const Lanes beyond = r[i] + c[i] * out[i];
            plus[i] = past[i] ? beyond : within;
        }
    }
}

template <typename Lanes, typename Bits, int count>
[[gnu::always_inline]] inline void fastAtanLanes(const Lanes* x, Lanes* out) noexcept
{
    fastAtanLanesPlus<Lanes, Bits, count, false>(x, out, nullptr, nullptr, nullptr);
}
