#pragma once

// Panels hold components and pass events to them: pointer events to the topmost child under the
// pointer first, everything else in list order. The root panel (the one without a parent) hangs
// in the frame and shows at most one pop-up window above all its children; other panels pass
// pop-up requests up to it. Panels never delete their children, nor the pop-up they show.

#include "BComponent.h"

class BWindow;
class GuiInterface;
class InstrumentInterface;

class BPanel : public BComponent, public BContainer
{
public:
    BPanel(InstrumentInterface* instrument, GuiInterface* gui);

    BFrame* getFrame() override;
    // The root adds the frame's origin in window coordinates.
    int getAbsoluteX(bool inWindow) override;
    int getAbsoluteY(bool inWindow) override;
    void drawClipped(CDrawContext* context, int x, int y, const CRect& clip) override;
    void draw(CDrawContext* context, int x, int y) override;
    // painted comes in holding what was repainted beneath this panel and goes out holding
    // everything this call repainted.
    void redrawIfNeeded(CDrawContext* context, int x, int y, CRect& painted) override;
    bool isUpToDate() override;
    void idle() override;
    void loseFocus() override;
    bool mouseMoved(int x, int y) override;
    bool mouseDragged(int x, int y) override;
    bool mouseDown(int x, int y, int buttons) override;
    bool mouseUp(int x, int y) override;
    bool mouseLeft() override;
    bool mouseWheel(int x, int y, float distance) override;
    bool keyDown(const VstKeyCode& key) override;
    bool keyUp(const VstKeyCode& key) override;
    BComponent* componentAt(int x, int y) override;
    void mousePosition(int x, int y) override;
    // Passed to every child; the panel's own flag stays.
    void setLive(bool live) override;

    // Leaves the child's area to be repainted at the next draw.
    void removeChild(BComponent* child) override;
    void invalidateChild(BComponent* child) override { child->invalidate(); }

    // Paints the background under dest; offset is where the area lies in this panel's
    // coordinates; alpha 255 (opaque) or 128 (half). The default asks the parent.
    virtual void drawBackground(CDrawContext* context, const CRect& dest, const CPoint& offset,
                                int alpha);
    // Drawn after the children; empty.
    virtual void drawOverlay(CDrawContext*, const CRect&, const CPoint&, int) {}
    // The shown pop-up in full at (x, y) plus its position; its rectangle is united into dirty.
    virtual void drawPopup(CDrawContext* context, int x, int y, CRect& dirty);
    virtual void setFrame(BFrame* frame) { m_frame = frame; }
    // False when a hint asks to open over a window that is not one; the caller keeps the
    // window either way.
    virtual bool openPopup(BWindow* window);
    // Null closes whatever is shown.
    virtual void closePopup(BWindow* window);
    // This panel's pop-up, else the parent's, else null.
    virtual BWindow* getPopup();
    virtual void setAutoScroll(bool autoScroll);

    BComponent* getFocusChild() const { return m_focus_child; }
    BComponent* getHoverChild() const { return m_hover_child; }
    const CRect& getPendingDirty() const { return m_pending_dirty; }

protected:
    BPanel* parentPanel() const;
    // Makes child the focus child: it gains focus before the old one loses it.
    void focusOn(BComponent* child);
    void dropFocus();

    BWindow* m_popup = nullptr;
    BComponent* m_focus_child = nullptr;
    BFrame* m_frame = nullptr;
    BComponent* m_hover_child = nullptr;
    GuiInterface* m_gui;
    InstrumentInterface* m_instrument;
    CRect m_pending_dirty = noArea();
};

// A pop-up: consumes every pointer event that reaches it; nothing shows through it.
class BWindow : public BPanel
{
public:
    BWindow();

    bool mouseMoved(int x, int y) override;
    bool mouseDragged(int x, int y) override;
    bool mouseDown(int x, int y, int buttons) override;
    bool mouseUp(int x, int y) override;
    void drawBackground(CDrawContext*, const CRect&, const CPoint&, int) override {}

    // A hint gives way to any other window.
    virtual bool isHint() { return true; }
    virtual void onOpened() {}
    virtual void onClosed() {}
};
