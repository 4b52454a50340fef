#pragma once

// The control that carries the component tree into the editor's frame. It draws the root panel
// into an offscreen buffer the root's size, incrementally, and copies it to the screen; turns
// presses into a tracked press with drags and a release; runs the tree's idle and hover from the
// editor's idle; shows option menus in the host frame; swallows the wheel. Owns its root panel
// and its buffer. UI thread only.

#include "BPanel.h"

class BFrame : public CControl, public CControlListener
{
public:
    // origin is added to the frame's top-left corner to give window coordinates.
    BFrame(const CRect& size, CControlListener* listener, int tag, const CPoint& origin,
           CFrame* hostFrame);
    ~BFrame() override;

    void draw(CDrawContext* context) override;
    // A press at where (host-frame coordinates), tracked until the buttons change.
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    // Taken and dropped: the frame neither scrolls nor passes the wheel on.
    bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;
    void setDirty(bool dirty = true) override { CControl::setDirty(dirty); }

    void valueChanged(CDrawContext*, CControl*) override {}
    long controlModifierClicked(CDrawContext*, CControl*, long) override { return 1; }

    void mouseWithCurrentButtons(CDrawContext* context, CPoint& where);
    // The editor's idle with the pointer in host-frame coordinates: hover, the tree's idle, and
    // a redraw at once when the tree is out of date.
    virtual void mouseMoved(int x, int y);
    virtual bool keyDown(const VstKeyCode& key);
    virtual bool keyUp(const VstKeyCode& key);

    // The context of the old host frame is forgotten with it (the next draw or press gives
    // the new one's).
    void setHostFrame(CFrame* hostFrame)
    {
        m_host_frame = hostFrame;
        m_context = nullptr;
    }
    CFrame* getHostFrame() const { return m_host_frame; }
    // Takes ownership of the root.
    void setRootPanel(BPanel* root);
    BPanel* getRootPanel() const { return m_root; }
    void broadcastMousePosition(int x, int y);
    // The menu's rectangle is set by the caller, who keeps the menu: the host frame holds it
    // while shown and lets go of it without releasing it.
    void openOptionMenu(COptionMenu* menu);
    void closeOptionMenu(bool release);
    COptionMenu* getOptionMenu() const { return m_option_menu; }
    // The editor's close: the menu taken down, the tree no longer live, the buffer gone (the
    // next draw makes a new one and draws everything).
    void close();
    int getOriginX() const { return static_cast<int>(m_origin.x + size.left); }
    int getOriginY() const { return static_cast<int>(m_origin.y + size.top); }
    void setAutoScroll(bool autoScroll) { m_auto_scroll = autoScroll; }
    bool getAutoScroll() const { return m_auto_scroll; }
    COffscreenContext* getOffscreen() const { return m_offscreen; }
    bool isTracking() const { return m_tracking; }

private:
    bool m_auto_scroll = false;
    CFrame* m_host_frame;
    CDrawContext* m_context = nullptr; // the host frame's own context: lives as long as it
    COptionMenu* m_option_menu = nullptr;
    BPanel* m_root = nullptr;
    COffscreenContext* m_offscreen = nullptr;
    int m_last_mouse_x = 0;
    int m_last_mouse_y = 0;
    bool m_tracking = false;
    CPoint m_origin;
};
