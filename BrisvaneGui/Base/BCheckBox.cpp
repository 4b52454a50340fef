/*
 * Flips a stored flag on each press and paints it as a crossed box.
 */
#include "BCheckBox.h"

#include "WidgetParts.h"

BCheckBox::BCheckBox(BCheckBoxListener* listener) : m_listener(listener) {}

void BCheckBox::draw(CDrawContext* context, int x, int y)
{
    const int w = m_width;
    const int h = m_height;
    drawOutlinedBox(context, x, y, w, h, kWhiteCColor);
    if (!m_checked)
        return;
    // A cross three lines thick.
    const int segments[6][4] = {
        {x + 2, y + 2, x + w - 2, y + h - 2}, {x + 3, y + 2, x + w - 2, y + h - 3},
        {x + 2, y + 3, x + w - 3, y + h - 2}, {x + w - 3, y + 2, x + 1, y + h - 2},
        {x + w - 4, y + 2, x + 1, y + h - 3}, {x + w - 3, y + 3, x + 2, y + h - 2},
    };
    // In a 12 x 12 box at (0, 0) the first line runs from (2, 2) to (10, 10).
    for (const auto& segment : segments)
    {
        context->moveTo(CPoint(segment[0], segment[1]));
        context->lineTo(CPoint(segment[2], segment[3]));
    }
}

bool BCheckBox::mouseDown(int, int, int)
{
    // Flipped before the call, so a listener that asks isChecked already gets the new value.
    m_checked = !m_checked;
    if (m_listener != nullptr)
        m_listener->checkBoxChanged(this, m_checked);
    invalidate();
    return true;
}

void BCheckBox::setChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    invalidate();
}
