#pragma once

// Controls: views with a value, a tag and a listener told of changes.

#include "CView.h"

class CControl;
class CBitmap;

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
