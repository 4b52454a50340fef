/*
 * Fills a switch style and reads from the strip's height whether a disabled frame exists.
 */
#include "SwitchStyle.h"

#include "CBitmap.h"

SwitchStyle::SwitchStyle(CBitmap* strip, int width, int height, int states, bool transparent,
                         CBitmap* shadowStrip)
    : m_strip(strip), m_shadow_strip(shadowStrip), m_width(width), m_height(height),
      m_states(states), m_transparent(transparent)
{
    if (strip != nullptr)
    {
        strip->setTransparentColor(kMagentaCColor);
        // With 3 states of 20 pixels, a strip 80 high sets this and one 60 high does not.
        m_has_disabled_frame = strip->getHeight() > static_cast<long>(states) * height;
    }
    if (shadowStrip != nullptr)
        shadowStrip->setTransparentColor(kMagentaCColor);
}
