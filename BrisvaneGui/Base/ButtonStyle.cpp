/*
 * Completes a button's frame size from its bitmap and sets the colour key on the bitmap and the
 * shadow, but not on the disabled bitmap.
 */
#include "ButtonStyle.h"

#include "CBitmap.h"

ButtonStyle::ButtonStyle(CBitmap* bitmap, int width, int height, CBitmap* shadow,
                         CBitmap* disabledBitmap)
    : m_bitmap(bitmap), m_shadow(shadow), m_disabled_bitmap(disabledBitmap), m_width(width),
      m_height(height)
{
    if (bitmap != nullptr)
    {
        bitmap->setTransparentColor(kMagentaCColor);
        // With -1 for both sizes, an 80 by 50 bitmap gives frames of 80 by 25.
        if (width < 0)
            m_width = static_cast<int>(bitmap->getWidth());
        if (height < 0)
            m_height = static_cast<int>(bitmap->getHeight() / 2);
    }
    // Without a bitmap there is nothing to take a size from.
    m_width = m_width < 0 ? 0 : m_width;
    m_height = m_height < 0 ? 0 : m_height;
    if (shadow != nullptr)
        shadow->setTransparentColor(kMagentaCColor);
}
