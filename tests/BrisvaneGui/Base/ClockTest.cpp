#include "Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
int64_t readFake(void* user)
{
    return *static_cast<int64_t*>(user);
}
} // namespace

TEST(Clock, ATestClockIsReadUntilTheSteadyClockIsRestored)
{
    int64_t fake = -42;
    setClockSource(readFake, &fake);
    EXPECT_EQ(currentTimeMs(), -42);
    fake = 1234567;
    EXPECT_EQ(currentTimeMs(), 1234567);
    setClockSource(nullptr, nullptr);

    const int64_t a = currentTimeMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int64_t b = currentTimeMs();
    EXPECT_GE(b - a, 19);
    EXPECT_LT(b - a, 2000);
}

TEST(Clock, LowBitReadersMeasureAcrossTheWrapAndNeverFindTimeZeroRecent)
{
    EXPECT_EQ(elapsedLowMs(5, 0xFFFFFFFEu), 7u);
    EXPECT_EQ(elapsedLowMs(1000, 400), 600u);
    // A reference time never set (0) is long ago, so a first press is not a double click.
    EXPECT_GT(elapsedLowMs(uint32_t(currentTimeMs()), 0), 1000000u);
}
