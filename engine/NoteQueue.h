#pragma once

#include "EngineMessage.h"

#include <algorithm>
#include <cstdint>

// The key events waiting for the next block: written by cmdNoteEvent, drained first thing in
// every block. An entry above 0 is a note-on, -1 is all notes off and -n a note-off of note n.
// Unlike a bare ring it refuses an event when full instead of overwriting the oldest one; its
// writer checks room() first, so nothing is lost.
class NoteQueue
{
public:
    static constexpr int kCapacity = 64;
    static constexpr int kLowestNote = 21;
    static constexpr int kHighestNote = 127;

    NoteQueue() { clear(); }

    void clear() noexcept
    {
        for (int i = 0; i < kCapacity; ++i)
        {
            notes[i] = -1;
            velocities[i] = 0;
        }
        readIndex = 0;
        writeIndex = 0;
    }

    // Free entries; one entry always stays empty so that full and empty differ.
    int room() const noexcept
    {
        return kCapacity - 1 - (writeIndex - readIndex + kCapacity) % kCapacity;
    }

    // Queues one key event, limiting its note and velocity; false when the queue is full.
    bool push(int32_t selector, int32_t note, int32_t velocity) noexcept
    {
        if (room() == 0)
            return false;
        if (selector == kNoteOnEvent)
        {
            notes[writeIndex] = std::clamp(note, kLowestNote, kHighestNote);
            velocities[writeIndex] = std::clamp(velocity, 0, 126);
        }
        else
        {
            notes[writeIndex] = note == -1 ? -1 : -std::clamp(note, kLowestNote, kHighestNote);
            velocities[writeIndex] = velocity;
        }
        writeIndex = (writeIndex + 1) % kCapacity;
        return true;
    }

    // Hands every waiting event, oldest first, to play(note value, velocity).
    template <typename Play> void drain(Play&& play)
    {
        while (readIndex != writeIndex)
        {
            const int32_t note = notes[readIndex];
            const int32_t velocity = velocities[readIndex];
            readIndex = (readIndex + 1) % kCapacity;
            play(note, velocity);
        }
    }

private:
    int32_t notes[kCapacity];
    int32_t velocities[kCapacity];
    int readIndex = 0;
    int writeIndex = 0;
};
