#pragma once

// The elements of the control surface. Every element is a component with a position in its
// parent panel's coordinates and a size, all in integer pixels; a component draws at the origin
// its parent hands it. Containers hold their children in insertion order: the first is drawn
// first, so later children lie on top.
//
// Everything runs on the user-interface thread except `invalidate` and `setEnabled`: parameter
// changes and played notes from other threads store their state and clear the up-to-date flag,
// both atomic; the next idle finds the tree out of date and redraws.

#include "vstgui.h"

#include <atomic>
#include <vector>

class BContainer;
class BFrame;

// A rectangle with no area: (-1, -1, -1, -1).
inline CRect noArea()
{
    return CRect(-1, -1, -1, -1);
}

// Touching edges count as overlapping.
inline bool touches(const CRect& a, const CRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The smallest rectangle holding both; an empty one adds nothing.
CRect unite(const CRect& a, const CRect& b);
// (max left, max top, min right, min bottom), or no area when either is empty.
CRect intersect(const CRect& a, const CRect& b);

// Button and modifier bits of presses.
enum BButtons
{
    kBLeftButton = 1,
    kBMiddleButton = 2,
    kBRightButton = 4,
    kBShift = 8,
    kBControl = 16,
    kBAlt = 32
};

class BComponent
{
public:
    BComponent() = default;
    BComponent(const BComponent&) = delete;
    BComponent& operator=(const BComponent&) = delete;
    virtual ~BComponent() = default;

    virtual void setBounds(int x, int y, int width, int height);
    virtual void setPosition(int x, int y);
    // In parent coordinates; right and bottom edges excluded.
    virtual bool contains(int x, int y);
    // The parent's frame; null without a parent.
    virtual BFrame* getFrame();
    // The sum of the positions up to the root; with inWindow the root adds the frame's origin.
    virtual int getAbsoluteX(bool inWindow);
    virtual int getAbsoluteY(bool inWindow);

    // Draws at (x, y); the default ignores the clip.
    virtual void drawClipped(CDrawContext* context, int x, int y, const CRect& clip);
    // The whole component with its top-left corner at (x, y) of the context.
    virtual void draw(CDrawContext* context, int x, int y) = 0;
    // When out of date: marked up to date, drawn, painted = its rectangle at (x, y); otherwise
    // painted = no area.
    virtual void redrawIfNeeded(CDrawContext* context, int x, int y, CRect& painted);
    virtual bool isUpToDate();
    // Once per editor idle, through the tree.
    virtual void idle() {}
    virtual void gainFocus() { m_focused = true; }
    virtual void loseFocus() { m_focused = false; }

    // Pointer and key events in the component's own coordinates; true when consumed.
    virtual bool mouseMoved(int x, int y);
    virtual bool mouseDragged(int x, int y);
    // buttons: BButtons bits.
    virtual bool mouseDown(int x, int y, int buttons);
    virtual bool mouseUp(int x, int y);
    // The pointer left after the component had accepted a movement.
    virtual bool mouseLeft();
    virtual bool mouseWheel(int x, int y, float distance);
    virtual bool keyDown(const VstKeyCode& key);
    virtual bool keyUp(const VstKeyCode& key);
    virtual BComponent* componentAt(int x, int y);
    // The pointer in window coordinates, once per editor idle.
    virtual void mousePosition(int, int) {}
    // Stores the flag; a change invalidates. Any thread.
    virtual void setEnabled(bool enabled);
    virtual int reservedHook(int, int, int) { return 0; }
    virtual void setLive(bool live);

    // The next frame draw repaints the component. Any thread.
    void invalidate() { m_up_to_date.store(false); }
    void setUpToDate(bool upToDate) { m_up_to_date.store(upToDate); }
    void setParent(BContainer* parent) { m_parent = parent; }

    BContainer* getParent() const { return m_parent; }
    int getX() const { return m_x; }
    int getY() const { return m_y; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    // The rectangle in parent coordinates.
    CRect getRect() const { return CRect(m_x, m_y, m_x + m_width, m_y + m_height); }
    bool isEnabled() const { return m_enabled; }
    bool isLive() const { return m_live; }
    bool isFocused() const { return m_focused; }

protected:
    // The parent as a component (panels are both), or null.
    BComponent* parentComponent() const;

    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    BContainer* m_parent = nullptr;
    std::atomic<bool> m_up_to_date{false};
    // Set from any thread: a parameter switches a group of widgets on or off (the modulation
    // matrix by its switch), as the host automates it.
    std::atomic<bool> m_enabled{true};
    bool m_live = true;
    bool m_focused = false;
};

// The list side of a panel. Holds, never owns, its children.
class BContainer
{
public:
    BContainer() = default;
    BContainer(const BContainer&) = delete;
    BContainer& operator=(const BContainer&) = delete;
    virtual ~BContainer() = default;

    // Parent set, appended, marked out of date.
    virtual void addChild(BComponent* child);
    // Parent cleared, every entry of it removed.
    virtual void removeChild(BComponent* child);
    virtual void invalidateChild(BComponent* child) = 0;

    const std::vector<BComponent*>& getChildren() const { return m_children; }

protected:
    std::vector<BComponent*> m_children;
    bool m_children_changed = false;
};
