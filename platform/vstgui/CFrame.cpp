/*
 * Runs drawing and input for a tree of views over one image and one context. idle() reads window
 * events first, which lead to mouse, onWheel or key calls, and then draws what is dirty. draw()
 * and drawView() set the context's offset and clip, paint into the image and hand the changed area
 * to present(). While a press or wheel call runs, mouseDepth is above zero and idle() reads no
 * events, so a modal loop works through doIdleStuff(), the live pointer and takeQueuedPress().
 */
#include "CFrame.h"

#include "AEffGUIEditor.h"
#include "X11Window.h"

#include <cstdint>
#include <thread>
#include <vector>

namespace
{
// The pointer of a headless frame: still at the corner, no button down.
class StillPointer : public CPointer
{
public:
    void query(CPoint& where, long& buttons) override
    {
        where = CPoint(0, 0);
        buttons = 0;
    }
    // The pause keeps a modal loop on a headless frame from spinning.
    void wait() override { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }
};

// The events read in idle, turned into the frame's calls.
class FrameEvents : public X11Window::Events
{
public:
    explicit FrameEvents(CFrame& frame) : frame(frame) {}
    void exposed() override { frame.draw(); }
    void pressed(const CPoint& where, long buttons) override
    {
        CPoint at = toFrame(where);
        frame.mouse(frame.getContext(), at, buttons);
    }
    void wheel(const CPoint& where, float distance) override
    {
        frame.onWheel(frame.getContext(), toFrame(where), distance);
    }
    // With an editor, keys go to it and not to the frame from here.
    bool key(VstKeyCode& key, bool down) override
    {
        AEffGUIEditor* editor = frame.getEditor();
        if (editor != nullptr)
            return down ? editor->onKeyDown(key) : editor->onKeyUp(key);
        return down ? frame.onKeyDown(key) : frame.onKeyUp(key);
    }

private:
    // Events come in window pixels: (5, 8) in a frame placed at (100, 50) becomes (105, 58).
    CPoint toFrame(const CPoint& where) const
    {
        CCoord x = 0, y = 0;
        frame.getPosition(x, y);
        return CPoint(where.x + x, where.y + y);
    }
    CFrame& frame;
};

// A dirty view is drawn whole, so the walk goes down only into containers that are not dirty
// themselves.
void drawDirtyBelow(CFrame& frame, CViewContainer& container)
{
    // A view drawn may add or remove others: walk a copy.
    std::vector<CView*> views;
    for (long i = 0; i < container.getNbViews(); ++i)
        views.push_back(container.getView(i));
    for (CView* view : views)
    {
        // The copy may hold a pointer to a view that an earlier draw removed, so this test must
        // come before the view is used.
        if (!container.isChild(view))
            continue;
        if (view->isDirty())
            frame.drawView(view);
        else if (CViewContainer* inner = dynamic_cast<CViewContainer*>(view))
            drawDirtyBelow(frame, *inner);
    }
}
} // namespace

CFrame::CFrame(const CRect& rect, void* systemWindow, AEffGUIEditor* editor)
    : CViewContainer(rect, this), systemWindow(systemWindow), editor(editor)
{
    if (systemWindow != nullptr)
        window = X11Window::open(reinterpret_cast<uintptr_t>(systemWindow), size);
    if (window != nullptr)
        ownPointer = std::make_unique<X11Pointer>(*window, CPoint(size.left, size.top));
    else
        ownPointer = std::make_unique<StillPointer>();
    pointer = ownPointer.get();
    context = std::make_unique<CDrawContext>(this, size.width(), size.height(),
                                             window != nullptr ? window->pixels() : nullptr);
    // Brings the frame's corner to image pixel (0, 0): a frame at (100, 50) gets the offset (-100,
    // -50).
    context->setOffset(CPoint(-size.left, -size.top));
}

CFrame::~CFrame()
{
    // Cleared directly, so no looseFocus call reaches a view about to be removed.
    focusView = nullptr;
    // The views go while the frame, its context and its window are still whole.
    removeAll(true);
}

unsigned long CFrame::getWindowId() const
{
    return window != nullptr ? window->id() : 0;
}

void CFrame::setFocusView(CView* view)
{
    const bool had = focusView != nullptr;
    focusView = view;
    if (window == nullptr)
        return;
    // The keyboard is given back only if a view had the focus, so clearing twice gives it back
    // once.
    if (view != nullptr)
        window->takeKeyFocus();
    else if (had)
        window->giveBackKeyFocus();
}

void CFrame::setPointer(CPointer* newPointer)
{
    pointer = newPointer != nullptr ? newPointer : ownPointer.get();
}

// The context passed in is ignored in favour of the frame's own, so null will do.
void CFrame::draw(CDrawContext*)
{
    context->setOffset(CPoint(-size.left, -size.top));
    context->resetClipRect();
    CViewContainer::draw(context.get());
    context->resetClipRect();
    setDirty(false);
    present(size);
}

