#include "Audio.h"
#include "AudioCodes.h"
#include "DriverlessManager.h"
#include "FakeDeviceManager.h"
#include "JackChannels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// What the callback saw, and its check that every region was contiguous and the outputs
// zeroed. It plays each input to the output of the same index.
struct Through
{
    int calls = 0;
    int inputCount = -1;
    int outputCount = -1;
    bool nullBeyondCounts = true;
    int faults = 0;

    static int callback(float** in, int inCount, float** out, int outCount, int frames, void* user)
    {
        auto& self = *static_cast<Through*>(user);
        ++self.calls;
        self.inputCount = inCount;
        self.outputCount = outCount;
        self.nullBeyondCounts =
            self.nullBeyondCounts && in[inCount] == nullptr && out[outCount] == nullptr;
        for (int c = 0; c < outCount; ++c)
            for (int k = 0; k < frames; ++k)
            {
                // The device input counts up by one a frame (0 for the ring's first silence):
                // a region that is not one contiguous stretch breaks the count.
                if (k > 0 && in[c][k - 1] != 0.0f && in[c][k] != in[c][k - 1] + 1.0f)
                    ++self.faults;
                if (out[c][k] != 0.0f)
                    ++self.faults;
                out[c][k] = in[c][k];
            }
        return 0;
    }
};
} // namespace

// Periods of a device played through rings that wrap many times: every region the callback
// gets is contiguous and zeroed, and the device output is the device input, late by the input
// ring's initial silence.
TEST(AudioManagerProcess, HandsOutContiguousZeroedRegionsInOrder)
{
    for (int period : {256, 100, 44, 1})
    {
        SCOPED_TRACE(testing::Message() << "period " << period);
        Audio audio;
        auto device = std::make_unique<FakeDeviceManager>(audio, 2, 2, period);
        FakeDeviceManager& fake = *device;
        audio.init(std::make_unique<DriverlessManager>(audio, "ALSA"), std::move(device));
        Through through;
        audio.setCallback(Through::callback, &through);
        ASSERT_EQ(audio.selectProtocol(1), 0);
        ASSERT_EQ(audio.selectDriver(0), 0);

        const int delay = (period + 43) / 44 * 44;
        const int periods = 4000 / period + 40;
        const size_t frames = size_t(period);
        std::vector<float> in0(frames), in1(frames), out0(frames), out1(frames);
        std::vector<float> played;
        long frame = 0;
        for (int p = 0; p < periods; ++p)
        {
            for (int k = 0; k < period; ++k, ++frame)
            {
                in0[size_t(k)] = float(frame + 1);
                in1[size_t(k)] = float(frame + 1) + 0.5f; // .5 apart from channel 0's count
            }
            fake.runPeriod({in0.data(), in1.data()}, {out0.data(), out1.data()}, period);
            for (int k = 0; k < period; ++k)
            {
                played.push_back(out0[size_t(k)]);
                ASSERT_EQ(out1[size_t(k)], out0[size_t(k)] == 0.0f ? 0.0f : out0[size_t(k)] + 0.5f);
            }
        }
        EXPECT_EQ(through.faults, 0);
        EXPECT_EQ(through.inputCount, 2);
        EXPECT_EQ(through.outputCount, 2);
        EXPECT_TRUE(through.nullBeyondCounts);
        EXPECT_GE(through.calls, periods);
        for (size_t t = 0; t < played.size(); ++t)
            ASSERT_EQ(played[t], t < size_t(delay) ? 0.0f : float(t - size_t(delay) + 1))
                << "frame " << t;
    }
}

namespace
{
// An input that hands out one frame fewer than it was asked for.
class ShortInput : public JackAudioIn
{
public:
    using JackAudioIn::JackAudioIn;
    void readRegion(int frames, float*& region, int& framesOut) noexcept override
    {
        JackAudioIn::readRegion(frames - 1, region, framesOut);
    }
};
} // namespace

TEST(AudioManagerProcess, AnInputOneFrameShortEndsThePeriodWithoutAPush)
{
    Audio audio;
    auto device = std::make_unique<FakeDeviceManager>(audio, 2, 2, 64);
    FakeDeviceManager& fake = *device;
    fake.replaceInput(1, std::make_unique<ShortInput>(1, "short"));
    audio.init(std::make_unique<DriverlessManager>(audio, "ALSA"), std::move(device));
    Through through;
    audio.setCallback(Through::callback, &through);
    ASSERT_EQ(audio.selectProtocol(1), 0);
    ASSERT_EQ(audio.selectDriver(0), 0);

    std::vector<float> in(64, 0.25f);
    std::vector<float> out0(64, 7.0f), out1(64, 7.0f);
    fake.runPeriod({in.data(), in.data()}, {out0.data(), out1.data()}, 64);
    EXPECT_EQ(through.calls, 0);
    EXPECT_EQ(out0, std::vector<float>(64, 7.0f));
    EXPECT_EQ(out1, std::vector<float>(64, 7.0f));
}

TEST(AudioProtocols, DriversAreSelectedWithinTheCurrentProtocol)
{
    Audio audio;
    audio.init(std::make_unique<DriverlessManager>(audio, "ALSA"),
               std::make_unique<FakeDeviceManager>(audio, 1, 2, 128));
    EXPECT_EQ(audio.protocol(), 0);
    EXPECT_EQ(audio.manager(0)->name(), "ALSA");
    EXPECT_EQ(audio.driverCount(), 0);
    EXPECT_EQ(audio.driverName(0), "none (index error)");
    EXPECT_EQ(audio.selectDriver(0), kAudioDriverDidNotLoad);
    EXPECT_EQ(audio.driver(), -1);

    EXPECT_EQ(audio.selectProtocol(1), 0);
    EXPECT_EQ(audio.driverName(0), "Fake device");
    EXPECT_EQ(audio.selectDriver(0), 0);
    EXPECT_EQ(audio.driver(), 0);
    EXPECT_EQ(audio.outputCount(), 2);
    EXPECT_EQ(audio.outputName(1), "out 2");
    EXPECT_EQ(audio.inputName(0), "in 1");

    EXPECT_EQ(audio.selectProtocol(7), kAudioInvalidParameter);
    EXPECT_EQ(audio.protocol(), 1);
    EXPECT_EQ(audio.driver(), 0);

    // Another protocol closes the driver and releases the channels.
    EXPECT_EQ(audio.selectProtocol(0), 0);
    EXPECT_EQ(audio.driver(), -1);
    EXPECT_EQ(audio.manager(1)->outputCount(), 0);

    audio.closeProtocol();
    EXPECT_EQ(audio.protocol(), -1);
    EXPECT_EQ(audio.canSampleRate(44100), kAudioRateRefused);
    EXPECT_EQ(audio.selectDriver(0), kAudioNoDriver);
}
