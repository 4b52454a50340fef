#pragma once

// The editor's frame: the container at the top of the views, with one image the size of its
// rectangle and one long-lived context on it. Every draw, press and wheel call the frame makes
// passes that same context, so a pointer to it kept by a view stays valid for the frame's life.
//
// Two forms behind one class: a headless frame (no window: tests read the image), and a
// windowed frame, an X11 child window of the window id given with effEditOpen, on a Display
// connection of its own that lives as long as the frame. The image is put to the window after
// each draw. X events are read only in idle() (exposure redraws, presses go to mouse, buttons
// 4 and 5 to onWheel, keys to the editor's key calls); a drag loop polls the live pointer.
// UI thread only.

#include "CPointer.h"
#include "CViewContainer.h"

#include <memory>

class AEffGUIEditor;
class X11Window;

class CFrame : public CViewContainer
{
public:
    // systemWindow: the parent's X11 window id, or null for a headless frame. A parent that
    // cannot be reached (no display, a bad id) also gives a headless frame, with a message on
    // standard error.
    CFrame(const CRect& size, void* systemWindow, AEffGUIEditor* editor);
    ~CFrame() override;

    bool isWindowed() const { return window != nullptr; }
    void* getSystemWindow() const { return systemWindow; }
    // The child window's id; 0 when headless.
    unsigned long getWindowId() const;
    AEffGUIEditor* getEditor() const { return editor; }
    // The frame's one context; its coordinates are the frame's.
    CDrawContext* getContext() const { return context.get(); }

    // The whole frame: background, every view, then the window.
    void draw(CDrawContext* context = nullptr) override;
    // One view at once (CView::redraw).
    void drawView(CView* view);
    // Views marked dirty, drawn and shown.
    void drawDirtyViews();

    // The host's idle: events (windowed frames, and not inside a press), then dirty views.
    void idle();
    // The modal idle of drag loops and menus: the editor's, or without an editor a pointer
    // step and the dirty views.
    void doIdleStuff();

    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;
    bool isInMouse() const { return mouseDepth > 0; }

    // The live pointer in frame coordinates and its button bits.
    void getCurrentLocation(CPoint& where);
    long getMouseButtons();
    // The frame's top-left corner in its parent window.
    void getPosition(CCoord& x, CCoord& y) const
    {
        x = size.left;
        y = size.top;
    }

    // Tests: a scripted pointer (null goes back to the frame's own) and an observer of text
    // and bitmaps drawn by every context of this frame. Neither is owned.
    void setPointer(CPointer* pointer);
    CPointer* getPointer() const { return pointer; }
    void setDrawObserver(CDrawObserver* observer) { drawObserver = observer; }
    CDrawObserver* getDrawObserver() const { return drawObserver; }

    CPoint childOrigin() const override { return CPoint(0, 0); }

    // A modal loop's road to presses too short for polling: takes the first press waiting for
    // the window (where in frame coordinates); false when none waits or headless.
    bool takeQueuedPress(CPoint& where, long& buttons);

    // The view holding the focus (a text field being edited), not owned; a press outside it
    // takes the focus away first (looseFocus).
    // A windowed frame takes the keyboard's input for its window too.
    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }

    // Puts an area of the image (frame coordinates) to the window; nothing when headless.
    void present(const CRect& frameRect);
    // The layer's own window of a windowed frame (pop-ups open on its connection); null when
    // headless.
    X11Window* nativeWindow() const { return window.get(); }

private:
    void readEvents();
    CRect frameRectOf(const CView* view) const;

    void* systemWindow;
    AEffGUIEditor* editor; // not owned
    std::unique_ptr<X11Window> window;
    std::unique_ptr<CPointer> ownPointer;
    std::unique_ptr<CDrawContext> context; // after window: its pixels may be the window's
    CPointer* pointer = nullptr;
    CDrawObserver* drawObserver = nullptr;
    CView* focusView = nullptr;
    int mouseDepth = 0;
};
