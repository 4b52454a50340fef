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

    // Appends event. A full queue drops a note-on, which leaves nothing sounding; a note-off or
    // an all-notes-off takes the place of the latest note-on (of its own key when one waits),
    // so no key is ever left without its release. False only when a release found no note-on
    // to give way: the caller must then release every key once the queue has played.
    bool push(const MidiNoteEvent& event) noexcept
    {
        if (count < kCapacity)
        {
            events[count++] = event;
            return true;
        }
        if (isNoteOn(event))
            return true;
        int giving = -1;
        for (int i = count - 1; i >= 0; --i)
        {
            if (!isNoteOn(events[i]))
                continue;
            if (giving < 0)
                giving = i;
            if (events[i].note == event.note)
            {
                giving = i;
                break;
            }
        }
        if (giving < 0)
            return false;
        for (int i = giving; i + 1 < count; ++i)
            events[i] = events[i + 1];
        events[count - 1] = event;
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
    static bool isNoteOn(const MidiNoteEvent& event) noexcept
    {
        return event.note >= 0 && event.velocity != 0;
    }

    std::array<MidiNoteEvent, kCapacity> events{};
    int count = 0;
};
