/*
 * Tests the JACK protocol end to end: an Audio plays two constant values, a capture client records
 * its ports, and the recordings are searched for those values. Device events reach the test thread
 * through a locked queue, and the test itself hands each one to handleDeviceEvent. Tests that need
 * a server skip when it is not available; the others steer the driver through JACK_DEFAULT_SERVER.
 */
#include "JackManager.h"
#include "Audio.h"
#include "AudioCodes.h"
#include "JackTestServer.h"
#include "MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>

namespace
{
using namespace std::chrono_literals;

// The user-interface thread's queue as the host would keep it: JACK's threads post, the test
// thread takes the events and handles them.
class EventQueue
{
public:
    static void post(void* user, int protocol, DeviceEvent event)
    {
        auto& self = *static_cast<EventQueue*>(user);
        std::lock_guard<std::mutex> lock(self.mutex);
        self.events.push_back({protocol, event});
        self.arrived.notify_one();
    }
    std::optional<std::pair<int, DeviceEvent>> next(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate makes the wait return at once if an event is already queued, and wait on
        // after a spurious wake-up; only a timeout with the queue still empty gives nullopt.
        if (!arrived.wait_for(lock, timeout, [&] { return !events.empty(); }))
            return std::nullopt;
        auto event = events.front();
        events.pop_front();
        return event;
    }

private:
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::pair<int, DeviceEvent>> events;
};

// Both values are exact in binary floating point, so recordings can be compared with ==. They
// differ from each other and from silence, so swapped or missing channels show.
constexpr float kLeft = 0.5f;
constexpr float kRight = -0.25f;

int playConstants(float**, int, float** out, int outCount, int frames, void*)
{
    for (int k = 0; k < frames; ++k)
    {
        out[0][k] = kLeft;
        if (outCount > 1)
            out[1][k] = kRight;
    }
    return 0;
}

// An Audio on the JACK protocol, its driver selected, opened and started, and a capture client
// recording its two output ports.
struct PlayingJack
{
    Audio audio;
    EventQueue events;
    std::unique_ptr<JackCapture> capture;

    // The callback and the poster are set before the driver is selected, because selecting it
    // already starts the play. The capture connects last, since it needs the driver's port names.
    // A failed EXPECT does not stop the test, so each test asserts driver() before going on.
    explicit PlayingJack(const JackTestServer& server)
    {
        audio.init();
        audio.setCallback(playConstants, nullptr);
        audio.setDeviceEventPoster(EventQueue::post, &events);
        EXPECT_EQ(audio.selectProtocol(Audio::kProtocolJack), 0);
        EXPECT_EQ(audio.selectDriver(0), 0);
        capture = std::make_unique<JackCapture>(server.name(), 2, 3.0);
        EXPECT_TRUE(capture->ready());
        for (int c = 0; c < 2; ++c)
            EXPECT_TRUE(capture->connect(jack().outputPortName(c), c));
    }
    JackManager& jack() { return static_cast<JackManager&>(*audio.manager(Audio::kProtocolJack)); }
};

// The longest run of frames that are not the played constants, after the first that is.
long longestGap(const std::vector<float>& samples, float value)
{
    // Silence before the first match is not counted, but a gap at the end is. For value 0.5, the
    // samples 0, 0.5, 0, 0, 0.5, 0 give 2.
    long longest = 0, run = 0;
    bool begun = false;
    for (float s : samples)
    {
        if (s == value)
        {
            begun = true;
            run = 0;
        }
        else if (begun)
            longest = std::max(longest, ++run);
    }
    return longest;
}

// Sets or unsets JACK_DEFAULT_SERVER for one scope, then puts the old state back. An unset
// variable is told apart from an empty one: previous holds a value only if the variable existed.
// The environment belongs to the whole process, so these scopes must nest.
class ScopedServerName
{
public:
    explicit ScopedServerName(const char* name)
    {
        // Copied into a string, because setenv below may invalidate the pointer getenv returned.
        if (const char* old = std::getenv("JACK_DEFAULT_SERVER"))
            previous = old;
        if (name != nullptr)
            setenv("JACK_DEFAULT_SERVER", name, 1);
        else
            unsetenv("JACK_DEFAULT_SERVER");
    }
    ~ScopedServerName()
    {
        if (previous)
            setenv("JACK_DEFAULT_SERVER", previous->c_str(), 1);
        else
            unsetenv("JACK_DEFAULT_SERVER");
    }

private:
    std::optional<std::string> previous;
};
} // namespace

