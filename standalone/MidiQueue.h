#pragma once

// The MIDI messages waiting for one instrument: a ring of 256 packed messages with one writer
// (the MIDI thread) and one reader (the audio thread), without a lock. The writer moves only the
// write index and the reader only the read index; one place always stays free, so that a full
// ring differs from an empty one and at most 255 messages wait. A push into a full ring drops
// the new message.

#include <array>
#include <atomic>

class MidiQueue
{
public:
    static constexpr int kSize = 256;

    // MIDI thread. False when the ring was full and the message was dropped.
    bool push(int message) noexcept
    {
        const int write = writeIndex.load(std::memory_order_relaxed);
        const int next = (write + 1) % kSize;
        if (next == readIndex.load(std::memory_order_acquire))
            return false;
        messages[write] = message;
        writeIndex.store(next, std::memory_order_release);
        return true;
    }

    // Audio thread. The oldest message, or 0 when none waits.
    int pop() noexcept
    {
        const int read = readIndex.load(std::memory_order_relaxed);
        if (read == writeIndex.load(std::memory_order_acquire))
            return 0;
        const int message = messages[read];
        readIndex.store((read + 1) % kSize, std::memory_order_release);
        return message;
    }

    // Audio thread (the reader): forgets every waiting message.
    void clear() noexcept
    {
        readIndex.store(writeIndex.load(std::memory_order_acquire), std::memory_order_release);
    }

private:
    std::array<int, kSize> messages{};
    std::atomic<int> readIndex{0};
    std::atomic<int> writeIndex{0};
};
