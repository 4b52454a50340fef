#include "VoiceAmp.h"

#include "ConstantSource.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr int kHistory = 9;
constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;

struct Rendered
{
    std::vector<float> main;
    std::vector<float> second;
};

// One playing voice (voice 0) of an amplifier at 44100 Hz, fed block by block from a signal
// the test computes, without a contour or level modulation until a test attaches them.
class AmpRig
{
public:
    // The amplifier is given the address of input, and input.data points into the private samples
    // array, so a rig has to stay where it was built: a copy would still point into the old one.
    // The first kHistory entries of samples lie before data[0], so reading back to data[-kHistory]
    // stays inside the array.
    AmpRig()
    {
        settings.voiceCount = 1;
        settings.block = kEngineBlockSize;
        settings.history = kHistory;
        EXPECT_EQ(amp.init(settings, ampSetVoiceCount, 44100), 0);
        amp.setSampleRate(44100.0f);
        input.constantOverBlock = 0;
        input.data = samples + kHistory;
        input.history = kHistory;
        input.block = kEngineBlockSize;
        main = &amp.output(kAmpMainOutput, 0);
        second = &amp.output(kAmpSecondOutput, 0);
        amp.attachInput(kAmpAudioInput, &input, 0);
        state(kVoicePlaying);
        volume(2.0f); // a volume factor of 1, where the smoothed volume starts
    }
    ~AmpRig() { amp.release(); }

    void state(int32_t s)
    {
        settings.voice = 0;
        settings.voiceState = s;
        amp.set(settings, ampSetVoiceState);
    }
    void volume(float v)
    {
        settings.volume = v;
        amp.set(settings, ampSetVolume);
    }
    void saturation(int on)
    {
        settings.saturation = on;
        amp.set(settings, ampSetSaturation);
    }

    // Renders `count` samples of x(n), n counted from this call.
    template <typename Signal> Rendered run(int count, Signal x)
    {
        // Whole blocks are rendered, so the result is longer than count when count is no multiple
        // of kEngineBlockSize. Since n starts at 0 again with each call, a sine passed to two
        // calls in a row starts over at phase 0 in the second.
        Rendered out;
        for (int start = 0; start < count; start += kEngineBlockSize)
        {
            for (int n = 0; n < kEngineBlockSize; ++n)
                input.data[n] = x(start + n);
            amp.process();
            out.main.insert(out.main.end(), main->data, main->data + kEngineBlockSize);
            out.second.insert(out.second.end(), second->data, second->data + kEngineBlockSize);
        }
        return out;
    }
    Rendered silence(int count)
    {
        return run(count, [](int) { return 0.0f; });
    }

    VoiceAmp amp;
    AmpSettings settings{};
    SignalRecord input{};
    const SignalRecord* main = nullptr;
    const SignalRecord* second = nullptr;

private:
    float samples[kHistory + kEngineBlockSize] = {};
};

struct Sine
{
    double hz, amplitude;
    float operator()(int n) const
    {
        return static_cast<float>(amplitude * std::sin(2.0 * kPi * hz * n / kRate));
    }
};

bool allZero(const SignalRecord& r)
{
    for (int n = -r.history; n < r.block; ++n)
        if (r.data[n] != 0.0f)
            return false;
    return true;
}
} // namespace

