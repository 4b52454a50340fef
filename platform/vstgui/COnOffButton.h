#pragma once

// A switch: a two-frame filmstrip, off above on, each frame the control's height. A left press
// turns it over (0 to 1, anything else to 0) and tells the listener.

#include "CControl.h"

class COnOffButton : public CControl
{
public:
    COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                 long style = 0);

    long getStyle() const { return style; }
    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;

private:
    long style;
};
