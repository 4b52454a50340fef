#pragma once

// How a switch or a lamp looks and steps: one frame per state stacked vertically, and an extra
// frame after them for the disabled look when the strip has room for it. The bitmaps are the
// cache's, never freed by the style or the switch.

class CBitmap;

struct SwitchStyle
{
    SwitchStyle() = default;
    // The strip is keyed on magenta, and the shadow strip when given.
    SwitchStyle(CBitmap* strip, int width, int height, int states, bool transparent,
                CBitmap* shadowStrip = nullptr);

    CBitmap* m_strip = nullptr;
    CBitmap* m_shadow_strip = nullptr;
    int m_width = 0;
    int m_height = 0; // one frame
    int m_states = 1;
    bool m_transparent = false;
    // Frame k shows state m_states - 1 - k.
    bool m_reversed = false;
    // 0: a click advances to the next state, cyclically; 1: the height of the click picks it.
    int m_click_mode = 0;
    // Frame m_states is the disabled look.
    bool m_has_disabled_frame = false;
};
