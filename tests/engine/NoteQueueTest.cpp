/*
 * Exercises the note ring from both ends: push limits and encodes an event and answers whether
 * there was room, and drain hands the stored pairs to a callback, oldest first. drainAll collects
 * those pairs, so the tests see exactly what a player would receive.
 */
#include "NoteQueue.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
std::vector<std::pair<int, int>> drainAll(NoteQueue& queue)
{
    std::vector<std::pair<int, int>> played;
    queue.drain([&](int note, int velocity) { played.emplace_back(note, velocity); });
    return played;
}
} // namespace

TEST(NoteQueue, LimitsNotesAndVelocitiesAsTheyAreQueued)
{
    struct Row
    {
        int selector, note, velocity;
        int storedNote, storedVelocity;
    };
    // The sign of the stored note tells the two events apart: positive is on, negative is off.
    // Notes are held to 21 to 127 and velocities to 0 to 126, so an off for note 5 is stored as
    // -21. A note-off for -1 is the exception and passes through unchanged.
    const Row rows[] = {
        {kNoteOnEvent, 60, 100, 60, 100},   {kNoteOnEvent, 12, 64, 21, 64},
        {kNoteOnEvent, 130, 127, 127, 126}, {kNoteOnEvent, 60, -3, 60, 0},
        {kNoteOffEvent, 60, 40, -60, 40},   {kNoteOffEvent, 5, 0, -21, 0},
        {kNoteOffEvent, 200, 0, -127, 0},   {kNoteOffEvent, -1, 0, -1, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "note " << row.note << " selector " << row.selector);
        NoteQueue queue;
        ASSERT_TRUE(queue.push(row.selector, row.note, row.velocity));
        const auto played = drainAll(queue);
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0].first, row.storedNote);
        EXPECT_EQ(played[0].second, row.storedVelocity);
    }
}

TEST(NoteQueue, RefusesWhenFullInsteadOfOverwritingAndDrainsOldestFirst)
{
    NoteQueue queue;
    EXPECT_EQ(queue.room(), NoteQueue::kCapacity - 1);
    int pushed = 0;
    // The notes cycle through 21 to 120, inside the limits, so none is altered on the way in and
    // the order can be checked afterwards.
    while (queue.push(kNoteOnEvent, 21 + pushed % 100, 1))
        ++pushed;
    // One place of the capacity stays unused, so the queue is full at kCapacity - 1 events.
    EXPECT_EQ(pushed, NoteQueue::kCapacity - 1);
    EXPECT_EQ(queue.room(), 0);

    const auto played = drainAll(queue);
    ASSERT_EQ(static_cast<int>(played.size()), pushed);
    for (int i = 0; i < pushed; ++i)
        EXPECT_EQ(played[i].first, 21 + i % 100);
    EXPECT_EQ(queue.room(), NoteQueue::kCapacity - 1);

    // The ring keeps working across its wrap.
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE(queue.push(kNoteOffEvent, 60, 0));
        EXPECT_EQ(drainAll(queue).size(), 40u);
    }
}
