#pragma once

// Bitmaps by resource id. The pixels come from one process-wide provider: the instrument
// installs its embedded art, tests a skin of their own. Filmstrip frames are stacked
// vertically and drawn by giving the source offset of the frame.

#include "CDrawContext.h"
#include "CRect.h"
#include "CReferenceCounter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct _cairo_surface;

// What a provider hands over for one id: PNG bytes (lent; they must stay valid until the call
// returns), or width x height pixels as 0xAARRGGBB words, rows from the top.
struct CBitmapResource
{
    const unsigned char* png = nullptr;
    size_t pngSize = 0;
    long width = 0;
    long height = 0;
    std::vector<uint32_t> pixels;
};

// Fills resource and answers true, or answers false for an id it does not know.
using CBitmapProvider = bool (*)(void* user, long resourceId, CBitmapResource& resource);

// Null leaves every id unknown (the state at start). UI thread.
void setBitmapProvider(CBitmapProvider provider, void* user);

class CBitmap : public CReferenceCounter
{
public:
    // The provider's bitmap for the id; an unknown id or unreadable data gives an empty bitmap
    // (0 x 0, draws nothing).
    explicit CBitmap(long resourceId);
    ~CBitmap() override;

    long getResourceId() const { return resourceId; }
    long getWidth() const { return width; }
    long getHeight() const { return height; }
    bool isLoaded() const { return surface != nullptr; }

    // The key of drawTransparent: magenta until set.
    void setTransparentColor(const CColor& color);
    CColor getTransparentColor() const { return transparentColor; }

    // The area of dest is filled from the bitmap starting at offset (a frame of a strip).
    void draw(CDrawContext* context, const CRect& dest, const CPoint& offset = CPoint(0, 0));
    void drawTransparent(CDrawContext* context, const CRect& dest,
                         const CPoint& offset = CPoint(0, 0));
    // alpha 255 is opaque, 128 half.
    void drawAlphaBlend(CDrawContext* context, const CRect& dest,
                        const CPoint& offset = CPoint(0, 0), unsigned char alpha = 128);

    // The image to paint for a mode (the keyed copy is made on first use).
    _cairo_surface* surfaceFor(CBlitMode mode);

private:
    long resourceId;
    long width = 0;
    long height = 0;
    CColor transparentColor = kMagentaCColor;
    _cairo_surface* surface = nullptr;      // the original
    _cairo_surface* keyedSurface = nullptr; // the key colour made transparent
};
