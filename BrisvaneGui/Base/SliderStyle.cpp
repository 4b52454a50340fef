/*
 * Copies the sizes, travel and step count into the style and sets the magenta key on the handle
 * and shadow bitmaps when they are given; the background gets no key here.
 */
#include "SliderStyle.h"

#include "CBitmap.h"

SliderStyle::SliderStyle(CBitmap* background, CBitmap* handle, int width, int height,
                         int handleWidth, int handleHeight, int reserved1, int reserved2,
                         int travel, int steps, CBitmap* shadow)
    : m_background(background), m_handle(handle), m_shadow(shadow), m_steps(steps), m_width(width),
      m_height(height), m_handle_width(handleWidth), m_handle_height(handleHeight),
      m_reserved1(reserved1), m_reserved2(reserved2), m_travel(travel)
{
    if (handle != nullptr)
        handle->setTransparentColor(kMagentaCColor);
    if (shadow != nullptr)
        shadow->setTransparentColor(kMagentaCColor);
}
