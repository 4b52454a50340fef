/*
 * Ties a control's dirty state to its value: setDirty(false) records the value as drawn, and any
 * later difference makes isDirty() true, so changing the value is enough to have the control drawn
 * again.
 */
#include "CControl.h"

#include "CBitmap.h"
#include "CFrame.h"

CControl::CControl(const CRect& size, CControlListener* listener, long tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag)
{
    setBackground(background);
}

CControl::~CControl()
{
    if (background != nullptr)
        background->forget();
}

void CControl::setBackground(CBitmap* bitmap)
{
    holdReference(background, bitmap);
}

void CControl::setDirty(bool state)
{
    CView::setDirty(state);
    if (!state)
        drawnValue = value;
}

bool CControl::isDirty() const
{
    return dirty || value != drawnValue;
}

void CControl::doIdleStuff()
{
    if (parentFrame != nullptr)
        parentFrame->doIdleStuff();
}