void CFrame::drawView(CView* view)
{
    if (view == this)
    {
        draw();
        return;
    }
    // The containers from the frame down to the view: their origins add up to the view's
    // offset, their rectangles bound its clip.
    std::vector<CViewContainer*> chain;
    for (CViewContainer* parent = view->getParentView(); parent != nullptr;
         parent = parent->getParentView())
    {
        chain.push_back(parent);
        if (parent == this)
            break;
    }
    // A view outside this frame is not drawn and keeps its dirty mark.
    if (chain.empty() || chain.back() != this)
        return;

    CPoint offset(-size.left, -size.top);
    CRect clip(0, 0, size.width(), size.height());
    // Going down, offset is what the current container's own rectangle needs to reach image
    // pixels. In a frame at (100, 50), a container at (120, 60) lies at pixel (20, 10); if its
    // childOrigin is (120, 60), the offset becomes (20, 10), and a child at (5, 5) is drawn at
    // (25, 15).
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        CRect bounds = (*it)->getViewSize();
        if (*it != this)
        {
            bounds.offset(offset.x, offset.y);
            clip.bound(bounds);
        }
        const CPoint origin = (*it)->childOrigin();
        offset.offset(origin.x, origin.y);
    }
    CRect viewArea = view->getViewSize();
    viewArea.offset(offset.x, offset.y);
    clip.bound(viewArea);
    if (!clip.isEmpty())
    {
        context->setOffset(offset);
        // setClipRect adds the offset again, so it is taken off here first.
        CRect localClip = clip;
        localClip.offset(-offset.x, -offset.y);
        context->setClipRect(localClip);
        view->draw(context.get());
        context->setOffset(CPoint(-size.left, -size.top));
        context->resetClipRect();
        // present() expects frame coordinates, so the image's clip is moved back by the frame's
        // corner.
        clip.offset(size.left, size.top);
        present(clip);
    }
    // Also done when the view is wholly clipped; otherwise each idle would try it again.
    view->setDirty(false);
}

void CFrame::drawDirtyViews()
{
    if (isDirty())
        draw();
    else
        drawDirtyBelow(*this, *this);
}

void CFrame::present(const CRect& frameRect)
{
    if (window == nullptr)
        return;
    CRect area = frameRect;
    area.offset(-size.left, -size.top);
    area.bound(CRect(0, 0, size.width(), size.height()));
    if (area.isEmpty())
        return;
    // Cairo may still hold drawing back, so it must be finished before the window reads the
    // pixels.
    context->flush();
    window->present(area);
}

bool CFrame::takeQueuedPress(CPoint& where, long& buttons)
{
    if (window == nullptr || !window->takePress(where, buttons))
        return false;
    where.offset(size.left, size.top);
    return true;
}

void CFrame::idle()
{
    // Events go first so that views they mark dirty are drawn in this same pass. Inside a press
    // they stay queued, which keeps a second press from starting within the first.
    if (window != nullptr && mouseDepth == 0)
        readEvents();
    drawDirtyViews();
}

void CFrame::readEvents()
{
    FrameEvents events(*this);
    window->readEvents(events);
}

void CFrame::doIdleStuff()
{
    if (editor != nullptr)
    {
        editor->doIdleStuff();
        return;
    }
    pointer->wait();
    drawDirtyViews();
}

// The view's rectangle in frame coordinates; empty when it is not in this frame.
CRect CFrame::frameRectOf(const CView* view) const
{
    CRect rect = view->getViewSize();
    const CViewContainer* parent = view->getParentView();
    // Stops at the frame, or at null when the view hangs elsewhere; the last line tells the two
    // apart.
    while (parent != nullptr && parent != this)
    {
        const CPoint origin = parent->childOrigin();
        rect.offset(origin.x, origin.y);
        parent = parent->getParentView();
    }
    return parent == this ? rect : CRect();
}

void CFrame::mouse(CDrawContext*, CPoint& where, long buttons)
{
    if (focusView != nullptr && !frameRectOf(focusView).pointInside(where))
    {
        // The focus is cleared before looseFocus is called, so that call finds no focus view, and
        // the pointer has to be kept here.
        CView* focused = focusView;
        setFocusView(nullptr);
        focused->looseFocus();
    }
    // A counter rather than a flag: when calls nest, the inner one ending does not reopen event
    // reading for the outer.
    ++mouseDepth;
    CViewContainer::mouse(context.get(), where, buttons);
    --mouseDepth;
}

bool CFrame::onWheel(CDrawContext*, const CPoint& where, float distance)
{
    ++mouseDepth;
    const bool taken = CViewContainer::onWheel(context.get(), where, distance);
    --mouseDepth;
    return taken;
}

void CFrame::getCurrentLocation(CPoint& where)
{
    long buttons = 0;
    pointer->query(where, buttons);
}

// Asks the pointer at each call, so a drag loop sees the button released although no events are
// being read.
long CFrame::getMouseButtons()
{
    CPoint where;
    long buttons = 0;
    pointer->query(where, buttons);
    return buttons;
}
