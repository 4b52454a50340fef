#pragma once

#include <cstdint>

// The arpeggiator's settings, as cmdArpeggiator leaves them: while it is on, held keys are
// played one at a time in one of five orders over a range of octaves.
struct ArpeggiatorSettings
{
    int32_t on = 0;
    int32_t hold = 0; // 0 off, 1 hold, 2 hold until a new chord
    float periodMs = 500.0f;
    int32_t octaves = 0; // octave range
    int32_t repeats = 0; // passes per octave
    int32_t mode = 0;    // 0 up, 1 down, 2 up and down, 3 random, 4 as played
};

// Orders of the arpeggiator.
enum ArpeggiatorMode : int32_t
{
    kArpUp = 0,
    kArpDown = 1,
    kArpUpDown = 2,
    kArpRandom = 3,
    kArpAsPlayed = 4,
};

// The pattern and clock of the arpeggiator. The engine hands it the keys while it is on; each
// step releases the note that sounded and plays the next one through the engine's voice
// allocation, which the clock reaches through two callables: release(note) and
// play(note, velocity). All of it runs on the audio thread.
class Arpeggiator
{
public:
    static constexpr int kListLength = 128;
    static constexpr int kMaxNotes = 127;

    // Empties the pattern (the switch, and all notes off).
    void clear() noexcept;
    // All notes off while on: the pattern is emptied and the next note starts it afresh.
    void allNotesOff() noexcept;

    // A key struck: back into the pattern if it waits there for its removal, else inserted.
    void addNote(int note, int velocity) noexcept;
    // A key released: marked for removal at the next step, unless a hold keeps it.
    void releaseNote(int note) noexcept;

    // Once a block: at most one step when the period has passed.
    template <typename Release, typename Play>
    void clock(float blockMs, Release&& release, Play&& play) noexcept;

    int count() const noexcept { return noteCount; }
    int position() const noexcept { return at; }
    int octave() const noexcept { return currentOctave; }
    // How many steps have played a note, and the last note played.
    int stepsPlayed() const noexcept { return played; }
    int lastNote() const noexcept { return lastPlayed; }

    ArpeggiatorSettings settings{};
    bool restart = true;
    double chaos = 0.1; // the random order's logistic map

private:
    // The note of an entry at the current octave; above the keyboard it folds down by octaves.
    int transposed(int note) const noexcept;
    const int32_t* currentList() const noexcept;
    const int32_t* currentVelocities() const noexcept;
    // Drops the released entries of one list; answers how many are left.
    int removeReleased(int32_t* notes, int32_t* velocities, int count,
                       bool positionFollows) noexcept;
    void advance() noexcept;
    void endPass() noexcept;

    int32_t sorted[kListLength] = {};
    int32_t sortedVelocity[kListLength] = {};
    int32_t inOrder[kListLength] = {};
    int32_t inOrderVelocity[kListLength] = {};
    int noteCount = 0;
    float accumulatorMs = 500.0f;
    int at = 0;
    int currentOctave = 0;
    int repeat = 0;
    int direction = 0; // 0 up, 1 down
    int32_t latchedMode = kArpUp;
    int played = 0;
    int lastPlayed = -1;
};

template <typename Release, typename Play>
void Arpeggiator::clock(float blockMs, Release&& release, Play&& play) noexcept
{
    if (noteCount == 0)
    {
        accumulatorMs = settings.periodMs;
        restart = true;
        return;
    }
    accumulatorMs += blockMs;
    if (!(accumulatorMs > settings.periodMs))
        return;
    accumulatorMs -= settings.periodMs;
    // A period shorter than a block steps once a block; the excess is not kept, so it never
    // plays out later as a burst of steps.
    if (accumulatorMs > settings.periodMs)
        accumulatorMs = settings.periodMs;

    for (int i = 0; i < noteCount; ++i)
        if (sorted[i] < -1)
            release(transposed(-sorted[i]));
    removeReleased(inOrder, inOrderVelocity, noteCount, latchedMode == kArpAsPlayed);
    noteCount = removeReleased(sorted, sortedVelocity, noteCount, latchedMode != kArpAsPlayed);

    if (noteCount == 0)
    {
        restart = true;
        return;
    }
    // Only sounding or empty entries are left: the one at the position is let go.
    const int sounding = currentList()[at];
    if (sounding > 0)
        release(transposed(sounding));
    advance();

    const int note = currentList()[at];
    if (note > 0 && currentVelocities()[at] > 0)
    {
        ++played;
        lastPlayed = transposed(note);
        play(lastPlayed, currentVelocities()[at]);
    }
}
