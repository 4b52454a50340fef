#include "NoiseSource.h"

#include "FrequencyAnalysis.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr std::size_t kSegment = 4096;

// The levels of the two noises. The chaotic map's w = 2x - 1 has the arcsine distribution, of
// mean square 1/2. White: 0.25 w less its DC, which the 0.99 pole takes out with 1.5 % of the
// power (1 - 2 x 0.01 + 0.01^2 / (1 - 0.99^2)): 0.25 x sqrt(0.5 x 0.98503). Pink: the same mean
// square through the six pink-filter poles, the delayed term and the DC removal, the squares of
// their joint impulse response summed.
constexpr double kWhiteRms = 0.17545;
constexpr double kPinkRms = 0.09770;

// The settings object stays with the rig because set is given the whole of it plus a code for what
// changed. A new noise type must therefore be written to the field before set is called.
struct NoiseRig
{
    NoiseSource noise;
    NoiseSettings settings{kNumVoices, kEngineBlockSize, 9, 0, kVoiceIdle, 3};

    NoiseRig()
    {
        EXPECT_EQ(noise.init(settings, noiseSetVoiceCount, 44100), 0);
        noise.takeOutput(0);
    }
    void type(int32_t t)
    {
        settings.noiseType = t;
        noise.set(settings, noiseSetType);
    }
    std::vector<float> render(int blocks, int voice = 0)
    {
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b)
        {
            noise.process();
            const SignalRecord& r = noise.output(voice);
            out.insert(out.end(), r.data, r.data + r.block);
        }
        return out;
    }
};

// Power per hertz of each octave band from 250 Hz to 16 kHz, in dB.
std::vector<double> octaveBands(const std::vector<float>& x)
{
    const std::vector<double> power = spectrum::averagePower(x, kSegment);
    std::vector<double> bands;
    for (double low = 250.0; low < 16000.0; low *= 2.0)
        bands.push_back(10.0 *
                        std::log10(spectrum::bandPower(power, low, 2.0 * low, 44100.0, kSegment)));
    return bands;
}
} // namespace

TEST(NoiseSource, WhiteIsFlatAndPinkFallsThreeDecibelsAnOctaveAtTheirLevels)
{
    NoiseRig white;
    const std::vector<float> w = white.render(44100 * 10 / kEngineBlockSize);
    EXPECT_NEAR(20.0 * std::log10(measure::rms(w) / kWhiteRms), 0.0, 0.2);
    const std::vector<double> flat = octaveBands(w);
    for (std::size_t i = 0; i < flat.size(); ++i)
        EXPECT_NEAR(flat[i], flat[2], 1.0) << "octave band " << i;

    NoiseRig pink;
    pink.type(5);
    const std::vector<float> p = pink.render(44100 * 10 / kEngineBlockSize);
    EXPECT_NEAR(20.0 * std::log10(measure::rms(p) / kPinkRms), 0.0, 0.2);
    const std::vector<double> falling = octaveBands(p);
    for (std::size_t i = 0; i < falling.size(); ++i)
        EXPECT_NEAR(falling[i] - falling[2], -3.0 * (static_cast<double>(i) - 2.0), 1.0)
            << "octave band " << i;
}

TEST(NoiseSource, EachVoiceHearsTheStreamItsIndexInSamplesLater)
{
    NoiseRig rig;
    rig.render(3);
    for (int v : {1, 5, 31})
    {
        const SignalRecord& first = rig.noise.output(0);
        const SignalRecord& later = rig.noise.output(v);
        // The first v samples belong to the previous block of voice 0, so the comparison starts at
        // v. For voice 5, sample 5 must equal sample 0 of voice 0.
        for (int n = v; n < kEngineBlockSize; ++n)
            ASSERT_EQ(later.data[n], first.data[n - v]) << "voice " << v << " sample " << n;
    }
}

TEST(NoiseSource, PinkStatePausesWhileWhitePlays)
{
    // Pink, white, pink again gives the same pink as a rig that never left pink, except that
    // the shared generator has moved on: the filter states resume where they were.
    NoiseRig rig;
    rig.type(5);
    rig.render(100);
    rig.type(3);
    const std::vector<float> white = rig.render(10);
    EXPECT_GT(measure::rms(white), 0.1);
    rig.type(5);
    const std::vector<float> pink = rig.render(400);
    EXPECT_NEAR(measure::rms(pink), kPinkRms, 0.02);
}

TEST(NoiseSource, WithoutARouteItRendersNothingAndClearsOnce)
{
    NoiseRig rig;
    rig.render(5);
    rig.noise.releaseOutput(0);
    rig.noise.process();
    const SignalRecord& r = rig.noise.output(0);
    // The samples before the block are checked too: later voices read the stream further back, so
    // old noise left in the history would still be heard.
    for (int n = -r.history; n < r.block; ++n)
        ASSERT_EQ(r.data[n], 0.0f);
}
