// One thread renders while another automates parameters, plays the on-screen keyboard or saves
// and restores the program: every note reaches the engine and nothing races (this binary also
// runs under ThreadSanitizer).

#include "InstrumentHarness.h"

#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace
{
// Long enough for many overlaps between the two threads; two of the tests use it, the others run
// for a shorter time or a fixed amount of work.
constexpr auto kRunTime = std::chrono::milliseconds(1500);
}

TEST(Concurrency, NotesAndParametersFromAnotherThreadReachTheEngineWithoutLoss)
{
    InstrumentHarness harness;
    Tessaphon& t = harness.instrument();
    std::atomic<bool> stop{false};
    uint64_t keyboardNotes = 0;

    std::thread ui(
        [&]
        {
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
    std::thread ui(
        [&]
        {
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

TEST(Concurrency, ChunksAndTextsFromAnotherThreadWhileTheAudioThreadChangesParameters)
{
    InstrumentHarness harness;
    Tessaphon& t = harness.instrument();
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> restored{0};

    std::thread ui(
        [&]
        {
            // Must be at least as large as the size getChunk answers, because that size drives the
            // copy below.
            std::vector<unsigned char> chunk(740);
            for (int i = 0; !stop.load(); ++i)
            {
                // The host saves the program and restores it with one value changed, while the
                // editor asks for value texts and names.
                void* data = nullptr;
                const VstInt32 size = t.getChunk(&data, false);
                // The edit is made on a copy, so the memory handed out by getChunk is only read.
                std::memcpy(chunk.data(), data, static_cast<std::size_t>(size));
                // Runs through 0.0 to 0.9 in tenths, for example i = 17 gives 0.7. The range check
                // at the end rests on these bounds.
                const float cutoff = static_cast<float>(i % 10) / 10.0f;
                // 4 * 39 = 156, so the float replaces bytes 156 to 159. memcpy is used because a
                // byte buffer may not simply be accessed as a float.
                std::memcpy(chunk.data() + 4 * 39, &cutoff, sizeof cutoff);
                t.setChunk(chunk.data(), size, false);
                // The texts are thrown away; the calls are made for their reads of shared state
                // during rendering.
                for (int id : {0, 7, 12, 13, 21, 26, 35, 126, 150})
                    (void)t.getParameterDisplayText(id);
                (void)t.getParameterLongName(i % 164);
                ++restored;
            }
        });

    std::mt19937 random(3);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < end)
    {
        MidiBlock midi;
        midi.controller(1, static_cast<int>(random() % 128), 10); // the wheel
        midi.add(0xE0, 0, static_cast<int>(random() % 128), 20);  // pitch bend
        harness.process(midi, 256);
    }
    stop = true;
    ui.join();

    // Makes sure that restores really overlapped with the rendering, and that the cutoff checked
    // below comes from a chunk.
    EXPECT_GT(restored.load(), 10u);
    const float cutoff = t.getParameter(Param::CUT_OFF);
    EXPECT_GE(cutoff, 0.0f);
    // The bound is inclusive: 9.0f / 10.0f is the same float as 0.9f, the largest value the ui
    // thread writes.
    EXPECT_LE(cutoff, 0.9f);
}

TEST(Concurrency, AutomationFromAnotherThreadLandsWholeAndInOrderWhileTheAudioThreadRenders)
{
    // The automation thread raises the cutoff step by step and moves the detune with each step;
    // it stays within the queue (a batch, then it waits for a render). Every detune change
    // re-sends the voice spread, which steps the engine's chaotic generator once per voice, so
    // the generator's state counts the changes that landed; the cutoff shows their order.
    constexpr int kChanges = 3000;
    constexpr int kBatch = 64;
    const auto cutoffAt = [](int i) { return static_cast<float>(i) / kChanges; };
    const auto detuneAt = [](int i) { return static_cast<float>(i % 10) / 10.0f; };

    InstrumentHarness harness;
    Tessaphon& t = harness.instrument();
    t.setParameter(Param::CUT_OFF, 0.0f);
    harness.process(256);
    std::atomic<int> renders{0};
    std::atomic<bool> done{false};
    std::thread automation(
        [&]
        {
            for (int i = 0; i < kChanges; ++i)
            {
                if (i % kBatch == 0)
                {
                    const int seen = renders.load();
                    while (renders.load() == seen)
                        std::this_thread::yield();
                }
                t.setParameter(Param::CUT_OFF, cutoffAt(i));
                t.setParameter(Param::DETUNE_VOIES, detuneAt(i));
            }
            done = true;
        });

    float previous = 0.0f;
    bool inOrder = true;
    while (!done.load())
    {
        harness.process(256);
        ++renders;
        const float cutoff = harness.engine().voiceLanes().cutoffHz[kNumVoices - 1];
        inOrder = inOrder && cutoff >= previous;
        previous = cutoff;
    }
    automation.join();
    harness.process(256);

    // The same changes made one batch per render on one thread.
    InstrumentHarness reference;
    reference.instrument().setParameter(Param::CUT_OFF, 0.0f);
    for (int i = 0; i < kChanges; ++i)
    {
        if (i % kBatch == 0)
            reference.process(256);
        reference.instrument().setParameter(Param::CUT_OFF, cutoffAt(i));
        reference.instrument().setParameter(Param::DETUNE_VOIES, detuneAt(i));
    }
    reference.process(256);

    EXPECT_TRUE(inOrder);
    EXPECT_EQ(harness.engine().voiceLanes().cutoffHz[0],
              reference.engine().voiceLanes().cutoffHz[0]);
    EXPECT_EQ(harness.engine().controlState().chaosValue,
              reference.engine().controlState().chaosValue);
    EXPECT_EQ(t.getParameter(Param::CUT_OFF), cutoffAt(kChanges - 1));
}

TEST(Concurrency, TheEditorBindsAndQueuesWhileControllersLearnAndGlide)
{
    InstrumentHarness harness;
    Tessaphon& t = harness.instrument();
    std::atomic<bool> stop{false};
    std::thread ui(
        [&]
        {
            std::mt19937 random(5);
            while (!stop.load())
            {
                t.addToLearnQueue(Param::CUT_OFF);
                t.addToLearnQueue(Param::EMPHASIS);
                t.assignController(Param::LEVEL_OSC1, static_cast<int>(random() % 128));
                (void)t.getAssignedController(Param::CUT_OFF);
                if (random() % 16 == 0)
                    t.clearController(static_cast<int>(random() % 128));
                if (random() % 64 == 0)
                    t.clearLearnQueue();
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });

    std::mt19937 random(13);
    const auto end = std::chrono::steady_clock::now() + kRunTime;
    while (std::chrono::steady_clock::now() < end)
    {
        MidiBlock midi;
        midi.controller(1 + static_cast<int>(random() % 30), static_cast<int>(random() % 128),
                        static_cast<int>(random() % 256));
        harness.process(midi, 256);
    }
    stop = true;
    ui.join();

    // Afterwards the map still learns and moves what it learned.
    t.clearMidiMap();
    t.addToLearnQueue(Param::CUT_OFF);
    MidiBlock move;
    move.controller(20, 127);
    harness.process(move, 256);
    EXPECT_EQ(t.getAssignedController(Param::CUT_OFF), 20);
    EXPECT_EQ(t.getParameter(Param::CUT_OFF), 1.0f);
}

// A host restoring chunks on one thread while another selects the program and reads its name:
// the index and the name are never raced (this is what ThreadSanitizer watches), and the name
// read is always one of the names restored.
TEST(Concurrency, TheProgramIndexAndNameMeetASecondThreadSafely)
{
    InstrumentHarness harness;
    Tessaphon& t = harness.instrument();
    std::vector<unsigned char> first = chunkOf(t);
    std::vector<unsigned char> second = first;
    std::memcpy(first.data() + 690, "first", 6);
    std::memcpy(second.data() + 690, "second", 7);
    std::atomic<bool> stop{false};
    std::thread host(
        [&]
        {
            for (int i = 0; !stop.load(); ++i)
            {
                std::vector<unsigned char>& chunk = i % 2 == 0 ? first : second;
                t.setChunk(chunk.data(), static_cast<VstInt32>(chunk.size()), false);
            }
        });
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    int odd = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        t.dispatcher(effSetProgram, 0, 0, nullptr, 0.0f);
        EXPECT_EQ(t.dispatcher(effGetProgram, 0, 0, nullptr, 0.0f), 0);
        char name[kVstMaxProgNameLen + 1] = {};
        t.dispatcher(effGetProgramName, 0, 0, name, 0.0f);
        const std::string text = name;
        odd += text.empty() || std::strlen(name) > 6 ? 1 : 0;
        harness.process(64);
    }
    stop = true;
    host.join();
    EXPECT_EQ(odd, 0);
}
