/*
 * Routes input, idle time and painting through a tree of panels and keeps the one pop-up at its
 * root. A press picks the focus child, and later drags and releases follow that child wherever the
 * pointer goes; moves maintain a separate hover child. Pop-up requests climb through parentPanel()
 * to the root, which places the window, becomes its parent and offers it presses, moves and wheel
 * turns before the children. Painting either redraws a panel in full, repaints a waiting area left
 * by a removed child or closed pop-up, or descends to the children, carrying along the area
 * painted so far.
 */
#include "BPanel.h"

#include "BFrame.h"

namespace
{
// Child positions are relative to the panel, so adding the point where the panel is being drawn
// gives the rectangle in drawing coordinates.
CRect at(const BComponent& child, int x, int y)
{
    CRect rect = child.getRect();
    rect.offset(x, y);
    return rect;
}

// A pop-up drawn in full shows its current state, its children included.
void markDrawn(BComponent& component)
{
    // BPanel::draw leaves these flags alone, unlike redrawIfNeeded, so without this walk a drawn
    // pop-up would go on counting as out of date.
    component.setUpToDate(true);
    if (BPanel* panel = dynamic_cast<BPanel*>(&component))
        for (BComponent* child : panel->getChildren())
            markDrawn(*child);
}
} // namespace

BPanel::BPanel(InstrumentInterface* instrument, GuiInterface* gui)
    : m_gui(gui), m_instrument(instrument)
{
}

// Null marks the root for the pop-up and background chains; a parent that is not a panel ends them
// as well.
BPanel* BPanel::parentPanel() const
{
    return dynamic_cast<BPanel*>(m_parent);
}

BFrame* BPanel::getFrame()
{
    return m_frame != nullptr ? m_frame : BComponent::getFrame();
}

int BPanel::getAbsoluteX(bool inWindow)
{
    const int x = BComponent::getAbsoluteX(inWindow);
    if (m_parent == nullptr && inWindow && m_frame != nullptr)
        return x + m_frame->getOriginX();
    return x;
}

int BPanel::getAbsoluteY(bool inWindow)
{
    const int y = BComponent::getAbsoluteY(inWindow);
    if (m_parent == nullptr && inWindow && m_frame != nullptr)
        return y + m_frame->getOriginY();
    return y;
}

void BPanel::focusOn(BComponent* child)
{
    // m_focus_child changes last, so during both callbacks it still names the old child. The new
    // child must not be null.
    if (child == m_focus_child)
        return;
    child->gainFocus();
    if (m_focus_child != nullptr)
        m_focus_child->loseFocus();
    m_focus_child = child;
}

void BPanel::dropFocus()
{
    if (m_focus_child != nullptr)
        m_focus_child->loseFocus();
    m_focus_child = nullptr;
}

// Children are visited by index and the length read again at each step: a handler may add or
// remove children.

bool BPanel::mouseDown(int x, int y, int buttons)
{
    // Pointer positions are made relative to the receiver at each level. The window is held in a
    // local because closePopup, reached from a handler, clears m_popup.
    if (m_popup != nullptr && m_popup->contains(x, y))
    {
        BWindow* popup = m_popup;
        focusOn(popup);
        popup->mouseDown(x - popup->getX(), y - popup->getY(), buttons);
        return true;
    }
    // A press outside closes a window such as the MIDI setup but leaves a hint open. The press is
    // not used up: it goes on to the children below.
    if (m_popup != nullptr && !m_popup->isHint())
        closePopup(nullptr);
    for (size_t i = m_children.size(); i-- > 0;)
    {
        // If a handler shrinks the list from five children to two while i is 4, indexes 3 and 2
        // are skipped and the walk resumes at 1.
        if (i >= m_children.size())
            continue;
        BComponent* child = m_children[i];
        if (!child->contains(x, y))
            continue;
        // Focus comes before the press so that the drag and release that follow reach this child.
        // A child that refuses loses focus again, either to the next one under the pointer or to
        // dropFocus() below.
        focusOn(child);
        if (child->mouseDown(x - child->getX(), y - child->getY(), buttons))
            return true;
    }
    dropFocus();
    return false;
}

bool BPanel::mouseDragged(int x, int y)
{
    if (m_focus_child == nullptr)
        return false;
    // There is no contains() test, so a drag may leave the child: with the child at x 40 and the
    // pointer at 30, it receives -10.
    return m_focus_child->mouseDragged(x - m_focus_child->getX(), y - m_focus_child->getY());
}

