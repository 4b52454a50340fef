/*
 * Drives the ALSA output step by step over a fake device and a fake clock, so the tests need no
 * sound card and no waiting. Selecting a driver opens the device and puts silence in the two
 * rings. Each clock tick then runs a timer step, which moves frames from the rings into the device
 * buffer, has the callback refill the rings and starts the device if it is not playing. Tests play
 * frames off the device to set up the next situation, and judge a step by its commits. A driver
 * must be selected before the first tick.
 */
#include "AlsaManager.h"
#include "AlsaAudioOut.h"
#include "Audio.h"
#include "AudioCodes.h"
#include "DriverlessManager.h"
#include "FakePcmSystem.h"

#include <gtest/gtest.h>

namespace
{
// The ALSA protocol over a fake device, selected as the program's protocol 0.
struct FakeAlsa
{
    // Audio owns the manager and the manager owns the fake system. The two pointers merely observe
    // them and stay valid as long as audio keeps its manager.
    Audio audio;
    FakePcmSystem* system = nullptr;
    AlsaManager* manager = nullptr;

    explicit FakeAlsa(std::vector<PcmDeviceInfo> devices = {})
    {
        // Each address is taken before its unique_ptr is moved away; afterwards fake and alsa are
        // null.
        auto fake = std::make_unique<FakePcmSystem>(std::move(devices));
        system = fake.get();
        auto alsa = std::make_unique<AlsaManager>(audio, std::move(fake));
        manager = alsa.get();
        audio.init(std::move(alsa), std::make_unique<DriverlessManager>(audio, "JACK"));
    }

    FakePcm& device() { return system->device(); }
    // The step runs inside this call, callback included, so its results can be checked on the next
    // line.
    void tick() { system->clock().tick(); }
    AlsaAudioOut& left() { return *manager->channel(0); }
    RingBuffer& leftRing() { return manager->channel(0)->ring(); }
    RingBuffer& rightRing() { return manager->channel(1)->ring(); }
};

// A callback that writes one constant to each output and counts its calls.
struct Constants
{
    // The two values differ in size and sign, so swapped channels would show.
    float left = 0.5f;
    float right = -1.0f;
    int calls = 0;

    static int callback(float**, int, float** out, int outCount, int frames, void* user)
    {
        auto& self = *static_cast<Constants*>(user);
        ++self.calls;
        for (int k = 0; k < frames; ++k)
        {
            out[0][k] = self.left;
            if (outCount > 1)
                out[1][k] = self.right;
        }
        return 0;
    }
};

// The position is the device buffer frame where the write begins. A write that runs over the
// buffer's end still counts as one commit.
bool sameCommit(const FakePcm::Commit& c, int position, int frames)
{
    return c.position == position && c.frames == frames;
}
} // namespace

TEST(AlsaProtocol, ListsDefaultFirstThenTheHintedOutputsByTheirDescriptions)
{
    // "default" moves to the front wherever ALSA lists it and keeps its description. A line break
    // in a description becomes a comma and a space, and an empty description gives way to the
    // device name.
    struct Case
    {
        std::vector<PcmDeviceInfo> hints;
        std::vector<std::string> shown;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {{{"null", "Discard all samples"},
          {"default", "Default Audio Device"},
          {"hw:CARD=PCH,DEV=0", "HDA Intel PCH, ALC892 Analog\nDirect hardware device"}},
         {"Default Audio Device", "Discard all samples",
          "HDA Intel PCH, ALC892 Analog, Direct hardware device"},
         {"default", "null", "hw:CARD=PCH,DEV=0"}},
        // Without a sound card ALSA lists no "default"; it is listed all the same.
        {{{"null", "Discard all samples"}, {"tesscap", ""}},
         {"Default ALSA device", "Discard all samples", "tesscap"},
         {"default", "null", "tesscap"}},
    };
    for (const Case& c : cases)
    {
        FakeAlsa alsa(c.hints);
        ASSERT_EQ(alsa.audio.driverCount(), int(c.shown.size()));
        for (int i = 0; i < int(c.shown.size()); ++i)
        {
            EXPECT_EQ(alsa.audio.driverName(i), c.shown[size_t(i)]);
            EXPECT_EQ(alsa.manager->deviceName(i), c.opened[size_t(i)]);
        }
        // One past the last index gives a text to show, not a failure.
        EXPECT_EQ(alsa.audio.driverName(int(c.shown.size())), "none (index error)");
    }

    FakeAlsa alsa(std::vector<PcmDeviceInfo>{{"null", "Discard all samples"}});
    ASSERT_EQ(alsa.audio.selectDriver(1), 0);
    EXPECT_EQ(alsa.audio.outputCount(), 2);
    EXPECT_EQ(alsa.audio.outputName(1), "Discard all samples");
    EXPECT_EQ(alsa.audio.inputCount(), 0);
    EXPECT_EQ(alsa.device().openedName(), "null");
    // A stale index from the settings opens nothing and says so.
    EXPECT_EQ(alsa.audio.selectDriver(2), kAudioDriverDidNotLoad);
    // The failed selection also gave up the driver that was open, so its two outputs are gone as
    // well.
    EXPECT_EQ(alsa.audio.driver(), -1);
    EXPECT_EQ(alsa.audio.outputCount(), 0);
}

