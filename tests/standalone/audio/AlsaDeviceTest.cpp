#include "AlsaAudioOut.h"
#include "AlsaManager.h"
#include "Audio.h"
#include "FrequencyAnalysis.h"
#include "ParameterSettings.h"
#include "ProductRegistry.h"
#include "RegisteredProducts.h"
#include "SignalMeasure.h"
#include "TempFolder.h"
#include "VstInstrument.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace
{
constexpr const char* kCaptureDescription = "Tessaphon test capture";

// A home of the test's own whose .asoundrc defines a hinted device that records into a raw
// file over ALSA's null device. ALSA reads its configuration afresh for it, and again after.
class AlsaHome
{
public:
    AlsaHome()
    {
        if (const char* home = std::getenv("HOME"))
            oldHome = home;
        writeTextFile(home / ".asoundrc", std::string("pcm.tesscapture {\n"
                                                      "    type file\n"
                                                      "    slave.pcm \"null\"\n"
                                                      "    file \"") +
                                              capturePath() +
                                              "\"\n"
                                              "    format \"raw\"\n"
                                              "    hint { show on description \"" +
                                              kCaptureDescription + "\" }\n}\n");
        setenv("HOME", home.path().c_str(), 1);
        snd_config_update_free_global();
    }
    ~AlsaHome()
    {
        setenv("HOME", oldHome.c_str(), 1);
        snd_config_update_free_global();
    }

    std::string capturePath() const { return home / "capture.raw"; }

private:
    TempFolder home;
    std::string oldHome;
};

// Writes one constant to each output and counts the frames.
struct Constants
{
    float left = 0.5f;
    float right = -1.0f;
    std::atomic<long> frames{0};

    static int callback(float**, int, float** out, int, int frames, void* user)
    {
        auto& self = *static_cast<Constants*>(user);
        for (int k = 0; k < frames; ++k)
        {
            out[0][k] = self.left;
            out[1][k] = self.right;
        }
        self.frames.fetch_add(frames);
        return 0;
    }
};

// The driver whose ALSA name is `name`, or -1.
int driverNamed(const Audio& audio, const char* name)
{
    const auto& alsa = static_cast<const AlsaManager&>(*audio.manager(Audio::kProtocolAlsa));
    for (int i = 0; i < alsa.driverCount(); ++i)
        if (alsa.deviceName(i) == name)
            return i;
    return -1;
}

// Waits until the counter reaches `atLeast`, at most `limit`.
bool waitFor(const std::atomic<long>& counter, long atLeast, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (counter.load() < atLeast && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return counter.load() >= atLeast;
}

std::vector<int16_t> readSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t k = 0; k < samples.size(); ++k)
        samples[k] =
            int16_t(uint16_t(uint8_t(bytes[2 * k])) | uint16_t(uint8_t(bytes[2 * k + 1])) << 8);
    return samples;
}
} // namespace

TEST(AlsaFileCapture, TheHintedDeviceIsListedAndRecordsSixteenBitPairs)
{
    AlsaHome home;
    Audio audio;
    audio.init();
    ASSERT_EQ(audio.manager(0)->name(), "ALSA");
    const int capture = driverNamed(audio, "tesscapture");
    ASSERT_GE(capture, 1);
    EXPECT_EQ(audio.driverName(capture), kCaptureDescription);
    EXPECT_EQ(audio.driverName(0), audio.manager(0)->driverName(0));
    EXPECT_EQ(static_cast<AlsaManager&>(*audio.manager(0)).deviceName(0), "default");

    Constants constants;
    audio.setCallback(Constants::callback, &constants);
    ASSERT_EQ(audio.selectDriver(capture), 0);
    EXPECT_TRUE(waitFor(constants.frames, 44100, std::chrono::seconds(10)));
    EXPECT_EQ(audio.closeDriver(), 0);

    // The ring's opening silence (the latency), then nothing but the callback's pairs.
    const std::vector<int16_t> samples = readSamples(home.capturePath());
    // The silence, then what the callback wrote less what the ring still held at the stop (at
    // most the latency): 44100 frames at least.
    ASSERT_GE(samples.size(), size_t(2 * 44100));
    ASSERT_EQ(samples.size() % 2, 0u);
    size_t silent = 0;
    while (silent < samples.size() && samples[silent] == 0)
        ++silent;
    EXPECT_EQ(silent, size_t(2 * 4400));
    size_t wrong = 0;
    for (size_t k = silent; k < samples.size(); k += 2)
        wrong += samples[k] != 16383 || samples[k + 1] != -32767;
    EXPECT_EQ(wrong, 0u);
}

TEST(AlsaFileCapture, AHeldA4OfTheHostedInstrumentRecordsAt440Hz)
{
    // The instrument plays on the timer thread, in the periods the refills ask for, as the
    // program plays it: the callback hands the device channels to the hosted instrument.
    struct Played
    {
        VstInstrument* instrument;
        std::atomic<long> frames{0};

        static int callback(float** in, int inCount, float** out, int outCount, int frames,
                            void* user)
        {
            auto& self = *static_cast<Played*>(user);
            self.instrument->process(in, inCount, out, outCount, frames);
            self.frames.fetch_add(frames);
            return 0;
        }
    };
    AlsaHome home;
    ProductRegistry registry;
    registry.addTessaphon();
    scanRegisteredProducts();
    VstInstrument synth(0);
    ASSERT_EQ(synth.load("tessaphon"), 0);
    synth.setSampleRate(44100.0f);
    for (const auto& [id, value] : plainVoice())
        synth.setParameter(id, value);
    synth.filterMidi(0, 0x90 | 69 << 8 | 100 << 16); // A4 on

    Audio audio;
    audio.init();
    Played played{&synth};
    audio.setCallback(Played::callback, &played);
    ASSERT_EQ(audio.selectDriver(driverNamed(audio, "tesscapture")), 0);
    EXPECT_TRUE(waitFor(played.frames, 44100, std::chrono::seconds(20)));
    EXPECT_EQ(audio.closeDriver(), 0);
    synth.close();

    const std::vector<int16_t> samples = readSamples(home.capturePath());
    const size_t settled = 4400 + 8820; // past the opening silence, the fade-in and the attack
    ASSERT_GE(samples.size(), 2 * (settled + 16384));
    for (size_t channel : {0, 1})
    {
        std::vector<float> held(16384);
        for (size_t k = 0; k < held.size(); ++k)
            held[k] = float(samples[2 * (settled + k) + channel]) / 32767.0f;
        EXPECT_GT(measure::rms(held), 0.01);
        EXPECT_NEAR(measure::cents(spectrum::peakFrequency(held, 440.0, 44100.0), 440.0), 0.0, 5.0);
    }
}

TEST(AlsaNullDevice, PlaysSecondsWithNoErrorAndNoUnderrunLeftUnrecovered)
{
    Audio audio;
    audio.init();
    const int null = driverNamed(audio, "null");
    ASSERT_GE(null, 1);
    Constants constants;
    audio.setCallback(Constants::callback, &constants);
    ASSERT_EQ(audio.selectDriver(null), 0);
    const AlsaAudioOut& left = *static_cast<AlsaManager&>(*audio.manager(0)).channel(0);

    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const long ticksBefore = left.ticks();
    const long framesBefore = constants.frames.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Still ticking at about 1 ms and still playing in the last half second.
    EXPECT_GT(left.ticks() - ticksBefore, 100);
    EXPECT_GT(constants.frames.load(), framesBefore);
    EXPECT_FALSE(left.playPending());
    EXPECT_EQ(audio.closeDriver(), 0);
    EXPECT_EQ(audio.driver(), -1);
}
