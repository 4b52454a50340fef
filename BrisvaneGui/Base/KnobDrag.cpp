/*
 * Turns pointer positions into knob values from 0 to 1. begin stores the mode, start value, start
 * y and range of one drag, and dragTo reads them back on each move to choose between linearValue
 * and valueFromAngle. The linear path depends only on the press and the present y, while the
 * angular path also needs the knob's present value.
 */
#include "KnobDrag.h"

#include "BComponent.h"
#include "KnobStyle.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kFullTurn = 6.2831855f;
} // namespace

KnobDrag::KnobDrag(const KnobStyle& style)
    : m_start_angle(style.m_start_angle), m_end_angle(style.m_end_angle),
      m_centre_x(style.m_centre_x), m_centre_y(style.m_centre_y),
      m_circular_allowed(style.m_circular_allowed), m_stepped(style.m_stepped)
{
}

int KnobDrag::modeFor(int knobMode, int buttons) const
{
    if (!m_circular_allowed)
        return kLinear;
    const bool alt = (buttons & kBAlt) != 0;
    if (knobMode == kLinear)
        return alt ? kCircular : kLinear;
    return alt ? kLinear : kCircular;
}

float KnobDrag::valueFromAngle(int x, int y, float current) const
{
    const int dx = x - m_centre_x;
    const int dy = y - m_centre_y;
    // At the pivot r would be 0 and the division below would give no usable angle.
    if (dx == 0 && dy == 0)
        return current;
    const float r = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    const float a = std::acos(static_cast<float>(dy) / r);
    // acos covers only half a turn, so the right half is mirrored: with the default angles a
    // pointer straight left gives 1.571 and value 0.2, straight right 4.712 and 0.8.
    float t = dx > 0 ? kFullTurn - a : a;
    t = std::clamp(t, m_start_angle, m_end_angle);
    const float v = (t - m_start_angle) / (m_end_angle - m_start_angle);
    if (!m_stepped && ((current > 0.9f && v < 0.3f) || (current < 0.1f && v > 0.7f)))
        return current;
    return v;
}

float KnobDrag::linearValue(float startValue, int startY, int y, double range)
{
    const double v = startValue - (y - startY) / range;
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

void KnobDrag::begin(int mode, float startValue, int startY, double range)
{
    m_drag_mode = mode;
    m_start_value = startValue;
    m_start_y = startY;
    m_drag_range = range;
}

float KnobDrag::dragTo(int x, int y, float current) const
{
    if (m_drag_mode == kLinear)
        return linearValue(m_start_value, m_start_y, y, m_drag_range);
    return valueFromAngle(x, y, current);
}