TEST(AlsaProtocol, PlaysOnlyAt44100WithItsLimitsAndHoldsTheLatencyToThem)
{
    FakeAlsa alsa;
    EXPECT_EQ(alsa.manager->name(), "ALSA");
    int smallest = 0, largest = 0, granularity = 0;
    alsa.audio.bufferSizeLimits(smallest, largest, granularity);
    EXPECT_EQ(smallest, 220);
    EXPECT_EQ(largest, 4400);
    EXPECT_EQ(granularity, 44);
    EXPECT_EQ(alsa.audio.preferredBufferSize(), 4400);
    EXPECT_EQ(alsa.manager->latency(), 4400);
    EXPECT_FALSE(alsa.audio.hasControlPanel());
    EXPECT_EQ(alsa.audio.showControlPanel(), -1);
    EXPECT_EQ(alsa.audio.canSampleRate(44100), 0);
    EXPECT_EQ(alsa.audio.canSampleRate(48000), kAudioRateRefused);
    // The answer is 0 although the rate stays at 44100. It is canSampleRate() that tells a caller
    // whether a rate can be had.
    EXPECT_EQ(alsa.audio.setSampleRate(48000), 0);
    EXPECT_EQ(alsa.audio.sampleRate(), 44100.0);

    alsa.audio.setLatency(100);
    EXPECT_EQ(alsa.manager->latency(), 220);
    // A hand-edited setting above the ring's size: held to the largest size, so the ring opens
    // with that much silence inside its allocation.
    alsa.audio.setLatency(9000);
    EXPECT_EQ(alsa.manager->latency(), 4400);
    ASSERT_EQ(alsa.audio.selectDriver(0), 0);
    // The ring is twice the largest size whatever the latency; the latency sets how much of it is
    // silence at the start.
    EXPECT_EQ(alsa.leftRing().size(), 8800);
    EXPECT_EQ(alsa.leftRing().readable(), 4400);

    // A change takes effect at the next open.
    alsa.audio.setLatency(1000);
    EXPECT_EQ(alsa.leftRing().readable(), 4400);
    alsa.audio.closeDriver();
    ASSERT_EQ(alsa.audio.selectDriver(0), 0);
    EXPECT_EQ(alsa.leftRing().readable(), 1000);
}

TEST(AlsaProtocol, DeviceAndTimerFailuresAnswerTheirCodes)
{
    for (int code : {kAudioPcmDidNotOpen, kAudioPcmFormatRefused, kAudioPcmBufferRefused})
    {
        FakeAlsa alsa;
        // Selecting at the manager does not open the device yet, so a failure can be arranged
        // between steps that audio.selectDriver() takes in one call.
        ASSERT_EQ(alsa.manager->selectDriver(0), 0);
        alsa.device().failOpen(code);
        EXPECT_EQ(alsa.manager->open(0), code);
        EXPECT_EQ(alsa.manager->start(), kAudioStartWithoutPcm);
        EXPECT_FALSE(alsa.system->clock().running());
    }
    FakeAlsa alsa;
    ASSERT_EQ(alsa.manager->selectDriver(0), 0);
    ASSERT_EQ(alsa.manager->open(0), 0);
    // This failure lasts for one start: the next succeeds on the device already open, without
    // another open().
    alsa.system->clock().failStart();
    EXPECT_EQ(alsa.manager->start(), kAudioTimerFailed);
    EXPECT_FALSE(alsa.left().playPending());
    EXPECT_EQ(alsa.manager->start(), 0);
    EXPECT_TRUE(alsa.system->clock().running());
    // Closing stops the timer before the device goes.
    alsa.manager->close();
    EXPECT_FALSE(alsa.system->clock().running());
    EXPECT_FALSE(alsa.device().isOpen());
}

