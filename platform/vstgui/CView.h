#pragma once

// A rectangle of a frame that draws itself and takes the pointer. A view's size is given in its
// container's coordinates (those of the frame for the frame's own views). Views are counted
// objects: a container takes over the reference of a view added to it.

#include "CDrawContext.h"
#include "CRect.h"
#include "CReferenceCounter.h"
#include "VstInterface.h"

class CFrame;
class CViewContainer;

class CView : public CReferenceCounter
{
public:
    explicit CView(const CRect& size);
    ~CView() override = default;

    virtual void draw(CDrawContext* context);
    // A press at where, in the container's coordinates; buttons -1 asks a control to open.
    virtual void mouse(CDrawContext* context, CPoint& where, long buttons = -1);
    virtual bool onWheel(CDrawContext* context, const CPoint& where, float distance);
    virtual bool onKeyDown(VstKeyCode& key);
    virtual bool onKeyUp(VstKeyCode& key);
    // The frame's focus: a view that takes it hears the next press outside it as looseFocus.
    virtual void takeFocus() {}
    virtual void looseFocus() {}

    // A dirty view is drawn again at the frame's next idle; redraw draws it at once.
    virtual void setDirty(bool dirty = true) { this->dirty = dirty; }
    virtual bool isDirty() const { return dirty; }
    void redraw();

    CRect& getViewSize(CRect& rect) const
    {
        rect = size;
        return rect;
    }
    const CRect& getViewSize() const { return size; }
    virtual void setViewSize(const CRect& rect, bool invalid = true);

    CFrame* getFrame() const { return parentFrame; }
    CViewContainer* getParentView() const { return parentView; }

    // Set by the container that takes or lets go of the view.
    virtual void attached(CViewContainer* parent, CFrame* frame);
    virtual void removed();

protected:
    CRect size;
    CFrame* parentFrame = nullptr;
    CViewContainer* parentView = nullptr;
    bool dirty = false;
};
