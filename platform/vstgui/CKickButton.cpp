/*
 * Draws one of two stacked frames by the value and runs a whole press inside a single mouse call,
 * which returns once the button is let go.
 */
#include "CKickButton.h"

#include "CBitmap.h"

CKickButton::CKickButton(const CRect& size, CControlListener* listener, long tag,
                         CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), heightOfOneImage(heightOfOneImage), offset(offset)
{
}

void CKickButton::draw(CDrawContext* context)
{
    if (background != nullptr)
        background->draw(context, size,
                         CPoint(offset.x, offset.y + (value > 0.5f ? heightOfOneImage : 0)));
}

void CKickButton::mouse(CDrawContext* context, CPoint&, long buttons)
{
    if (buttons != -1 && !(buttons & 1))
        return;
    value = 1.0f;
    if (listener != nullptr)
        listener->valueChanged(context, this);
    // Painted at once, since the loop below repaints only when the pointer crosses the button's
    // edge; the listener is not told of those crossings. With a null context the loop is skipped
    // and the release follows directly.
    redraw();
    // Held: pressed while the pointer stays on the button.
    while (context != nullptr && (context->getMouseButtons() & 1) != 0)
    {
        CPoint at;
        context->getMouseLocation(at);
        const float shown = size.pointInside(at) ? 1.0f : 0.0f;
        if (shown != value)
        {
            value = shown;
            redraw();
        }
        doIdleStuff();
    }
    value = 0.0f;
    if (listener != nullptr)
        listener->valueChanged(context, this);
    setDirty(true);
}