TEST(AlsaTimerStep, OpensWithTheLatencyOfSilenceAndADeviceBufferOfTwiceTheLargestSize)
{
    FakeAlsa alsa;
    ASSERT_EQ(alsa.audio.selectDriver(0), 0);
    EXPECT_EQ(alsa.device().openedName(), "default");
    EXPECT_EQ(alsa.device().askedFrames(), 8800);
    EXPECT_EQ(alsa.left().deviceFrames(), 8800);
    for (RingBuffer* ring : {&alsa.leftRing(), &alsa.rightRing()})
    {
        EXPECT_EQ(ring->size(), 8800);
        EXPECT_EQ(ring->readable(), 4400);
    }

    // The first tick moves that silence into the device and starts it.
    alsa.tick();
    ASSERT_EQ(alsa.device().commits().size(), 1u);
    EXPECT_TRUE(sameCommit(alsa.device().commits()[0], 0, 4400));
    EXPECT_TRUE(alsa.device().playing());
    EXPECT_FALSE(alsa.left().playPending());
    // The OR of both samples is 0 only when each of them is 0.
    for (int k = 0; k < 4400; ++k)
        ASSERT_EQ(alsa.device().left(k) | alsa.device().right(k), 0) << k;
}

TEST(AlsaTimerStep, RefillsOnlyWhenFewerThanTheLatencyAreQueuedAndNoMoreThanTheRingHolds)
{
    FakeAlsa alsa;
    Constants constants;
    alsa.audio.setCallback(Constants::callback, &constants);
    ASSERT_EQ(alsa.audio.selectDriver(0), 0);
    const auto& commits = alsa.device().commits();

    alsa.tick();
    // The device received the opening silence, and the callback then filled the rings again. What
    // it writes is therefore heard one refill later.
    EXPECT_EQ(constants.calls, 1);
    // 4400 queued: nothing to do, and no callback.
    alsa.tick();
    EXPECT_EQ(commits.size(), 1u);
    EXPECT_EQ(constants.calls, 1);
    // 4399 queued: the latency's worth.
    alsa.device().play(1);
    alsa.tick();
    // 4399 queued and 4400 added make 8799, which still fits the device's 8800 frames, so frames
    // not yet played are not overwritten.
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_TRUE(sameCommit(commits[1], 4400, 4400));
    EXPECT_EQ(constants.calls, 2);
    // Rings holding only 400: 400.
    alsa.leftRing().read(nullptr, 4000);
    alsa.rightRing().read(nullptr, 4000);
    alsa.device().play(4400);
    alsa.tick();
    ASSERT_EQ(commits.size(), 3u);
    EXPECT_TRUE(sameCommit(commits[2], 0, 400));
    EXPECT_EQ(alsa.leftRing().readable(), 4400);
}

