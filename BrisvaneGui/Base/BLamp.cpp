/*
 * Keeps short signals visible: setLit records the state and a deadline, idle completes a delayed
 * switch-off, and draw picks the strip frame for the state.
 */
#include "BLamp.h"

#include "CBitmap.h"
#include "Clock.h"
#include "SwitchStyle.h"

#include <algorithm>

BLamp::BLamp(SwitchStyle* style) : m_style(style)
{
    setBounds(0, 0, style->m_width, style->m_height);
}

void BLamp::setLit(int state)
{
    const int64_t now = currentTimeMs();
    if (state != 0)
    {
        // Done before the equality test below, so repeating the same state still extends the time
        // and cancels a waiting switch-off.
        m_off_pending = false;
        m_lit_until = now + 100;
    }
    if (state == m_state)
        return;
    if (state != 0)
    {
        m_state = state;
        invalidate();
    }
    else if (now > m_lit_until)
    {
        m_state = 0;
        m_off_pending = false;
        invalidate();
    }
    else
    {
        // Lit at 1000 ms and switched off at 1040, the lamp stays on until the first idle after
        // 1100.
        m_off_pending = true;
    }
}

void BLamp::idle()
{
    if (!m_off_pending || currentTimeMs() <= m_lit_until)
        return;
    m_state = 0;
    m_off_pending = false;
    invalidate();
}

void BLamp::draw(CDrawContext* context, int x, int y)
{
    const SwitchStyle& style = *m_style;
    if (style.m_strip == nullptr)
        return;
    int frame = style.m_reversed ? style.m_states - 1 - m_state : m_state;
    // The inner max keeps the upper bound at 0 or more, as std::clamp needs, even for a style with
    // no states.
    frame = std::clamp(frame, 0, std::max(0, style.m_states - 1));
    const CRect rect(x, y, x + style.m_width, y + style.m_height);
    const CPoint source(0, style.m_height * frame);
    if (style.m_transparent)
        style.m_strip->drawTransparent(context, rect, source);
    else
        style.m_strip->draw(context, rect, source);
}
