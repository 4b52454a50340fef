/*
 * Plays back a queue of pointer states: query reports the current one without moving on, and only
 * wait advances, one state at a time.
 */
#include "ScriptedPointer.h"

#include <gtest/gtest.h>

ScriptedPointer::ScriptedPointer(std::vector<State> states, long pollLimit)
    : states(std::move(states)), pollLimit(pollLimit)
{
}

ScriptedPointer::State ScriptedPointer::current() const
{
    if (states.empty())
        return {0, 0, 0};
    if (position >= static_cast<long>(states.size()))
        return {0, states.back().x, states.back().y};
    return states[static_cast<size_t>(position)];
}

void ScriptedPointer::query(CPoint& where, long& buttons)
{
    State state = current();
    // The count covers the pointer's whole life, not one drag: with a limit of 10000, poll 10001
    // is the first to fail.
    if (++polls > pollLimit)
    {
        if (!failed)
            ADD_FAILURE() << "the pointer was polled more than " << pollLimit << " times";
        failed = true;
        state.buttons = 0;
    }
    where = CPoint(state.x, state.y);
    buttons = state.buttons;
}

void ScriptedPointer::wait()
{
    // The position stops at the queue's size, so a state added later becomes the current one at
    // once.
    if (position < static_cast<long>(states.size()))
        ++position;
}
