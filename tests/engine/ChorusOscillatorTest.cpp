// The chorus oscillator's runs: phases stepped ahead and their tables read afterwards, eight at
// a time or one by one, give each tick's sine and modulator to the last bit.

#include "ChorusOscillator.h"
#include "simd/RunReads.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr float kRate = 44100.0f;
constexpr int kLongestRun = 64;

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

TEST(ChorusOscillator, RunsReadAfterTheirStepsGiveEachTicksSineAndModulator)
{
    // Slow and fast rates (the fast ones cross the table's end, where the phase comes back
    // slightly below 0, many times a run), depths inside and past the modulator's clamps, runs
    // shorter than eight, whole eights and a remainder.
    struct Case
    {
        float hz;
        float depth;
    };
    // Between them, rates whose runs of table points just fill or just overrun the windows the
    // fast reads take at once.
    const Case cases[] = {{0.015f, 0.5f}, {1.5f, 1.0f},     {3.0f, 1.0f},
                          {3.6f, 1.0f},   {4.6f, 0.3f},     {11.0f, 0.2f},
                          {900.0f, 0.0f}, {2500.0f, -1.5f}, {4100.0f, 3.0f}};
    for (const simd::RunReads reads :
         {simd::RunReads::OneByOne, simd::RunReads::Eight, simd::RunReads::Sixteen})
        for (const Case& c : cases)
            for (const int count : {1, 5, 8, 44, kLongestRun})
            {
                if (!simd::allows(reads))
                    continue;
                SCOPED_TRACE(testing::Message()
                             << simd::nameOf(reads) << ", " << c.hz << " Hz, depth " << c.depth
                             << ", runs of " << count);
                ChorusOscillator ticked, run;
                for (ChorusOscillator* osc : {&ticked, &run})
                {
                    ASSERT_EQ(osc->init({kRate, 1, ChorusOscillator::kSinePoints, nullptr}), 0);
                    osc->setFrequency(chorusOscSetFrequency, c.hz);
                }
                for (int r = 0; r < 40; ++r)
                {
                    double phases[kLongestRun];
                    float sines[kLongestRun], modulators[kLongestRun];
                    for (int n = 0; n < count; ++n)
                        phases[n] = run.stepPhase();
                    run.readRun(phases, count, c.depth, sines, modulators, reads);
                    for (int n = 0; n < count; ++n)
                    {
                        ticked.tick();
                        ASSERT_TRUE(sameBits(sines[n], ticked.value())) << "run " << r << ", " << n;
                        ASSERT_TRUE(sameBits(modulators[n], ticked.modulator(c.depth)))
                            << "run " << r << ", tick " << n;
                    }
                    ASSERT_TRUE(sameBits(run.value(), ticked.value()));
                }
            }
}
