#pragma once

// How a button looks: its frames stacked vertically, an optional shadow strip and a bitmap for
// the disabled look. A style without a bitmap makes an invisible button. The bitmaps are the
// cache's, never freed by the style or the button.

class CBitmap;

struct ButtonStyle
{
    ButtonStyle() = default;
    // A negative width takes the bitmap's width, a negative height half the bitmap's height (two
    // frames). The bitmap and the shadow are keyed on magenta.
    ButtonStyle(CBitmap* bitmap, int width, int height, CBitmap* shadow, CBitmap* disabledBitmap);

    CBitmap* m_bitmap = nullptr;
    CBitmap* m_shadow = nullptr;
    CBitmap* m_disabled_bitmap = nullptr;
    int m_width = 0;
    int m_height = 0; // one frame
};
