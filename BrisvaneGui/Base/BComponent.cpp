/*
 * Supplies the tree's shared geometry, default event answers and parent links. Frame and absolute
 * position are found by recursing through the parents until one is missing or an override answers.
 * Changes clear the up-to-date flag, and redrawIfNeeded sets it again when it draws.
 */
#include "BComponent.h"

#include <algorithm>

CRect unite(const CRect& a, const CRect& b)
{
    if (b.isEmpty())
        return a;
    if (a.isEmpty())
        return b;
    return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

CRect intersect(const CRect& a, const CRect& b)
{
    if (a.isEmpty() || b.isEmpty())
        return noArea();
    // Rectangles that lie apart give an inverted result, not noArea: 0 to 10 and 20 to 30 come out
    // as left 20, right 10.
    return CRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom));
}

void BComponent::setBounds(int x, int y, int width, int height)
{
    // Neither this nor setPosition invalidates, so a caller that moves a visible component must
    // arrange the repaint.
    m_x = x;
    m_y = y;
    m_width = width;
    m_height = height;
}

void BComponent::setPosition(int x, int y)
{
    m_x = x;
    m_y = y;
}

bool BComponent::contains(int x, int y)
{
    return m_x <= x && x < m_x + m_width && m_y <= y && y < m_y + m_height;
}

BComponent* BComponent::parentComponent() const
{
    return dynamic_cast<BComponent*>(m_parent);
}

BFrame* BComponent::getFrame()
{
    BComponent* parent = parentComponent();
    return parent != nullptr ? parent->getFrame() : nullptr;
}

int BComponent::getAbsoluteX(bool inWindow)
{
    BComponent* parent = parentComponent();
    // A component without a parent counts as 0, whatever its own m_x. A knob at 12 in a panel at
    // 30 under such a root gives 42.
    return parent != nullptr ? parent->getAbsoluteX(inWindow) + m_x : 0;
}

int BComponent::getAbsoluteY(bool inWindow)
{
    BComponent* parent = parentComponent();
    return parent != nullptr ? parent->getAbsoluteY(inWindow) + m_y : 0;
}

void BComponent::drawClipped(CDrawContext* context, int x, int y, const CRect&)
{
    draw(context, x, y);
}

void BComponent::redrawIfNeeded(CDrawContext* context, int x, int y, CRect& painted)
{
    if (isUpToDate())
    {
        painted = noArea();
        return;
    }
    // Set before drawing, so an invalidate from another thread during the draw survives and causes
    // another one.
    setUpToDate(true);
    draw(context, x, y);
    painted = CRect(x, y, x + m_width, y + m_height);
}

bool BComponent::isUpToDate()
{
    return m_up_to_date.load();
}

bool BComponent::mouseMoved(int, int)
{
    return false;
}

bool BComponent::mouseDragged(int, int)
{
    return false;
}

bool BComponent::mouseDown(int, int, int)
{
    return false;
}

bool BComponent::mouseUp(int, int)
{
    return false;
}

bool BComponent::mouseLeft()
{
    return false;
}

bool BComponent::mouseWheel(int, int, float)
{
    return false;
}

bool BComponent::keyDown(const VstKeyCode&)
{
    return false;
}

bool BComponent::keyUp(const VstKeyCode&)
{
    return false;
}

BComponent* BComponent::componentAt(int, int)
{
    return this;
}

void BComponent::setEnabled(bool enabled)
{
    if (m_enabled.exchange(enabled) != enabled)
        invalidate();
}

void BComponent::setLive(bool live)
{
    if (live == m_live)
        return;
    m_live = live;
    invalidate();
}

void BContainer::addChild(BComponent* child)
{
    child->setParent(this);
    m_children.push_back(child);
    child->invalidate();
    m_children_changed = true;
}

void BContainer::removeChild(BComponent* child)
{
    // A child of another container must keep its parent pointer, so one not listed here is left
    // alone.
    if (std::find(m_children.begin(), m_children.end(), child) == m_children.end())
        return;
    child->setParent(nullptr);
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
    m_children_changed = true;
}
