/*
 * Sweeps fastAtan over eighteen decades of both signs and keeps its worst absolute error against
 * std::atan below 1e-7, then checks zero, both infinities and NaN by themselves, since a geometric
 * sweep reaches none of them.
 */
#include "FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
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
