#pragma once

#include <array>
#include <cstdint>

// A note, all-notes-off (note -1) or note-off (velocity 0) waiting for its frame.
struct MidiNoteEvent
{
    int32_t note;
    int32_t velocity;
    int32_t channel;
    int32_t frame; // offset from the start of the host block
};

// The note events of the current host block, in arrival order. Events the block could not play
// (due at or past its end, or held back while the engine's queue was full) are carried over to
// the next block instead of being dropped.
class MidiEventQueue
{
public:
    static constexpr int kCapacity = 1024;

    bool push(const MidiNoteEvent& event) noexcept
    {
        if (count == kCapacity)
            return false;
        events[count++] = event;
        return true;
    }

    int size() const noexcept { return count; }
    const MidiNoteEvent& operator[](int i) const noexcept { return events[i]; }

    // Forgets the first `played` events; the rest become due at the start of the next block.
    void carryOver(int played) noexcept
    {
        int kept = 0;
        for (int i = played; i < count; ++i)
        {
            events[kept] = events[i];
            events[kept].frame = 0;
            ++kept;
        }
        count = kept;
    }

    void clear() noexcept { count = 0; }

private:
    std::array<MidiNoteEvent, kCapacity> events{};
    int count = 0;
};
