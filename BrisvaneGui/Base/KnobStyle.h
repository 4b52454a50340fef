#pragma once

// How a knob looks and turns: its filmstrip, the angles of its ends for circular dragging, and
// the double click, step-on-click and spring-back it offers. Held in the shared style tables;
// the bitmaps are the cache's, never freed by the style or the knob.

class CBitmap;

struct KnobStyle
{
    KnobStyle() = default;
    // The strip keyed on magenta when transparent; a shadow strip always.
    KnobStyle(CBitmap* strip, int frameWidth, int frameHeight, int frameCount, bool transparent,
              CBitmap* shadowStrip);

    CBitmap* m_strip = nullptr; // frames stacked vertically
    CBitmap* m_shadow_strip = nullptr;
    int m_frame_width = 0;
    int m_frame_height = 0;
    int m_frame_count = 1;
    bool m_transparent = false;
    // A selector: circular dragging has no jump guard.
    bool m_stepped = false;
    // Radians clockwise from straight down of the values 0 and 1.
    float m_start_angle = 0.5233333f;
    float m_end_angle = 5.7566667f;
    // The pivot of circular dragging in knob coordinates.
    int m_centre_x = 0;
    int m_centre_y = 0;
    bool m_circular_allowed = true;
    // Frame i shows what frame count - 1 - i would.
    bool m_reversed = false;
    // A click without a drag moves one frame up, wrapping to 0.
    bool m_step_on_click = false;
    float m_double_click_value = 0.5f;
    int m_double_click_time = 0; // milliseconds; 0: no double click
    // After release the value glides back to the middle.
    bool m_spring_back = false;
};
