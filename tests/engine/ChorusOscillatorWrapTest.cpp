// The chorus oscillator's phase at any rate: every rate the instrument sends keeps the phase
// exactly as one turn back at a time keeps it, and rates far beyond them (or no number at all)
// still take one bounded step a tick, with a sine value inside -1 to 1.

#include "ChorusOscillator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr float kRate = 44100.0f;

void start(ChorusOscillator& oscillator, float hz)
{
    ASSERT_EQ(oscillator.init({kRate, 1, ChorusOscillator::kSinePoints, nullptr}), 0);
    oscillator.setFrequency(chorusOscSetFrequency, hz);
}
} // namespace

TEST(ChorusOscillatorWrap, AudibleRatesGiveTheSameSineAsTurningBackOneTurnAtATime)
{
    for (float hz : {0.015f, 0.02f, 1.0f, 5.0f, 400.0f})
    {
        SCOPED_TRACE(hz);
        ChorusOscillator oscillator;
        start(oscillator, hz);
        double phase = 0.0;
        std::vector<float> table(ChorusOscillator::kSinePoints + 1);
        for (int i = 0; i <= ChorusOscillator::kSinePoints; ++i)
            table[i] = static_cast<float>(std::sin(2.0 * M_PI * i / ChorusOscillator::kSinePoints));
        const float* sine = table.data();
        for (int n = 0; n < 200000; ++n)
        {
            oscillator.tick();
            phase += static_cast<double>(hz) * ChorusOscillator::kSinePoints * (1.0 / kRate);
            while (phase > ChorusOscillator::kSinePoints - 1)
                phase -= ChorusOscillator::kSinePoints;
            const int i = static_cast<int>(phase);
            const float f = static_cast<float>(phase - i);
            const float expected = (1.0f - f) * sine[i] + f * sine[i + 1];
            ASSERT_NEAR(oscillator.value(), expected, 1e-6f) << n;
        }
        oscillator.release();
    }
}

TEST(ChorusOscillatorWrap, RatesFarBeyondAnyKnobTakeBoundedTicks)
{
    for (float hz : {1e8f, 1e20f, 3.4e38f, std::numeric_limits<float>::infinity(),
                     std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(hz);
        ChorusOscillator oscillator;
        start(oscillator, hz);
        const auto start = std::chrono::steady_clock::now();
        for (int n = 0; n < 100000; ++n)
        {
            oscillator.tick();
            ASSERT_TRUE(std::isfinite(oscillator.value()));
            ASSERT_LE(std::fabs(oscillator.value()), 1.001f);
        }
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  5.0);
        oscillator.release();
    }
}