TEST(JackDriverNames, FollowTheServerName)
{
    struct Case
    {
        const char* server;
        const char* listed;
    };
    // An unset and an empty variable are listed alike. The last two names already contain the word
    // JACK, in differing case, and are expected without the prefix.
    for (const Case& c :
         {Case{nullptr, "JACK default"}, Case{"", "JACK default"}, Case{"studio", "JACK studio"},
          Case{"myJACKbox", "myJACKbox"}, Case{"Jack2", "Jack2"}})
    {
        SCOPED_TRACE(c.listed);
        ScopedServerName name(c.server);
        Audio audio;
        JackManager jack(audio);
        EXPECT_EQ(jack.driverCount(), 1);
        EXPECT_EQ(jack.driverName(0), c.listed);
        EXPECT_EQ(jack.driverName(100), "none (index error)");
        EXPECT_EQ(jack.driverName(-1), "none (index error)");
    }
}

TEST(JackDriver, WithoutAServerNothingIsSelected)
{
    quietJack();
    // The process id makes the name unlikely to match a running server. The temporary string lasts
    // to the end of this declaration, which is enough because setenv copies the value.
    ScopedServerName name(("absent" + std::to_string(getpid())).c_str());
    Audio audio;
    audio.init();
    ASSERT_EQ(audio.selectProtocol(Audio::kProtocolJack), 0);
    EXPECT_EQ(audio.manager(Audio::kProtocolJack)->name(), "JACK");
    EXPECT_EQ(audio.selectDriver(0), kAudioDriverDidNotLoad);
    EXPECT_EQ(audio.driver(), -1);
    EXPECT_EQ(audio.canSampleRate(44100), kAudioNoDriverForRate);
    EXPECT_EQ(audio.manager(Audio::kProtocolJack)->start(), kAudioStartWithoutBuffers);
}

TEST(JackDriver, PlaysWhatTheCallbackWritesExactly)
{
    struct Case
    {
        int rate, period, otherRate;
    };
    for (const Case& c : {Case{44100, 256, 48000}, Case{48000, 128, 44100}})
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.period << " frames");
        JackTestServer server(c.rate, c.period);
        if (!server.available())
            GTEST_SKIP() << server.why();
        PlayingJack playing(server);
        Audio& audio = playing.audio;
        ASSERT_EQ(audio.driver(), 0);
        EXPECT_EQ(audio.driverName(0), "JACK " + server.name());

        // The server's rate, period and physical ports.
        EXPECT_EQ(audio.sampleRate(), c.rate);
        EXPECT_EQ(audio.canSampleRate(c.rate), 0);
        EXPECT_EQ(audio.canSampleRate(c.otherRate), kAudioRateRefused);
        EXPECT_EQ(audio.setSampleRate(c.otherRate), kAudioRateRefused);
        int smallest = -1, largest = -1, granularity = -1;
        audio.bufferSizeLimits(smallest, largest, granularity);
        EXPECT_EQ(smallest, c.period);
        EXPECT_EQ(largest, c.period);
        EXPECT_EQ(granularity, 0);
        EXPECT_EQ(audio.preferredBufferSize(), c.period);
        EXPECT_FALSE(audio.hasControlPanel());
        ASSERT_EQ(audio.outputCount(), 2);
        EXPECT_EQ(audio.outputName(0), "system:playback_1");
        EXPECT_EQ(audio.inputName(1), "system:capture_2");

        // One second, after the first cycle that carries our ports. On a busy machine the
        // server, which runs without real-time priority, can skip our client's cycle (a period
        // of silence in the capture, not always reported as an xrun): such a second is recorded
        // again, and only five seconds in a row that miss a cycle fail.
        const auto heardWhole = [&](int channel)
        {
            const float value = channel == 0 ? kLeft : kRight;
            const std::vector<float> got = playing.capture->channel(channel);
            const auto first = std::find(got.begin(), got.end(), value);
            // With 44100 Hz and 256 frames, the first match must come by frame 512, so the counted
            // second ends by 44612, within the 45124 frames waited for. The position check has to
            // come first: if the value never appears, first is the end of the recording, and &&
            // keeps count from reading beyond it.
            return first - got.begin() <= 2 * c.period &&
                   std::count(first, first + c.rate, value) == c.rate;
        };
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            playing.capture->restart();
            ASSERT_TRUE(playing.capture->waitForFrames(c.rate + 4 * c.period, 5s));
            if (playing.capture->xrunsSinceRestart() == 0 && heardWhole(0) && heardWhole(1))
                break;
        }
        // The loop may also end after five misses, so the last recording is judged here by the
        // same two conditions, naming the channel that fails. ASSERT_LE again keeps the count
        // inside the recording.
        for (int channel = 0; channel < 2; ++channel)
        {
            const float value = channel == 0 ? kLeft : kRight;
            const std::vector<float> got = playing.capture->channel(channel);
            const auto first = std::find(got.begin(), got.end(), value);
            ASSERT_LE(first - got.begin(), 2 * c.period) << "channel " << channel;
            EXPECT_EQ(std::count(first, first + c.rate, value), c.rate) << "channel " << channel;
        }
        EXPECT_EQ(audio.closeDriver(), 0);
        EXPECT_EQ(audio.driver(), -1);
    }
}

