// One thread renders while another automates parameters and plays the on-screen keyboard: every
// note reaches the engine and nothing races (this binary also runs under ThreadSanitizer).

#include "InstrumentHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace
{
constexpr auto kRunTime = std::chrono::milliseconds(1500);
}

TEST(Concurrency, NotesAndParametersFromAnotherThreadReachTheEngineWithoutLoss)
{
    InstrumentHarness harness;
    Tessaphon& t = harness.instrument();
    std::atomic<bool> stop{false};
    uint64_t keyboardNotes = 0;

    std::thread ui([&] {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> value(0.0f, 1.0f);
        for (uint64_t i = 0; !stop.load(); ++i)
        {
            // Host automation of the host parameters, from a thread that does not render.
            t.setParameter(static_cast<VstInt32>(random() % 42), value(random));
            (void)t.getParameter(static_cast<VstInt32>(random() % 42));
            if (i % 8 == 0)
            {
                t.playNote(48 + static_cast<int>(random() % 36), (i % 16 == 0) ? 100 : 0, 0);
                ++keyboardNotes;
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        }
    });

    uint64_t midiNotes = 0;
    std::mt19937 random(11);
    const auto end = std::chrono::steady_clock::now() + kRunTime;
    while (std::chrono::steady_clock::now() < end)
    {
        MidiBlock midi;
        const int notes = static_cast<int>(random() % 4);
        for (int n = 0; n < notes; ++n)
            midi.noteOn(40 + static_cast<int>(random() % 40), 90, static_cast<int>(random() % 256));
        midiNotes += static_cast<uint64_t>(notes);
        harness.process(midi, 256);
    }
    stop = true;
    ui.join();
    for (int i = 0; i < 100; ++i)
        harness.process(256);

    EXPECT_GT(keyboardNotes, 100u);
    EXPECT_EQ(harness.engine().noteEventsPlayed(), keyboardNotes + midiNotes);
}

TEST(Concurrency, SampleRateChangesFromAnotherThreadAreAppliedBetweenRenders)
{
    InstrumentHarness harness;
    Tessaphon& t = harness.instrument();
    std::atomic<bool> stop{false};
    std::thread ui([&] {
        for (int i = 0; !stop.load(); ++i)
        {
            t.setSampleRate(i % 2 == 0 ? 48000.0f : 44100.0f);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        t.setSampleRate(96000.0f);
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < end)
        harness.process(128);
    stop = true;
    ui.join();
    harness.process(128);
    EXPECT_EQ(harness.engine().sampleRate(), 96000.0f);
}
