#include "FastMath.h"
#include "simd/Vectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

TEST(FastMath, ArctangentIsWithinATenthOfAMillionthEverywhere)
{
    double worst = 0.0;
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
    // Vectors all within 1 (where the lanes leave out the fold), mixed, and all past it.
    using simd::Double4;
    using simd::Long4;
    const double infinity = std::numeric_limits<double>::infinity();
    const Double4 x[3][2] = {{{0.0, -0.0, 0.3, -1.0}, {1e-12, -0.999, 0.5, 1.0}},
                             {{0.7, -1.0000001, 3.0, -0.2}, {-0.0, 1e9, -0.6, infinity}},
                             {{2.0, -5.0, 1e300, -infinity}, {1.5, -1.25, 40.0, 1.0000001}}};
    for (const auto& vectors : x)
    {
        Double4 out[2];
        fastAtanLanes<Double4, Long4, 2>(vectors, out);
        for (int v = 0; v < 2; ++v)
            for (int lane = 0; lane < 4; ++lane)
            {
                const double one = fastAtan(vectors[v][lane]);
                const double lanes = out[v][lane];
                EXPECT_EQ(0, std::memcmp(&one, &lanes, sizeof one)) << vectors[v][lane];
            }
    }
}
