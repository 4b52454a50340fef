/*
 * Flips its value on a press and draws the matching frame of the bitmap.
 */
#include "COnOffButton.h"

#include "CBitmap.h"

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, long tag,
                           CBitmap* background, long style)
    : CControl(size, listener, tag, background), style(style)
{
}

void COnOffButton::draw(CDrawContext* context)
{
    if (background != nullptr)
        background->draw(context, size, CPoint(0, value > 0.5f ? size.height() : 0));
}

void COnOffButton::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (buttons != -1 && !(buttons & 1))
        return;
    // The same 0.5 threshold as in draw, so a press flips what is shown; the value is new before
    // the listener is called.
    value = value > 0.5f ? 0.0f : 1.0f;
    setDirty(true);
    if (listener != nullptr)
        listener->valueChanged(context, this);
}
