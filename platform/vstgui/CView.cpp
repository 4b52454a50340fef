/*
 * Supplies the defaults a view starts from: drawing and presses do nothing, wheel and keys report
 * themselves unused, and attached() and removed() set and clear the links that redraw() relies on.
 */
#include "CView.h"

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
    // Outside a frame there is nothing to draw on.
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
