#pragma once

// A drawn check box: a white box, crossed when checked. A press flips it and tells the listener;
// the owner gives it its bounds.

#include "BComponent.h"

class BCheckBox;

class BCheckBoxListener
{
public:
    virtual ~BCheckBoxListener() = default;
    virtual void checkBoxChanged(BCheckBox* box, bool checked) = 0;
};

class BCheckBox : public BComponent
{
public:
    // The listener may be null.
    explicit BCheckBox(BCheckBoxListener* listener);

    void draw(CDrawContext* context, int x, int y) override;
    // Flips and tells the listener, enabled or not. Always true.
    bool mouseDown(int x, int y, int buttons) override;

    // Stores; a change invalidates. Tells nobody.
    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }

private:
    BCheckBoxListener* m_listener;
    bool m_checked = false;
};
