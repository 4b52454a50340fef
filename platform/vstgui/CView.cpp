#include "CView.h"

#include "CBitmap.h"
#include "CFrame.h"

CView::CView(const CRect& rect) : size(rect)
{
    size.normalize();
}

void CView::draw(CDrawContext*) {}

void CView::mouse(CDrawContext*, CPoint&, long) {}

bool CView::onWheel(CDrawContext*, const CPoint&, float)
{
    return false;
}

bool CView::onKeyDown(VstKeyCode&)
{
    return false;
}

bool CView::onKeyUp(VstKeyCode&)
{
    return false;
}

void CView::redraw()
{
    if (parentFrame != nullptr)
        parentFrame->drawView(this);
}

void CView::setViewSize(const CRect& rect, bool invalid)
{
    size = rect;
    size.normalize();
    if (invalid)
        setDirty(true);
}

void CView::attached(CViewContainer* parent, CFrame* frame)
{
    parentView = parent;
    parentFrame = frame;
}

void CView::removed()
{
    parentView = nullptr;
    parentFrame = nullptr;
}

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
    if (bitmap != nullptr)
        bitmap->remember();
    if (background != nullptr)
        background->forget();
    background = bitmap;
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