TEST(AlsaTimerStep, ARefillAtTheBufferEndWritesItsRestThenWrapsToTheStart)
{
    FakeAlsa alsa;
    Constants constants; // 0.5 left, -1.0 right
    alsa.audio.setCallback(Constants::callback, &constants);
    // With this latency two refills end at frame 8700, 100 short of the buffer's end, so the third
    // has to cross it.
    alsa.audio.setLatency(4350);
    ASSERT_EQ(alsa.audio.selectDriver(0), 0);
    FakePcm& device = alsa.device();

    alsa.tick(); // the ring's silence at 0
    device.play(4350);
    alsa.tick(); // the callback's samples at 4350
    device.play(4350);
    alsa.leftRing().read(nullptr, 4350 - 440);
    alsa.rightRing().read(nullptr, 4350 - 440);
    alsa.tick(); // E = 440 from 8700 of 8800
    ASSERT_EQ(device.commits().size(), 3u);
    EXPECT_TRUE(sameCommit(device.commits()[2], 8700, 440));

    // 100 frames at the end, 340 at the start; the silence between is left as it was.
    const auto samplesAt = [&](int from, int to, int16_t left, int16_t right)
    {
        for (int k = from; k < to; ++k)
            if (device.left(k) != left || device.right(k) != right)
                return testing::AssertionFailure()
                       << "frame " << k << ": " << device.left(k) << ", " << device.right(k);
        return testing::AssertionSuccess();
    };
    // 0.5 x 32767 = 16383.5 is cut to 16383, and -1.0 gives -32767. The third refill covers 8700
    // to 8799 and then 0 to 339, so the first refill's silence remains from 340 to 4349.
    EXPECT_TRUE(samplesAt(0, 340, 16383, -32767));
    EXPECT_TRUE(samplesAt(340, 4350, 0, 0));
    EXPECT_TRUE(samplesAt(4350, 8800, 16383, -32767));
    // The buffer interleaves the channels: left sample first, then right.
    EXPECT_EQ(device.buffer()[0], 16383);
    EXPECT_EQ(device.buffer()[1], -32767);
}

TEST(AlsaTimerStep, AStepThatFindsTheBusyFlagDoesNothing)
{
    // The callback runs inside a step; a tick it causes finds the step busy.
    struct Reentrant
    {
        FakeAlsa* alsa;
        bool armed = false;
        int calls = 0;
        size_t commitsInside = 0;

        static int callback(float**, int, float**, int, int, void* user)
        {
            auto& self = *static_cast<Reentrant*>(user);
            ++self.calls;
            if (!self.armed)
                return 0;
            // Disarmed before the tick: if a nested step did get in, its callback would return at
            // once and not tick again without end.
            self.armed = false;
            // Nothing queued: a step that were not kept out would refill now.
            const size_t before = self.alsa->device().commits().size();
            self.alsa->device().play(4400);
            self.alsa->tick();
            self.commitsInside = self.alsa->device().commits().size() - before;
            return 0;
        }
    };
    FakeAlsa alsa;
    Reentrant reentrant{&alsa};
    alsa.audio.setCallback(Reentrant::callback, &reentrant);
    ASSERT_EQ(alsa.audio.selectDriver(0), 0);
    alsa.tick();
    ASSERT_TRUE(alsa.device().playing());

    alsa.device().play(4400);
    reentrant.armed = true;
    alsa.tick();
    // The nested tick is counted, which makes three, but it ran no callback and committed nothing,
    // so calls and commits stand at two.
    EXPECT_EQ(alsa.left().ticks(), 3);
    EXPECT_EQ(reentrant.calls, 2);
    EXPECT_EQ(reentrant.commitsInside, 0u);
    EXPECT_EQ(alsa.device().commits().size(), 2u);
    // The step that ran cleared the flag: the next one refills.
    alsa.tick();
    EXPECT_EQ(alsa.device().commits().size(), 3u);
    EXPECT_EQ(reentrant.calls, 3);
}

TEST(AlsaTimerStep, AFailedStartAndAnUnderrunAreRetriedAtTheNextTick)
{
    FakeAlsa alsa;
    ASSERT_EQ(alsa.audio.selectDriver(0), 0);
    FakePcm& device = alsa.device();
    device.refuseStarts(1);

    alsa.tick();
    // The frames stay in the device after the refused start. The next tick has just the start to
    // repeat and commits nothing more.
    EXPECT_EQ(device.commits().size(), 1u);
    EXPECT_FALSE(device.playing());
    EXPECT_TRUE(alsa.left().playPending());
    alsa.tick();
    EXPECT_TRUE(device.playing());
    EXPECT_FALSE(alsa.left().playPending());

    // Played dry: the device stops; the next tick readies it, refills it and starts it.
    device.play(4401);
    // One frame more than the 4400 queued was asked for, which is what makes it an underrun.
    EXPECT_FALSE(device.playing());
    alsa.tick();
    EXPECT_EQ(alsa.left().underruns(), 1);
    ASSERT_EQ(device.commits().size(), 2u);
    // Writing goes on at 4400, where the last commit ended, and not at the start of the buffer.
    EXPECT_TRUE(sameCommit(device.commits()[1], 4400, 4400));
    EXPECT_TRUE(device.playing());
    EXPECT_FALSE(alsa.left().playPending());
}
