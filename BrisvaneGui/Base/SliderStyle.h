#pragma once

// How a slider looks: the track under the handle, the handle and its shadow, the travel and
// the number of positions. The bitmaps are the cache's, never freed by the style or the slider.

class CBitmap;

struct SliderStyle
{
    SliderStyle() = default;
    // The handle and the shadow are keyed on magenta.
    SliderStyle(CBitmap* background, CBitmap* handle, int width, int height, int handleWidth,
                int handleHeight, int reserved1 = 0, int reserved2 = 0, int travel = 0,
                int steps = 0, CBitmap* shadow = nullptr);

    CBitmap* m_background = nullptr; // null: the parent's background shows
    CBitmap* m_handle = nullptr;
    CBitmap* m_shadow = nullptr;
    // Positions; 0 is continuous. One position is not supported.
    int m_steps = 0;
    int m_width = 0;
    int m_height = 0;
    int m_handle_width = 0;
    int m_handle_height = 0;
    int m_reserved1 = 0;
    int m_reserved2 = 0;
    // Pixels: value 1 puts the handle at offset 0 from the top, value 0 at m_travel.
    int m_travel = 0;
    // Left to right, value 1 at the right end.
    bool m_horizontal = false;
    // x of the part of the background drawn.
    int m_background_offset_x = 0;
    // A click without a drag moves one position towards the click (stepped styles).
    bool m_click_step = false;
};
