#pragma once

// What the widgets share: where they open their pop-ups, how they take a shown pop-up down, their
// outlined boxes, their highlight outline and their hover delay.

#include "BPanel.h"
#include "Clock.h"

#include <atomic>
#include <cstdint>

// The top-left corner, in the component's parent's coordinates, of a window of width x height:
// right of the component unless its window x is above xLimit (then left of it), below it unless
// its window y is above yLimit (then above it).
inline CPoint placeBeside(BComponent& component, int width, int height, int xLimit, int yLimit)
{
    const int x = component.getAbsoluteX(true) > xLimit ? component.getX() - width
                                                        : component.getX() + component.getWidth();
    const int y = component.getAbsoluteY(true) > yLimit ? component.getY() - height
                                                        : component.getY() + component.getHeight();
    return CPoint(x, y);
}

// A window shown in a panel is taken down there before it goes: the panel that shows it is the
// one it was opened in, whoever holds the window now.
inline void closeIfShown(BWindow* window)
{
    BPanel* shownIn = window != nullptr ? dynamic_cast<BPanel*>(window->getParent()) : nullptr;
    if (shownIn != nullptr && shownIn->getPopup() == window)
        shownIn->closePopup(window);
}

// The box (x, y) to (x + width - 1, y + height - 1) filled and outlined in black; answers the box.
inline CRect drawOutlinedBox(CDrawContext* context, int x, int y, int width, int height,
                             const CColor& fill)
{
    const CRect box(x, y, x + width - 1, y + height - 1);
    context->setFillColor(fill);
    context->fillRect(box);
    context->setFrameColor(kBlackCColor);
    context->drawRect(box);
    return box;
}

// Stores int(state); a change invalidates the widget, or its parent panel when the highlight
// goes (a state below 0). Any thread.
inline void updateHighlight(BComponent& widget, std::atomic<int>& highlight, float state)
{
    const int next = static_cast<int>(state);
    if (highlight.exchange(next) == next)
        return;
    BComponent* parent = dynamic_cast<BComponent*>(widget.getParent());
    if (parent != nullptr && next < 0)
        parent->invalidate();
    else
        widget.invalidate();
}

// Highlights 0 to 3: a one-pixel outline of (x, y, x + width - 1, y + height - 1) in red,
// yellow, green or blue; any other state draws nothing.
inline void drawHighlight(CDrawContext* context, int highlight, int x, int y, int width, int height)
{
    static constexpr CColor kColours[] = {
        {255, 0, 0, 255}, {255, 255, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    if (highlight < 0 || highlight > 3)
        return;
    context->setFrameColor(kColours[highlight]);
    context->drawRect(CRect(x, y, x + width - 1, y + height - 1));
}

// A hover timer started at start (0: none) has run more than a second (low 32 bits compared).
inline bool hoverDue(int64_t start)
{
    return start != 0 && elapsedLowMs(static_cast<uint32_t>(currentTimeMs()),
                                      static_cast<uint32_t>(start)) > 1000;
}