bool BPanel::mouseUp(int x, int y)
{
    if (m_focus_child == nullptr)
        return false;
    // The child's answer is ignored, and it keeps the focus after the release.
    m_focus_child->mouseUp(x - m_focus_child->getX(), y - m_focus_child->getY());
    return true;
}

bool BPanel::mouseMoved(int x, int y)
{
    if (m_popup != nullptr && m_popup->contains(x, y))
    {
        BWindow* popup = m_popup;
        focusOn(popup);
        return popup->mouseMoved(x - popup->getX(), y - popup->getY());
    }
    for (size_t i = m_children.size(); i-- > 0;)
    {
        if (i >= m_children.size())
            continue;
        BComponent* child = m_children[i];
        // Being under the pointer is not enough: a child becomes the hover child only by accepting
        // the move, otherwise the siblings beneath it are tried.
        if (!child->contains(x, y) || !child->mouseMoved(x - child->getX(), y - child->getY()))
            continue;
        if (m_hover_child != nullptr && m_hover_child != child)
            m_hover_child->mouseLeft();
        m_hover_child = child;
        return true;
    }
    mouseLeft();
    return false;
}

bool BPanel::mouseLeft()
{
    // Cleared before the call, so a handler that comes back here finds no hover child and
    // mouseLeft is not sent twice.
    BComponent* hover = m_hover_child;
    m_hover_child = nullptr;
    if (hover != nullptr)
        hover->mouseLeft();
    return true;
}

bool BPanel::mouseWheel(int x, int y, float distance)
{
    if (m_popup != nullptr)
    {
        if (m_popup->contains(x, y))
        {
            BWindow* popup = m_popup;
            focusOn(popup);
            popup->mouseWheel(x - popup->getX(), y - popup->getY(), distance);
            return true;
        }
        // Unlike a press, a wheel turn outside closes a hint too, and then still goes to the child
        // under the pointer.
        closePopup(nullptr);
    }
    for (size_t i = m_children.size(); i-- > 0;)
    {
        BComponent* child = m_children[i];
        if (!child->contains(x, y))
            continue;
        // The topmost child under the pointer alone is asked; if it refuses, the siblings beneath
        // are not tried, as they would be for a press.
        focusOn(child);
        if (child->mouseWheel(x - child->getX(), y - child->getY(), distance))
            return true;
        dropFocus();
        return false;
    }
    dropFocus();
    return true;
}

bool BPanel::keyDown(const VstKeyCode& key)
{
    // Keys go by list order until one child takes them; the focus child has no precedence and the
    // pop-up is not asked.
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i]->keyDown(key))
            return true;
    return false;
}

bool BPanel::keyUp(const VstKeyCode& key)
{
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i]->keyUp(key))
            return true;
    return false;
}

BComponent* BPanel::componentAt(int x, int y)
{
    // Descends through nested panels and returns the panel itself where no child lies. The pop-up
    // is not searched.
    for (BComponent* child : m_children)
        if (child->contains(x, y))
            return child->componentAt(x - child->getX(), y - child->getY());
    return this;
}

void BPanel::mousePosition(int x, int y)
{
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->mousePosition(x, y);
}

