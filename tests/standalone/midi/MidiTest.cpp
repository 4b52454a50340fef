// The MIDI input with ports of the test's own, and the sequencer form on a machine without a
// sequencer.

#include "Midi.h"
#include "AlsaMidi.h"
#include "FakeMidi.h"
#include "MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <utility>
#include <vector>

namespace
{
// The tests compare messages straight after receive() returns, without a lock or a wait, so the
// callback has to run within that call.
struct Delivered
{
    std::vector<std::pair<int, int>> messages;
    // Static, because the callback is a plain function pointer; the object to record into comes
    // back through user.
    static int record(int port, int message, void* user)
    {
        static_cast<Delivered*>(user)->messages.emplace_back(port, message);
        return 0;
    }
};
} // namespace

TEST(Midi, WithoutPortsOpenAllAnswers0AndNothingIsDelivered)
{
    MessageBoxRecorder boxes;
    FakeMidi midi;
    Delivered delivered;
    EXPECT_EQ(midi.openAll(), 0);
    midi.setCallback(&Delivered::record, &delivered);
    EXPECT_EQ(midi.portCount(), 0);
    // A port that does not exist answers -1. An open port without a callback answers 0, though it
    // drops the message too.
    EXPECT_EQ(midi.receive(0, 0x403C90), -1);
    EXPECT_TRUE(delivered.messages.empty());
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(midi.closeAll(), 0);
}

TEST(Midi, APortThatFailsIsReportedOnceAndThePortsAfterItStillDeliver)
{
    MessageBoxRecorder boxes;
    // The second argument names the ports that fail to open. The middle one is chosen so that port
    // 2 shows whether opening goes on after a failure.
    FakeMidi midi(3, {1});
    Delivered delivered;
    EXPECT_EQ(midi.openAll(), kMidiOpenFailed);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("fake 1 (error -402)"), std::string::npos);
    midi.setCallback(&Delivered::record, &delivered);
    // Adding the port number changes the status byte, so each message also tells which port it was
    // sent to: port 2 sends 0x403C92.
    for (int port = 0; port < 3; ++port)
        midi.receive(port, 0x403C90 + port);
    const std::vector<std::pair<int, int>> expected = {{0, 0x403C90}, {2, 0x403C92}};
    EXPECT_EQ(delivered.messages, expected);
}

TEST(Midi, MessagesReachTheCallbackWithTheirPortOnlyOnceItIsSet)
{
    FakeMidi midi(3);
    Delivered delivered;
    ASSERT_EQ(midi.openAll(), 0);
    EXPECT_EQ(midi.receive(2, 0x403C90), 0); // before the callback: dropped
    midi.setCallback(&Delivered::record, &delivered);
    midi.receive(2, 0x403C90);
    const std::vector<std::pair<int, int>> expected = {{2, 0x403C90}};
    EXPECT_EQ(delivered.messages, expected);
    EXPECT_EQ(midi.portName(2), "fake 2");
    EXPECT_EQ(midi.portName(5), "");
    EXPECT_EQ(midi.portName(-1), "");
}

TEST(Midi, ShortMessagesArePackedAndSystemExclusiveIsNot)
{
    struct Case
    {
        std::vector<unsigned char> bytes;
        int packed;
    };
    // The status byte goes lowest: 90 3C 40 becomes 0x403C90. Zero stands for whatever is not a
    // short message: system-exclusive data, a data byte in front, four bytes, or nothing.
    for (const Case& c : {Case{{0x90, 0x3C, 0x40}, 0x403C90}, Case{{0xC3, 0x05}, 0x05C3},
                          Case{{0xF8}, 0xF8}, Case{{0xF0, 0x7E, 0xF7}, 0}, Case{{0x3C, 0x40}, 0},
                          Case{{0x90, 0x3C, 0x40, 0x00}, 0}, Case{{}, 0}})
    {
        SCOPED_TRACE(c.packed);
        EXPECT_EQ(packShortMessage(c.bytes.data(), c.bytes.size()), c.packed);
    }
}

TEST(AlsaMidi, WithoutASequencerThereAreNoPortsAndNoError)
{
    // Only a missing device node gives the case under test; one that exists but may not be opened
    // is skipped as well.
    if (access(AlsaMidi::kSequencerDevice, F_OK) == 0)
        GTEST_SKIP() << "this machine has a sequencer";
    MessageBoxRecorder boxes;
    AlsaMidi midi;
    EXPECT_FALSE(midi.available());
    EXPECT_EQ(midi.portCount(), 0);
    EXPECT_EQ(midi.openAll(), 0);
    EXPECT_EQ(midi.closeAll(), 0);
    EXPECT_TRUE(boxes.boxes().empty());
}
