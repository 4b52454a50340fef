#pragma once

// A picture that shows one frame of a vertical filmstrip by its value: 0 the first frame, 1
// the last, values between the nearest frame; a value outside 0 to 1 shows the nearer end.

#include "CControl.h"

class CMovieBitmap : public CControl
{
public:
    CMovieBitmap(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                 CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));

    // The frame the value shows.
    long getFrame() const;
    void draw(CDrawContext* context) override;

private:
    long subPixmaps;
    CCoord heightOfOneImage;
    CPoint offset;
};
