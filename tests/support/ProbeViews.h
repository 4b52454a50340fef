#pragma once

// Views that record what reaches them, for tests of frames and containers.

#include "CControl.h"

#include <vector>

// Tracks a press as the toolkit frame does: with the left or right button, while the buttons
// read back equal those at the start, it polls the location and keeps the host alive
// (doIdleStuff); any other press ends at once.
class DragProbe : public CControl
{
public:
    explicit DragProbe(const CRect& size) : CControl(size) {}

    void mouse(CDrawContext* context, CPoint& where, long buttons) override
    {
        ++presses;
        pressButtons = buttons;
        pressAt = where;
        contexts.push_back(context);
        const long held = context->getMouseButtons();
        while ((held & 5) != 0 && context->getMouseButtons() == held)
        {
            CPoint at;
            context->getMouseLocation(at);
            if (locations.empty() || locations.back() != at)
                locations.push_back(at);
            doIdleStuff();
        }
        buttonsAtEnd = context->getMouseButtons();
    }
    bool onWheel(CDrawContext* context, const CPoint&, float distance) override
    {
        contexts.push_back(context);
        wheel += distance;
        return true;
    }

    int presses = 0;
    long pressButtons = 0;
    long buttonsAtEnd = 0;
    CPoint pressAt;
    std::vector<CPoint> locations; // polled during the last press, repeats left out
    std::vector<CDrawContext*> contexts;
    float wheel = 0;
};
