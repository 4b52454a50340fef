#pragma once

// A push button: a two-frame filmstrip, the first frame up, the second pressed. A left press
// sets the value to 1 and tells the listener, the button follows the pointer while it is held
// (pressed inside, up outside), and the release sets 0 and tells the listener again: exactly
// one notice at 1 and one at 0 per press.

#include "CControl.h"

class CKickButton : public CControl
{
public:
    CKickButton(const CRect& size, CControlListener* listener, long tag, CCoord heightOfOneImage,
                CBitmap* background, const CPoint& offset = CPoint(0, 0));

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;

private:
    CCoord heightOfOneImage;
    CPoint offset;
};