TEST(VoiceAmp, AStepIsInvertedScaledByTheGainAndDecaysThroughTheDcBlocker)
{
    struct Row
    {
        float contour; // below 0: no contour attached
        float levelSum;
        float volume;
        double gain;
    };
    const Row rows[] = {
        {1.0f, 0.0f, 1.0f, 0.5}, // volume 1 is a factor of 0.5
        {1.3f, 0.0f, 1.0f, 0.5}, // the contour is limited to 1
        {0.5f, 0.0f, 1.0f, 0.25},
        {-1.0f, 0.0f, 1.0f, 0.5},                      // no contour: 1
        {1.0f, 0.1f, 1.0f, 0.5 * std::pow(10.0, 0.3)}, // level factor 10^(3 s)
        {1.0f, -0.5f, 1.0f, 0.5 * std::pow(10.0, -1.5)},
        {1.0f, 2.0f, 1.0f, 0.5 * std::pow(10.0, 3.3)}, // s is limited to 1.1
        {1.0f, 0.0f, 0.5f, 0.25},
    };
    // a = 10^(-40/R) puts the DC blocker's corner at 40 ln(10) / (2 pi) = 14.66 Hz.
    const double a = std::pow(10.0, -40.0 / kRate);
    const double cornerHz = 40.0 * std::log(10.0) / (2.0 * kPi);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "contour " << row.contour << ", level sum "
                                        << row.levelSum << ", volume " << row.volume);
        AmpRig rig;
        ConstantSource contour(row.contour), level(row.levelSum);
        if (row.contour >= 0.0f)
            rig.amp.attachMod(kAmpContourInput, &contour.record, 0, 1);
        if (row.levelSum != 0.0f)
            rig.amp.attachMod(kAmpLevelInput, &level.record, 0, 2);
        rig.volume(row.volume);
        // Only zeros go in while the gains glide, so the filters are still at rest when the step
        // arrives and out[0] is its very first sample.
        rig.silence(400 * kEngineBlockSize); // level factor and volume settle
        const std::vector<float> out = rig.run(2000, [](int) { return 1.0f; }).main;
        // The tolerance is relative because the gains span a wide range: a level sum of -0.5 gives
        // 0.5 * 10^-1.5, about 0.016, while a sum limited to 1.1 gives 0.5 * 10^3.3, about 998.
        EXPECT_NEAR(out[0], -a * row.gain, 2e-3 * row.gain);
        const int later = 441; // 10 ms
        // The decay follows e^(-2 pi f t), so the logarithm of the ratio of two samples, divided
        // by the time between them and by 2 pi, gives the corner f. At 14.66 Hz the output falls
        // to about 0.40 of out[0] in 441 samples. The gain cancels in the ratio.
        const double measuredHz = std::log(out[0] / out[later]) / later * kRate / (2.0 * kPi);
        EXPECT_NEAR(measuredHz, cornerHz, 0.01 * cornerHz);
    }
    EXPECT_NEAR(-a * 0.5, -0.499, 5e-4);
}

TEST(VoiceAmp, AfterInitTheLevelFactorFadesInOverFiveMilliseconds)
{
    // Both rigs get the same sine from sample 0, but settled has already run on silence, so its
    // gain has arrived while its filters are still at rest. Dividing the two outputs cancels the
    // signal and leaves the rise of the gain.
    AmpRig fresh, settled;
    settled.silence(100 * kEngineBlockSize);
    const auto x = Sine{1000.0, 0.5};
    const std::vector<float> rising = fresh.run(20 * kEngineBlockSize, x).main;
    const std::vector<float> reference = settled.run(20 * kEngineBlockSize, x).main;
    int checked = 0;
    for (std::size_t n = 0; n < rising.size(); ++n)
    {
        if (std::fabs(reference[n]) < 0.05f)
            continue;
        // 5 ms are 220.5 samples, and n + 1 counts the steps of the glide including the current
        // one: the first sample is at about 0.0045 of the full gain, sample 219 at about 0.63.
        const double expected = 1.0 - std::exp(-static_cast<double>(n + 1) / (0.005 * kRate));
        ASSERT_NEAR(rising[n] / reference[n], expected, 2e-3) << "sample " << n;
        ++checked;
    }
    EXPECT_GT(checked, 400);
}

