#pragma once

// An indicator showing one frame of a switch strip per state, lit for at least 100 ms: switching
// it off sooner only marks the switch-off, which an idle carries out once the time is up.

#include "BComponent.h"

#include <cstdint>

struct SwitchStyle;

class BLamp : public BComponent
{
public:
    // Takes the style's size; the style is borrowed.
    explicit BLamp(SwitchStyle* style);

    // Only the frame: no background.
    void draw(CDrawContext* context, int x, int y) override;
    void idle() override;

    // A non-zero state lights the lamp for 100 ms from now at least.
    void setLit(int state);
    int getState() const { return m_state; }

private:
    SwitchStyle* m_style;
    int m_state = 0;
    int64_t m_lit_until = 0;
    bool m_off_pending = false;
};
