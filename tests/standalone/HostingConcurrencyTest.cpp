// The MIDI thread and the audio thread meeting in one hosted instrument, without a lock: the
// MIDI thread filters and queues messages and times MIDI clock, the audio thread plays the
// queue into the instrument and reads the tempo through the host callback.

#include "FakeInstrument.h"
#include "ProductRegistry.h"
#include "RegisteredProducts.h"
#include "VstInstrument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(HostingConcurrency, MessagesFromTheMidiThreadArriveInOrderWhileTheAudioThreadPlays)
{
    ProductRegistry registry;
    FakeInstrumentModule fake(FakeBuild::Both);
    registry.add(fake.productName(), FakeInstrumentModule::folder());
    scanRegisteredProducts();
    VstInstrument instrument(0);
    ASSERT_EQ(instrument.load(fake.productName()), 0);
    fake.state().calls.clear();

    // Notes with rising keys and velocities; clocks between them.
    constexpr int kMessages = 2000;
    std::atomic<bool> sent{false};
    std::thread midi(
        [&]
        {
            for (int i = 0; i < kMessages; ++i)
            {
                instrument.filterMidi(0, 0x90 | ((i % 128) << 8) | ((i / 128 + 1) << 16));
                instrument.filterMidi(0, 0xF8);
                if (i % 64 == 0)
                    std::this_thread::yield();
            }
            sent.store(true);
        });
    std::vector<float> left(440);
    std::vector<float> right(440);
    float* outputs[2] = {left.data(), right.data()};
    auto period = [&]
    {
        instrument.process(nullptr, 0, outputs, 2, 440);
        fake.askHost(audioMasterGetTime);
    };
    while (!sent.load())
        period();
    midi.join();
    // A period plays ten messages: enough periods to empty a full queue.
    for (int i = 0; i < MidiQueue::kSize / 10 + 1; ++i)
        period();
    EXPECT_EQ(instrument.popMidi(), 0);

    // Whatever was dropped while the queue was full, what arrived came whole and in order.
    int previous = -1;
    int arrived = 0;
    for (const FakeCall& call : fake.dispatchesOf(effProcessEvents))
    {
        ASSERT_EQ(call.numEvents, 1);
        const auto* bytes = reinterpret_cast<const unsigned char*>(call.events[0].midiData);
        ASSERT_EQ(bytes[0], 0x90);
        const int index = (bytes[2] - 1) * 128 + bytes[1];
        EXPECT_GT(index, previous);
        previous = index;
        ++arrived;
    }
    EXPECT_GT(arrived, 0);
}