TEST(VoiceAmp, TheSaturatorLeavesSmallSignalsAsTheyAreAndSquashesLargeOnes)
{
    struct Row
    {
        double amplitude;
        double lowestRatio, highestRatio; // of the 1 kHz level, saturator on to off
    };
    const Row rows[] = {{0.01, 0.98, 1.02}, {8.0, 0.0, 0.8}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "amplitude " << row.amplitude);
        double level[2] = {};
        for (int on : {0, 1})
        {
            AmpRig rig;
            rig.saturation(on);
            const auto x = Sine{1000.0, row.amplitude};
            rig.run(20 * kEngineBlockSize, x);
            const std::vector<float> out = rig.run(200 * kEngineBlockSize, x).main;
            ASSERT_TRUE(measure::allFinite(out));
            level[on] = measure::toneAmplitude(out, 1000.0, kRate);
        }
        EXPECT_GT(level[0], 0.9 * row.amplitude);
        EXPECT_GE(level[1] / level[0], row.lowestRatio);
        EXPECT_LE(level[1] / level[0], row.highestRatio);
    }
}

TEST(VoiceAmp, TheSecondOutputIsALowPassNear127HzOfUnityGainAtDc)
{
    struct Row
    {
        double hz;
        double gain, tolerance; // of the second output against the main output
    };
    // A one-pole low-pass: unity far below its corner, -3 dB at it, -20 dB a decade above.
    const Row rows[] = {{5.0, 1.0, 0.01}, {127.3, 0.7071, 0.02}, {1273.0, 0.0995, 0.005}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.hz << " Hz");
        AmpRig rig;
        const auto x = Sine{row.hz, 0.5};
        rig.run(100 * kEngineBlockSize, x);
        const Rendered out = rig.run(2000 * kEngineBlockSize, x);
        // Dividing by the main output at the same frequency keeps the loss of the DC blocker,
        // noticeable at 5 Hz, out of the expected values. These follow 1 / sqrt(1 + (f / fc)^2):
        // ten times the corner gives 1 / sqrt(101), about 0.0995.
        EXPECT_NEAR(measure::toneAmplitude(out.second, row.hz, kRate) /
                        measure::toneAmplitude(out.main, row.hz, kRate),
                    row.gain, row.tolerance);
    }
}

TEST(VoiceAmp, AStoppedVoiceIsSilencedAtOnceAndStartsAgainFromRest)
{
    AmpRig rig;
    rig.run(10 * kEngineBlockSize, Sine{1000.0, 0.5});
    rig.state(kVoiceIdle);
    // No process() comes between the state change and these checks, so the change itself has to
    // clear both records, history included.
    EXPECT_TRUE(allZero(*rig.main));
    EXPECT_TRUE(allZero(*rig.second));
    rig.silence(kEngineBlockSize);
    EXPECT_TRUE(allZero(*rig.main));
    EXPECT_TRUE(allZero(*rig.second));

    // Its filter states were cleared too: silence in, exact silence out.
    rig.state(kVoicePlaying);
    const Rendered out = rig.silence(5 * kEngineBlockSize);
    EXPECT_EQ(measure::peak(out.main), 0.0);
    EXPECT_EQ(measure::peak(out.second), 0.0);
}

TEST(VoiceAmp, DetachingTheLastInputClearsTheOutputsOnce)
{
    AmpRig rig;
    rig.run(10 * kEngineBlockSize, Sine{1000.0, 0.5});
    // Two neighbouring samples are summed because one alone could fall on a zero crossing; without
    // signal here the zeros checked below would prove nothing.
    ASSERT_GT(std::fabs(rig.main->data[0]) + std::fabs(rig.main->data[1]), 0.0f);
    rig.amp.detachInput(kAmpAudioInput, 0);
    rig.amp.process();
    EXPECT_TRUE(allZero(*rig.main));
    EXPECT_TRUE(allZero(*rig.second));
}

