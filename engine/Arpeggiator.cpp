/*
 * Keeps the held keys in two parallel lists, one sorted by pitch and one in striking order, and
 * picks the entry that sounds next. The sign carries a key's state: positive while held, negative
 * once released and waiting for removal; -1 fills the empty slots. addNote and releaseNote edit
 * the lists, while clock drops the marked entries, releases the note at the position and calls
 * advance. latchedMode changes only in advance, so that release still reads the list the note was
 * played from.
 */
#include "Arpeggiator.h"

#include "Chaos.h"

#include <algorithm>

namespace
{
constexpr int kHighestNote = 127;
constexpr int kLowestNote = 21;

void emptyList(int32_t* notes, int32_t* velocities)
{
    std::fill(notes, notes + Arpeggiator::kListLength, -1);
    std::fill(velocities, velocities + Arpeggiator::kListLength, 0);
}
} // namespace

void Arpeggiator::clear() noexcept
{
    noteCount = 0;
    emptyList(sorted, sortedVelocity);
    emptyList(inOrder, inOrderVelocity);
}

void Arpeggiator::allNotesOff() noexcept
{
    clear();
    // With the accumulator at a full period, the first clock call that finds a note steps at once:
    // 500 + 1.5 ms exceeds 500.
    accumulatorMs = settings.periodMs;
    restart = true;
}

void Arpeggiator::addNote(int note, int velocity) noexcept
{
    bool known = false;
    for (int i = 0; i < noteCount; ++i)
    {
        if (sorted[i] == note || sorted[i] == -note)
        {
            sorted[i] = note;
            // A key struck again before its removal keeps its old velocity; the new one is not
            // used.
            sortedVelocity[i] = std::abs(sortedVelocity[i]);
            known = true;
        }
        if (inOrder[i] == note || inOrder[i] == -note)
        {
            inOrder[i] = note;
            inOrderVelocity[i] = std::abs(inOrderVelocity[i]);
        }
    }
    if (known || noteCount >= kMaxNotes)
        return;

    int index = 0;
    while (index < noteCount && std::abs(sorted[index]) <= note)
        ++index;
    for (int i = noteCount; i > index; --i)
    {
        sorted[i] = sorted[i - 1];
        sortedVelocity[i] = sortedVelocity[i - 1];
    }
    sorted[index] = note;
    sortedVelocity[index] = velocity;
    // In the sorted orders the position follows its entry: at 1 on 64 in {60, 64}, a new 62 lands
    // at index 1 and the position moves to 2.
    if (latchedMode != kArpAsPlayed && at >= index && noteCount > 0)
        ++at;
    inOrder[noteCount] = note;
    inOrderVelocity[noteCount] = velocity;
    ++noteCount;
}

void Arpeggiator::releaseNote(int note) noexcept
{
    if (settings.hold == 1 || settings.hold == 2 || noteCount == 0)
        return;
    // The clamp keeps a mark at -21 or lower, apart from the -1 of an empty slot.
    note = std::clamp(note, kLowestNote, kHighestNote);
    for (int i = 0; i < noteCount; ++i)
    {
        if (sorted[i] == note)
        {
            sorted[i] = -note;
            sortedVelocity[i] = -sortedVelocity[i];
        }
        if (inOrder[i] == note)
        {
            inOrder[i] = -note;
            inOrderVelocity[i] = -inOrderVelocity[i];
        }
    }
}

int Arpeggiator::transposed(int note) const noexcept
{
    note += 12 * currentOctave;
    while (note > kHighestNote)
        note -= 12;
    return note;
}

const int32_t* Arpeggiator::currentList() const noexcept
{
    return latchedMode == kArpAsPlayed ? inOrder : sorted;
}

const int32_t* Arpeggiator::currentVelocities() const noexcept
{
    return latchedMode == kArpAsPlayed ? inOrderVelocity : sortedVelocity;
}

int Arpeggiator::removeReleased(int32_t* notes, int32_t* velocities, int count,
                                bool positionFollows) noexcept
{
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        if (notes[i] < -1)
        {
            // Removing -64 from {60, -64, 67} with the position at 2 moves it to 1, still on 67.
            if (positionFollows && at >= kept && at > 0)
                --at;
            continue;
        }
        notes[kept] = notes[i];
        velocities[kept] = velocities[i];
        ++kept;
    }
    for (int i = kept; i < count; ++i)
    {
        notes[i] = -1;
        velocities[i] = 0;
    }
    return kept;
}

void Arpeggiator::endPass() noexcept
{
    at = 0;
    if (++repeat < settings.repeats)
        return;
    repeat = 0;
    ++currentOctave;
}

void Arpeggiator::advance() noexcept
{
    const bool restarting = restart;
    latchedMode = settings.mode;
    if (restarting)
    {
        at = 0;
        repeat = 0;
        currentOctave = 0;
        direction = 0;
    }
    const int count = noteCount;
    switch (latchedMode)
    {
    case kArpUp:
    case kArpAsPlayed:
        if (!restarting && ++at >= count)
            endPass();
        break;
    case kArpDown:
        // From the restart's 0 this drops to -1 and wraps to the highest note, in the top octave.
        if (--at < 0)
        {
            at = count - 1;
            if (restarting)
            {
                currentOctave = settings.octaves - 1;
            }
            else if (++repeat >= settings.repeats)
            {
                repeat = 0;
                if (--currentOctave < 0)
                    currentOctave = settings.octaves - 1;
            }
        }
        restart = false;
        return;
    case kArpUpDown:
        if (restarting)
            break;
        if (direction == 1)
        {
            if (--at <= 0)
            {
                direction = 0;
                endPass();
            }
        }
        else if (++at >= count)
        {
            // Turning at count - 2 avoids playing the top twice: three notes run 0 1 2 1, and the
            // next 0 already belongs to the new pass.
            direction = 1;
            at = count - 2;
            if (at <= 0)
            {
                direction = 0;
                endPass();
            }
        }
        break;
    case kArpRandom:
        chaos = logisticStep(chaos, 0.9999999);
        // Rounds to an index: chaos 0.36 with four notes gives 1.58, so entry 1. Having no passes,
        // this order counts single steps as repeats.
        at = static_cast<int>((count - 1) * chaos + 0.5);
        if (++repeat >= settings.repeats)
        {
            repeat = 0;
            ++currentOctave;
        }
        break;
    default:
        return; // an unknown order changes nothing and keeps the restart pending
    }
    if (currentOctave >= settings.octaves)
        currentOctave = 0;
    restart = false;
}
