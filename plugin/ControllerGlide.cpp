/*
 * Keeps the list of gliding controllers that step() works through. A new entry starts with current
 * equal to target, so the next step sends its value at once and frees it, unless another move
 * changes the target first.
 */
#include "ControllerGlide.h"

#include <cmath>

ControllerGlide::ControllerGlide()
    : fast(1.0f - std::exp(-1.0f / 44.1f)), slow(1.0f - std::exp(-1.0f / 352.8f))
{
    clear();
}

void ControllerGlide::clear() noexcept
{
    for (Entry& e : entries)
        e = Entry{0.0f, 0.0f, -1};
    count = 0;
}

void ControllerGlide::setTarget(int controller, float value) noexcept
{
    bool found = false;
    for (int i = 0; i < count; ++i)
    {
        if (entries[i].controller == controller)
        {
            entries[i].target = value;
            found = true;
        }
    }
    if (found)
        return;
    // A freed slot can lie ahead of the controller's own entry, so it is taken only after the
    // whole list was searched; otherwise one controller could hold two entries.
    for (int i = 0; i < count; ++i)
    {
        if (entries[i].controller < 0)
        {
            entries[i] = Entry{value, value, controller};
            return;
        }
    }
    // Controller numbers are 0-127 and each holds at most one entry, so there is always room.
    if (count < kEntries)
        entries[count++] = Entry{value, value, controller};
}

bool ControllerGlide::active(int controller) const noexcept
{
    for (int i = 0; i < count; ++i)
        if (entries[i].controller == controller)
            return true;
    return false;
}
