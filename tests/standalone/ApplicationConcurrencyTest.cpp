// The program's engine while its three threads meet: the user-interface thread loads, grows
// the table and unloads while the audio thread plays every instrument and the MIDI thread
// hands messages to every instrument, without a lock and without the callbacks waiting.

#include "Application.h"
#include "FakeInstrument.h"
#include "FakeMidi.h"
#include "ProductRegistry.h"
#include "RegisteredProducts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

TEST(EngineConcurrency, LoadingGrowingAndUnloadingWhileTheAudioAndMidiThreadsRun)
{
    ProductRegistry registry;
    FakeInstrumentModule fake(FakeBuild::Both);
    registry.add(fake.productName(), FakeInstrumentModule::folder());
    scanRegisteredProducts();
    fake.state().setup.record = false;
    fake.state().setup.inputs = 0;
    fake.state().setup.outputs = 1;
    fake.state().setup.level = 0.0625f;
    const int createdBefore = fake.state().created;

    Application app;
    app.init(std::make_unique<FakeMidi>());
    std::atomic<bool> done{false};
    std::atomic<long> periods{0};
    std::atomic<bool> torn{false};
    std::atomic<long> messages{0};
    std::thread audio(
        [&]
        {
            std::vector<float> left(128), right(128);
            float* outputs[2] = {left.data(), right.data()};
            while (!done.load())
            {
                std::fill(left.begin(), left.end(), 0.0f);
                std::fill(right.begin(), right.end(), 0.0f);
                app.processAudio(nullptr, 0, outputs, 2, 128);
                // Whole instruments only: a multiple of one instrument's level.
                const float instruments = left[100] / 0.0625f;
                if (instruments != std::round(instruments) || left[100] != right[5])
                    torn.store(true);
                ++periods;
            }
        });
    std::thread midi(
        [&]
        {
            for (int i = 0; !done.load(); ++i)
            {
                app.dispatchMidi(i % 3, 0x90 | ((i % 128) << 8) | (100 << 16));
                ++messages;
                if (i % 16 == 0)
                    std::this_thread::yield();
            }
        });

    // Each round overlaps the callbacks running: it waits (a bounded time) for a period and a
    // message it has not seen yet.
    auto overlap = [&]
    {
        const long period = periods.load();
        const long message = messages.load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while ((periods.load() == period || messages.load() == message) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    };
    int loads = 0;
    for (int round = 0; round < 100; ++round)
    {
        overlap();
        // Grows the table past 4 and 8 entries, then empties it from both ends.
        std::vector<int> slots;
        for (int i = 0; i < 3 + round % 8; ++i)
        {
            slots.push_back(app.loadInstrument(fake.productName()));
            EXPECT_GE(slots.back(), 0);
            ++loads;
        }
        app.panic();
        for (size_t i = 0; i < slots.size(); i += 2)
            app.unloadInstrument(slots[i]);
        app.idle();
        overlap();
        for (size_t i = 1; i < slots.size(); i += 2)
            app.unloadInstrument(slots[i]);
    }
    done.store(true);
    audio.join();
    midi.join();

    EXPECT_FALSE(torn.load());
    EXPECT_GT(periods.load(), 0);
    EXPECT_EQ(app.highestSlot(), 0);
    EXPECT_EQ(fake.state().created - createdBefore, loads);
    // Every instance was closed: the latest one too.
    EXPECT_EQ(fake.state().effect, nullptr);
}
