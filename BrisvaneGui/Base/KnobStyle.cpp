/*
 * Builds a knob style whose pivot is the middle of one frame, rounded down (a width of 65 gives
 * 32), and sets the magenta key on the bitmaps themselves.
 */
#include "KnobStyle.h"

#include "CBitmap.h"

KnobStyle::KnobStyle(CBitmap* strip, int frameWidth, int frameHeight, int frameCount,
                     bool transparent, CBitmap* shadowStrip)
    : m_strip(strip), m_shadow_strip(shadowStrip), m_frame_width(frameWidth),
      m_frame_height(frameHeight), m_frame_count(frameCount), m_transparent(transparent),
      m_centre_x(frameWidth / 2), m_centre_y(frameHeight / 2)
{
    if (transparent && strip != nullptr)
        strip->setTransparentColor(kMagentaCColor);
    if (shadowStrip != nullptr)
        shadowStrip->setTransparentColor(kMagentaCColor);
}
