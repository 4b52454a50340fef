/*
 * Holds the fast arctangent to two promises: it stays within 1e-7 of std::atan, and its vector
 * forms return the same bits as the scalar one. The scalar accuracy is established first; the lane
 * test then uses the scalar functions as its reference, for the plain arctangent and for r + c *
 * atan(x).
 */
#include "FastMath.h"
#include "simd/Vectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

TEST(FastMath, ArctangentIsWithinATenthOfAMillionthEverywhere)
{
    double worst = 0.0;
    // Stepping by a factor rather than a fixed amount gives each decade the same number of points,
    // from 1e-9 to 1e9.
    for (double magnitude = 1e-9; magnitude < 1e9; magnitude *= 1.0001)
        for (double x : {magnitude, -magnitude})
            worst = std::max(worst, std::fabs(fastAtan(x) - std::atan(x)));
    EXPECT_LT(worst, 1e-7);

    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(fastAtan(0.0), 0.0);
    EXPECT_NEAR(fastAtan(infinity), std::atan(infinity), 1e-7);
    EXPECT_NEAR(fastAtan(-infinity), std::atan(-infinity), 1e-7);
    EXPECT_TRUE(std::isnan(fastAtan(std::nan(""))));
}

TEST(FastMath, ArctangentLanesGiveTheBitsOfOneAtATime)
{
    // Vectors all within 1 (where the lanes leave out the fold), mixed, and all past it; with
    // each, r + c times the arctangent, which within 1 takes c and r into the polynomial.
    using simd::Double4;
    using simd::Long4;
    const double infinity = std::numeric_limits<double>::infinity();
    const Double4 x[3][2] = {{{0.0, -0.0, 0.3, -1.0}, {1e-12, -0.999, 0.5, 1.0}},
                             {{0.7, -1.0000001, 3.0, -0.2}, {-0.0, 1e9, -0.6, infinity}},
                             {{2.0, -5.0, 1e300, -infinity}, {1.5, -1.25, 40.0, 1.0000001}}};
    const Double4 c[2] = {{-0.5, 3.9, -1e-3, 0.0}, {-3.9, 1.0, -0.25, 2.0}};
    const Double4 r[2] = {{0.25, -0.0, 1e-9, -2.0}, {0.0, -0.7, 0.125, 1e-3}};
    // Comparing bytes tells -0.0 from 0.0, which == would accept as equal.
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const auto& vectors : x)
    {
        Double4 out[2], plus[2];
        fastAtanLanesPlus<Double4, Long4, 2, true>(vectors, out, c, r, plus);
        for (int v = 0; v < 2; ++v)
            for (int lane = 0; lane < 4; ++lane)
            {
                const double at = vectors[v][lane];
                const double one = fastAtan(at);
                EXPECT_TRUE(same(one, out[v][lane])) << at;
                const double scaled = fastAtanScaledPlus(at, one, c[v][lane], r[v][lane]);
                EXPECT_TRUE(same(scaled, plus[v][lane])) << at;
                // The arctangent's error grows with c: 3.9 allows 3.9e-7. The tiny constant leaves
                // room for rounding where c is 0, as in the lane that pairs it with -infinity and
                // must give r, -2.
                EXPECT_NEAR(scaled, r[v][lane] + c[v][lane] * std::atan(at),
                            1e-7 * std::fabs(c[v][lane]) + 1e-15)
                    << at;
            }
        // Asking for the arctangent alone must not change its bits from those computed along with
        // the scaled sum.
        Double4 alone[2];
        fastAtanLanes<Double4, Long4, 2>(vectors, alone);
        for (int v = 0; v < 2; ++v)
            for (int lane = 0; lane < 4; ++lane)
                EXPECT_TRUE(same(alone[v][lane], out[v][lane])) << vectors[v][lane];
    }
}
