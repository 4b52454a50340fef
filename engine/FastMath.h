#pragma once

#include <cmath>

// The arctangent to within 1e-7 of std::atan over the whole line, without branches, so that a
// loop of them vectorises: one division folds the argument into [0, 1], where an odd minimax
// polynomial of degree 15 takes over.
[[gnu::always_inline]] inline double fastAtan(double x) noexcept
{
    constexpr double kHalfPi = 1.5707963267948966;
    const double a = std::fabs(x);
    // t = min(a, 1) / max(a, 1); the larger is had as the sum less the smaller, since the
    // vectoriser leaves a min and a max of the same pair as a branch.
    const double smaller = a < 1.0 ? a : 1.0;
    const double t = smaller / ((a + 1.0) - smaller);
    const double past = a > 1.0;
    const double t2 = t * t;
    double p = -0.004054567449851641;
    p = p * t2 + 0.021862958707750096;
    p = p * t2 - 0.05591232793039564;
    p = p * t2 + 0.09642197409454366;
    p = p * t2 - 0.1390862958008908;
    p = p * t2 + 0.19946565656906573;
    p = p * t2 - 0.33329860784779564;
    p = p * t2 + 0.9999993355784388;
    p *= t;
    // Past 1 the answer is pi/2 less the folded one.
    return std::copysign(p + past * (kHalfPi - 2.0 * p), x);
}