void BPanel::setLive(bool live)
{
    for (size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->setLive(live);
}

void BPanel::loseFocus()
{
    BComponent::loseFocus();
    dropFocus();
}

void BPanel::idle()
{
    // The pop-up is not in the child list, so it needs its own call to get idle time.
    if (m_popup != nullptr)
        m_popup->idle();
    // A handler that adds or removes children ends the pass: the list it walked is gone.
    m_children_changed = false;
    for (size_t i = 0; i < m_children.size() && !m_children_changed; ++i)
        m_children[i]->idle();
}

bool BPanel::isUpToDate()
{
    // An area left by a removed child or a closed pop-up waits for the next draw too.
    if (!BComponent::isUpToDate() || !m_pending_dirty.isEmpty())
        return false;
    for (BComponent* child : m_children)
        if (!child->isUpToDate())
            return false;
    return m_popup == nullptr || m_popup->isUpToDate();
}

void BPanel::removeChild(BComponent* child)
{
    // A component that is not in the list must not leave an area to repaint, so membership is
    // checked before anything changes.
    bool held = false;
    for (BComponent* entry : m_children)
        held = held || entry == child;
    if (!held)
        return;
    // The focus and hover pointers would dangle once the owner deletes the child. They are cleared
    // without telling the child.
    if (m_focus_child == child)
        m_focus_child = nullptr;
    if (m_hover_child == child)
        m_hover_child = nullptr;
    // United, not replaced: an area still waiting for its repaint must not be lost.
    m_pending_dirty = unite(m_pending_dirty, child->getRect());
    BContainer::removeChild(child);
}

void BPanel::drawBackground(CDrawContext* context, const CRect& dest, const CPoint& offset,
                            int alpha)
{
    // Each level adds its own position while dest stays put: offset (5, 5) in a panel at (10, 20)
    // reaches the parent as (15, 25). The climb ends at a panel that overrides this; a root that
    // does not paints nothing.
    if (BPanel* parent = parentPanel())
        parent->drawBackground(context, dest, CPoint(offset.x + m_x, offset.y + m_y), alpha);
}

void BPanel::draw(CDrawContext* context, int x, int y)
{
    const CRect whole(x, y, x + m_width, y + m_height);
    drawBackground(context, whole, CPoint(0, 0), 255);
    for (size_t i = 0; i < m_children.size(); ++i)
    {
        BComponent* child = m_children[i];
        context->setClipRect(at(*child, x, y));
        child->draw(context, x + child->getX(), y + child->getY());
        context->setClipRect(CRect(0, 0, m_width, m_height));
    }
    drawOverlay(context, whole, CPoint(0, 0), 255);
}

void BPanel::drawClipped(CDrawContext* context, int x, int y, const CRect& clip)
{
    // clip is in drawing coordinates, so subtracting the panel's origin gives the place within the
    // panel: clip.left 130 with x 100 is offset 30.
    const CPoint offset(clip.left - x, clip.top - y);
    context->setClipRect(clip);
    drawBackground(context, clip, offset, 255);
    for (size_t i = 0; i < m_children.size(); ++i)
    {
        BComponent* child = m_children[i];
        const CRect area = intersect(clip, at(*child, x, y));
        if (area.isEmpty())
            continue;
        context->setClipRect(area);
        child->drawClipped(context, x + child->getX(), y + child->getY(), area);
    }
    // The loop narrowed the clip to single children; the overlay needs the whole area again.
    context->setClipRect(clip);
    drawOverlay(context, clip, offset, 255);
}

void BPanel::redrawIfNeeded(CDrawContext* context, int x, int y, CRect& painted)
{
    // Asks for the panel's own flag alone. The override also counts children, so calling it here
    // would turn one changed child into a full redraw.
    if (!BComponent::isUpToDate())
    {
        // Set before drawing, so that an invalidate arriving during the draw is kept for the next
        // pass.
        setUpToDate(true);
        draw(context, x, y);
        painted = CRect(x, y, x + m_width, y + m_height);
        return;
    }
    if (!m_pending_dirty.isEmpty())
    {
        CRect area = m_pending_dirty;
        area.offset(x, y);
        // Emptied before drawing for the same reason. Children changed elsewhere keep their flags
        // and are handled by a later call, since this one returns after the area.
        m_pending_dirty = noArea();
        drawClipped(context, x, y, area);
        painted = area;
        return;
    }
    CRect report(0, 0, 0, 0);
    // List order runs from bottom to top, so painted grows as the walk climbs. If child 0 repaints
    // and touches child 1, child 1 is drawn in full, and its area can then force child 2 even
    // where child 2 does not touch child 0.
    for (size_t i = 0; i < m_children.size(); ++i)
    {
        BComponent* child = m_children[i];
        const CRect rect = at(*child, x, y);
        context->setClipRect(rect);
        // A repainted area erased what lay above it: every sibling it touches is drawn again.
        if (!painted.isEmpty() && touches(painted, rect))
        {
            child->draw(context, rect.left, rect.top);
            report = rect;
        }
        else
        {
            child->redrawIfNeeded(context, rect.left, rect.top, report);
        }
        context->setClipRect(CRect(0, 0, m_width, m_height));
        if (!report.isEmpty())
            painted = unite(painted, report);
    }
    // Repainted children may have covered the overlay, so it is drawn again over the united area.
    drawOverlay(context, painted, CPoint(painted.left - x, painted.top - y), 255);
}

void BPanel::drawPopup(CDrawContext* context, int x, int y, CRect& dirty)
{
    // Neither draw nor redrawIfNeeded paints the pop-up; the caller must do it after the children
    // so that it ends up on top.
    if (m_popup == nullptr)
        return;
    BWindow* popup = m_popup;
    const CRect rect = at(*popup, x, y);
    // Marked before drawing: a change that arrives during the draw is seen at the next idle.
    markDrawn(*popup);
    context->setClipRect(rect);
    popup->draw(context, rect.left, rect.top);
    context->setClipRect(CRect(0, 0, m_width, m_height));
    dirty = unite(dirty, rect);
}

bool BPanel::openPopup(BWindow* window)
{
    if (BPanel* parent = parentPanel())
    {
        // Turns the position into the parent's coordinates at each level: (5, 5) in a panel at
        // (100, 50) becomes (105, 55). The window keeps the changed position, so callers set it
        // afresh before each opening.
        window->setPosition(window->getX() + m_x, window->getY() + m_y);
        return parent->openPopup(window);
    }
    if (window == m_popup)
        return true;
    if (m_popup != nullptr)
    {
        if (!m_popup->isHint() && window->isHint())
            return false;
        closePopup(m_popup);
    }
    if (m_frame != nullptr)
    {
        // Inside the frame's rectangle as it lies in the host frame, 30 pixels kept free at
        // the bottom.
        const CRect& bounds = m_frame->getViewSize();
        int x = window->getX();
        int y = window->getY();
        const int width = window->getWidth();
        const int height = window->getHeight();
        // With bounds.right 800, a window 200 wide at x 700 moves to 600. The left and top edges
        // are tested last, so a window too big for the frame keeps its top left corner visible.
        if (x + width > bounds.right)
            x = static_cast<int>(bounds.right) - width;
        if (x < bounds.left)
            x = static_cast<int>(bounds.left);
        if (y + height > bounds.bottom - 30)
            y = static_cast<int>(bounds.bottom) - 30 - height;
        if (y < bounds.top)
            y = static_cast<int>(bounds.top);
        window->setPosition(x, y);
    }
    // Runs once the position is final but before m_popup is set, so getPopup() does not yet return
    // this window.
    window->onOpened();
    window->setParent(this);
    // A window shown again is drawn again, though it was up to date when it closed.
    window->invalidate();
    m_popup = window;
    return true;
}

void BPanel::closePopup(BWindow* window)
{
    if (BPanel* parent = parentPanel())
    {
        parent->closePopup(window);
        return;
    }
    // Naming a window closes it only if it is the one shown, so a widget can dismiss its own
    // pop-up without closing another's.
    if (m_popup == nullptr || (window != nullptr && window != m_popup))
        return;
    BWindow* shown = m_popup;
    // Called while m_popup still points to the window. Nothing is deleted here; the window stays
    // with its owner and can be opened again.
    shown->onClosed();
    if (m_focus_child == shown)
        m_focus_child = nullptr;
    if (m_frame != nullptr)
        m_frame->setDirty(true);
    m_pending_dirty = unite(m_pending_dirty, shown->getRect());
    m_popup = nullptr;
}

BWindow* BPanel::getPopup()
{
    if (m_popup != nullptr)
        return m_popup;
    BPanel* parent = parentPanel();
    return parent != nullptr ? parent->getPopup() : nullptr;
}

void BPanel::setAutoScroll(bool autoScroll)
{
    if (BPanel* parent = parentPanel())
        parent->setAutoScroll(autoScroll);
    else if (m_frame != nullptr)
        m_frame->setAutoScroll(autoScroll);
}

// Both pointers stay null in the base, so a window that needs the instrument has to get it another
// way.
BWindow::BWindow() : BPanel(nullptr, nullptr) {}

// The panel code still serves the window's own children, but its answer is dropped: even a bare
// spot in the window counts as handled.
bool BWindow::mouseMoved(int x, int y)
{
    BPanel::mouseMoved(x, y);
    return true;
}

bool BWindow::mouseDragged(int x, int y)
{
    BPanel::mouseDragged(x, y);
    return true;
}

bool BWindow::mouseDown(int x, int y, int buttons)
{
    BPanel::mouseDown(x, y, buttons);
    return true;
}

bool BWindow::mouseUp(int x, int y)
{
    BPanel::mouseUp(x, y);
    return true;
}
