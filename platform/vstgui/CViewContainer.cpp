/*
 * Owns a list of child views and passes drawing, pointer and key calls down to them. Drawing walks
 * the list forwards and hit-testing walks it backwards, so the child painted last is the first to
 * get a press. Around calls that take a context, the container moves the offset to childOrigin()
 * and puts it back afterwards, so children work in their own container's coordinates.
 */
#include "CViewContainer.h"

#include "CBitmap.h"

#include <algorithm>

CViewContainer::CViewContainer(const CRect& size, CFrame* frame, CBitmap* background) : CView(size)
{
    parentFrame = frame;
    setBackground(background);
}

CViewContainer::~CViewContainer()
{
    // Virtual calls from a destructor stop at this class, so a derived removeView() is not run
    // here.
    removeAll(true);
    if (background != nullptr)
        background->forget();
}

bool CViewContainer::addView(CView* view)
{
    if (view == nullptr || view == this || isChild(view))
        return false;
    // There is no remember() here, because the caller's reference becomes the list's. When false
    // is returned, the caller still owns it.
    children.push_back(view);
    view->attached(this, parentFrame);
    view->setDirty(true);
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget)
{
    auto it = std::find(children.begin(), children.end(), view);
    if (it == children.end())
        return false;
    // The view leaves the list first but stays alive through removed(), since the list's reference
    // is released last, or passes to the caller without withForget.
    children.erase(it);
    view->removed();
    if (withForget)
        view->forget();
    return true;
}

void CViewContainer::removeAll(bool withForget)
{
    while (!children.empty())
        removeView(children.back(), withForget);
}

bool CViewContainer::isChild(const CView* view) const
{
    return std::find(children.begin(), children.end(), view) != children.end();
}

CView* CViewContainer::getView(long index) const
{
    if (index < 0 || index >= getNbViews())
        return nullptr;
    return children[static_cast<size_t>(index)];
}

void CViewContainer::setBackground(CBitmap* bitmap)
{
    holdReference(background, bitmap);
}

void CViewContainer::attached(CViewContainer* parent, CFrame* frame)
{
    CView::attached(parent, frame);
    for (CView* child : children)
        child->attached(this, frame);
}

void CViewContainer::draw(CDrawContext* context)
{
    if (background != nullptr)
        background->draw(context, size);
    else
    {
        context->setFillColor(backgroundColor);
        context->fillRect(size);
    }

    const CPoint savedOffset = context->getOffset();
    CRect savedClip;
    context->getClipRect(savedClip);
    const CPoint origin = childOrigin();
    // The visible part, moved into the children's coordinates. A size of (10, 20, 110, 70) under a
    // clip of (0, 0, 60, 60) gives (10, 20, 60, 60), which becomes (0, 0, 50, 40).
    CRect area = size;
    area.bound(savedClip);
    area.offset(-origin.x, -origin.y);
    context->setOffset(CPoint(savedOffset.x + origin.x, savedOffset.y + origin.y));
    for (CView* child : children)
    {
        CRect clip = child->getViewSize();
        clip.bound(area);
        // A child outside the clip is not drawn and keeps its dirty flag for a later pass.
        if (clip.isEmpty())
            continue;
        context->setClipRect(clip);
        child->draw(context);
        child->setDirty(false);
    }
    context->setOffset(savedOffset);
    // The clip was read under the saved offset, so it is set again after that offset is back.
    context->setClipRect(savedClip);
}

CView* CViewContainer::childAt(const CPoint& where) const
{
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->getViewSize().pointInside(where))
            return *it;
    return nullptr;
}

void CViewContainer::mouse(CDrawContext* context, CPoint& where, long buttons)
{
    const CPoint origin = childOrigin();
    // The child gets a point of its own, so changes it makes do not reach the caller's where. With
    // origin (10, 20), a press at (15, 28) arrives as (5, 8).
    CPoint local(where.x - origin.x, where.y - origin.y);
    CView* child = childAt(local);
    if (child == nullptr)
        return;
    const CPoint savedOffset = context->getOffset();
    context->setOffset(CPoint(savedOffset.x + origin.x, savedOffset.y + origin.y));
    child->mouse(context, local, buttons);
    context->setOffset(savedOffset);
}

bool CViewContainer::onWheel(CDrawContext* context, const CPoint& where, float distance)
{
    const CPoint origin = childOrigin();
    const CPoint local(where.x - origin.x, where.y - origin.y);
    CView* child = childAt(local);
    if (child == nullptr)
        return false;
    const CPoint savedOffset = context->getOffset();
    context->setOffset(CPoint(savedOffset.x + origin.x, savedOffset.y + origin.y));
    const bool taken = child->onWheel(context, local, distance);
    context->setOffset(savedOffset);
    return taken;
}

bool CViewContainer::onKeyDown(VstKeyCode& key)
{
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->onKeyDown(key))
            return true;
    return false;
}

bool CViewContainer::onKeyUp(VstKeyCode& key)
{
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->onKeyUp(key))
            return true;
    return false;
}
