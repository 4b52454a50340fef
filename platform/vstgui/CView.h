#pragma once

// A rectangle of a frame that draws itself and takes the pointer. A view's size is given in its
// container's coordinates (those of the frame for the frame's own views). Views are counted
// objects: a container takes over the reference of a view added to it.

#include "CDrawContext.h"
#include "CRect.h"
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

class CControl;

class CControlListener
{
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
    virtual long controlModifierClicked(CDrawContext*, CControl*, long) { return 0; }
};

// A view with a value, a tag and a listener.
class CControl : public CView
{
public:
    CControl(const CRect& size, CControlListener* listener = nullptr, long tag = 0,
             CBitmap* background = nullptr);
    ~CControl() override;

    virtual void setValue(float value) { this->value = value; }
    virtual float getValue() const { return value; }
    long getTag() const { return tag; }
    void setTag(long tag) { this->tag = tag; }
    CControlListener* getListener() const { return listener; }
    void setListener(CControlListener* listener) { this->listener = listener; }
    CBitmap* getBackground() const { return background; }
    void setBackground(CBitmap* bitmap); // remembered

    // Dirty also while the value differs from the one last drawn.
    void setDirty(bool dirty = true) override;
    bool isDirty() const override;

    // Keeps the host and the screen alive inside a modal loop: the frame's doIdleStuff.
    virtual void doIdleStuff();

protected:
    CControlListener* listener; // not owned
    long tag;
    float value = 0.0f;
    float drawnValue = 0.0f;
    CBitmap* background = nullptr; // one reference held
};
