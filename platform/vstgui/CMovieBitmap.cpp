/*
 * Turns the control's value into a frame number and draws that frame by moving the source point
 * down by whole frames.
 */
#include "CMovieBitmap.h"

#include "CBitmap.h"

#include <cmath>

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, long tag, long subPixmaps,
                           CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), subPixmaps(subPixmaps > 0 ? subPixmaps : 1),
      heightOfOneImage(heightOfOneImage), offset(offset)
{
}

long CMovieBitmap::getFrame() const
{
    if (!(value > 0.0f)) // NaN too
        return 0;
    if (value >= 1.0f)
        return subPixmaps - 1;
    // With five frames, 0.6 gives 2.4 and so frame 2, while 0.7 gives 2.8 and frame 3. The
    // constructor's minimum of one frame keeps the factor from going negative.
    return std::lround(value * static_cast<float>(subPixmaps - 1));
}

void CMovieBitmap::draw(CDrawContext* context)
{
    if (background != nullptr)
        background->draw(context, size, CPoint(offset.x, offset.y + getFrame() * heightOfOneImage));
}