namespace
{
// The main and second outputs, block after block, of an amplifier whose voice i plays source
// voices[i] (below 0: the voice stays idle): a sine of the source's own pitch under a contour
// of its own, with the saturator on or off, in the lanes' kernels or the plain ones.
std::vector<Rendered> renderVoices(const std::vector<int>& voices, int saturation,
                                   bool plain = false)
{
    constexpr int kBlocks = 60;
    VoiceAmp amp;
    AmpSettings s{};
    s.voiceCount = static_cast<int32_t>(voices.size());
    s.block = kEngineBlockSize;
    s.history = kHistory;
    EXPECT_EQ(amp.init(s, ampSetVoiceCount, 44100), 0);
    amp.setPlainLanes(plain);
    amp.setPlainSaturator(plain);
    s.saturation = saturation;
    amp.set(s, ampSetSaturation);
    std::vector<std::vector<float>> samples(voices.size(),
                                            std::vector<float>(kHistory + kEngineBlockSize));
    std::vector<std::unique_ptr<ConstantSource>> contours;
    std::vector<SignalRecord> inputs(voices.size());
    for (std::size_t i = 0; i < voices.size(); ++i)
    {
        const int v = static_cast<int>(i);
        inputs[i] = SignalRecord{
            0, 0, samples[i].data() + kHistory, kHistory, kEngineBlockSize, nullptr, nullptr, 0,
            0, 0};
        contours.push_back(
            std::make_unique<ConstantSource>(0.3f + 0.02f * static_cast<float>(voices[i])));
        amp.output(kAmpMainOutput, v);
        amp.attachInput(kAmpAudioInput, &inputs[i], v);
        amp.attachMod(kAmpContourInput, &contours[i]->record, v, 1);
        s.voice = v;
        s.voiceState = voices[i] >= 0 ? kVoicePlaying : kVoiceIdle;
        amp.set(s, ampSetVoiceState);
    }
    std::vector<Rendered> out(voices.size());
    for (int b = 0; b < kBlocks; ++b)
    {
        for (std::size_t i = 0; i < voices.size(); ++i)
            for (int n = 0; n < kEngineBlockSize; ++n)
                inputs[i].data[n] = Sine{100.0 * (voices[i] + 2), 20.0}(b * kEngineBlockSize + n);
        amp.process();
        for (std::size_t i = 0; i < voices.size(); ++i)
        {
            const int v = static_cast<int>(i);
            const SignalRecord& main = amp.outputRecord(kAmpMainOutput, v);
            const SignalRecord& second = amp.outputRecord(kAmpSecondOutput, v);
            out[i].main.insert(out[i].main.end(), main.data, main.data + main.block);
            out[i].second.insert(out[i].second.end(), second.data, second.data + second.block);
        }
    }
    return out;
}
} // namespace

TEST(VoiceAmp, EveryPlayingVoiceSoundsAsItWouldAloneWhicheverVoicesPlayBesideIt)
{
    // Eleven of the 32 voices play: a full group of lanes and part of another. Alone, each runs
    // one sample at a time: on its own rows without the saturator, through the plain kernels of
    // the lanes with it. The lanes' kernels must match them to the last bit.
    std::vector<int> voices(kNumVoices, -1);
    for (int v : {0, 2, 5, 7, 8, 9, 13, 16, 23, 30, 31})
        voices[static_cast<std::size_t>(v)] = v;
    for (int saturation : {0, 1})
    {
        const std::vector<Rendered> together = renderVoices(voices, saturation);
        for (int v = 0; v < kNumVoices; ++v)
        {
            SCOPED_TRACE(testing::Message() << "voice " << v << ", saturator " << saturation);
            const Rendered& heard = together[static_cast<std::size_t>(v)];
            if (voices[static_cast<std::size_t>(v)] < 0)
            {
                EXPECT_EQ(measure::peak(heard.main), 0.0);
                continue;
            }
            const Rendered alone = renderVoices({v}, saturation, true)[0];
            EXPECT_EQ(heard.main, alone.main);
            EXPECT_EQ(heard.second, alone.second);
        }
    }
}
