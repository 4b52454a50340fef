// The JACK form of the MIDI input, on a JACK server of the test's own with a sender of the
// test's own.

#include "JackMidi.h"
#include "JackMidiSender.h"
#include "JackTestServer.h"
#include "MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace
{
using namespace std::chrono_literals;

struct Delivered
{
    std::mutex mutex;
    std::vector<std::pair<int, int>> messages;
    static int record(int port, int message, void* user)
    {
        auto& self = *static_cast<Delivered*>(user);
        std::lock_guard<std::mutex> lock(self.mutex);
        self.messages.emplace_back(port, message);
        return 0;
    }
    std::vector<std::pair<int, int>> take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        messages.clear();
    }
};
} // namespace

TEST(JackMidi, WithoutAServerThereAreNoPorts)
{
    quietJack();
    const std::string absent = "absent" + std::to_string(getpid());
    setenv("JACK_DEFAULT_SERVER", absent.c_str(), 1);
    JackMidi midi;
    unsetenv("JACK_DEFAULT_SERVER");
    EXPECT_FALSE(midi.available());
    EXPECT_EQ(midi.portCount(), 0);
    EXPECT_EQ(midi.openAll(), 0);
}

TEST(JackMidi, TheOtherClientsOutputsArePortsAndNotesArriveOnTheirsWithoutSysex)
{
    JackTestServer server(44100, 128);
    if (!server.available())
        GTEST_SKIP() << server.why();
    JackMidiSender sender(server.name(), 3);
    ASSERT_TRUE(sender.ready());
    MessageBoxRecorder boxes;
    JackMidi midi;
    ASSERT_TRUE(midi.available());
    ASSERT_EQ(midi.portCount(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(midi.portName(p), sender.portName(p));
    EXPECT_EQ(midi.portName(3), "");

    Delivered delivered;
    ASSERT_EQ(midi.openAll(), 0);
    midi.setCallback(&Delivered::record, &delivered);
    EXPECT_TRUE(boxes.boxes().empty());
    // A system-exclusive message, then a note on port 2 (key 60, velocity 64), then a clock and
    // a program change on port 0 a cycle later. A play in which the server ran late may have
    // lost a message: it is played again.
    const std::vector<std::pair<int, int>> expected = {{2, 0x403C90}, {0, 0xF8}, {0, 0x05C0}};
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        delivered.clear();
        sender.play({{10, 2, {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}},
                     {20, 2, {0x90, 0x3C, 0x40}},
                     {200, 0, {0xF8}},
                     {201, 0, {0xC0, 0x05}}});
        ASSERT_TRUE(sender.waitUntilSent(2s));
        std::this_thread::sleep_for(50ms);
        if (sender.xrunsSincePlay() == 0)
            break;
    }
    EXPECT_EQ(delivered.take(), expected);

    // Closed ports deliver nothing.
    EXPECT_EQ(midi.closeAll(), 0);
    sender.play({{0, 1, {0x90, 0x40, 0x40}}});
    ASSERT_TRUE(sender.waitUntilSent(2s));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(delivered.take().size(), expected.size());
}