TEST(JackDriver, APeriodChangeReopensAndThePlayGoesOn)
{
    JackTestServer server(44100, 256);
    if (!server.available())
        GTEST_SKIP() << server.why();
    PlayingJack playing(server);
    ASSERT_EQ(playing.audio.driver(), 0);
    EXPECT_EQ(playing.jack().openedPeriod(), 256);
    playing.capture->restart();
    // A tenth of a second, so that the play is under way before the period changes.
    ASSERT_TRUE(playing.capture->waitForFrames(4410, 5s));

    ASSERT_TRUE(playing.capture->setPeriod(512));
    const auto event = playing.events.next(5s);
    ASSERT_TRUE(event.has_value()) << "no period change was posted";
    EXPECT_EQ(event->first, Audio::kProtocolJack);
    EXPECT_EQ(event->second, DeviceEvent::PeriodChanged);
    // Handled on the test thread, as the user-interface thread would do it. The driver index must
    // stay 0 while the opened period moves from 256 to 512.
    playing.audio.handleDeviceEvent(event->first, event->second);
    EXPECT_EQ(playing.audio.driver(), 0);
    EXPECT_EQ(playing.jack().openedPeriod(), 512);
    EXPECT_EQ(playing.audio.preferredBufferSize(), 512);

    // The capture is not restarted, so the recording spans the change and longestGap sees the
    // interruption itself. The wait is for another 0.2 seconds on top of what is already recorded.
    const long before = playing.capture->recordedFrames();
    ASSERT_TRUE(playing.capture->waitForFrames(before + 8820, 5s));
    for (int channel = 0; channel < 2; ++channel)
    {
        const std::vector<float> got = playing.capture->channel(channel);
        // Reopening may cost at most one period of the new size. A silent tail of up to 512 frames
        // would pass this check too, so the last sample is tested as well.
        EXPECT_LE(longestGap(got, channel == 0 ? kLeft : kRight), 512) << "channel " << channel;
        EXPECT_EQ(got.back(), channel == 0 ? kLeft : kRight);
    }
}

TEST(JackDriver, AServerThatDiesLeavesNoDriverAndOneReport)
{
    MessageBoxRecorder boxes;
    JackTestServer server(48000, 128);
    if (!server.available())
        GTEST_SKIP() << server.why();
    PlayingJack playing(server);
    ASSERT_EQ(playing.audio.driver(), 0);
    playing.capture->restart();
    ASSERT_TRUE(playing.capture->waitForFrames(480, 5s));

    server.kill();
    const auto event = playing.events.next(5s);
    ASSERT_TRUE(event.has_value()) << "the shutdown was not posted";
    EXPECT_EQ(event->second, DeviceEvent::DeviceLost);
    playing.audio.handleDeviceEvent(event->first, event->second);
    // A second notice of the same loss changes nothing.
    playing.audio.handleDeviceEvent(event->first, event->second);
    EXPECT_EQ(playing.audio.driver(), -1);
    EXPECT_EQ(playing.audio.outputCount(), 0);
    // The same event was handled twice, so a second box here would mean that the repeat was
    // reported again.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("JACK"), std::string::npos);

    // Selecting it again finds no server, and still no driver. (The capture client goes
    // first: libjack crashes closing a client of a dead server after another client of the
    // process failed to open.)
    playing.capture.reset();
    EXPECT_EQ(playing.audio.selectDriver(0), kAudioDriverDidNotLoad);
    EXPECT_EQ(playing.audio.driver(), -1);
}
