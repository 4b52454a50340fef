// The editor opened, idled and closed on the user-interface thread while another thread sends
// it parameter changes and notes, as a host's automation and audio threads do. Built for
// ThreadSanitizer by make test-tsan and for AddressSanitizer by make test-asan: a call that
// reached the views while close deleted them shows there.

#include "HostedEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(EditorConcurrency, ChangesAndNotesFromAnotherThreadMeetOpeningsAndClosesSafely)
{
    HostedEditor hosted;
    ASSERT_TRUE(hosted.created());
    Tessaphon& instrument = hosted.instrument();
    AEffect* effect = hosted.host.effect();

    std::atomic<bool> done{false};
    std::atomic<long> sent{0};
    std::thread other(
        [&]
        {
            int step = 0;
            while (!done.load())
            {
                const float value = float(step % 100) / 100.0f;
                effect->setParameter(effect, 26, value);
                effect->setParameter(effect, 100026, 1.0f);
                instrument.playNote(60 + step % 12, step % 2 == 0 ? 100 : 0, -1);
                ++step;
                sent.fetch_add(1);
            }
        });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int cycles = 0;
    for (; cycles < 200 && std::chrono::steady_clock::now() < deadline; ++cycles)
    {
        ASSERT_TRUE(hosted.open());
        hosted.idle();
        hosted.editor().presetSelectionChanged();
        hosted.close();
    }
    done.store(true);
    other.join();
    EXPECT_EQ(cycles, 200);
    EXPECT_GT(sent.load(), 0);
}
