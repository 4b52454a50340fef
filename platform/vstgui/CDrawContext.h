#pragma once

// Drawing contexts: each draws into an image of its own size (Cairo underneath, never seen by
// callers). Pixel rules, which the panels' coordinates rely on:
// - fillRect covers [left, right) x [top, bottom);
// - drawRect outlines columns left and right and rows top and bottom, both included;
// - a line from moveTo to lineTo is one pixel wide and includes both end points;
// - nothing is antialiased but text; nothing leaves the clip rectangle.
// Coordinates are those of the views drawing: the context adds its offset to reach its image.
// All of it runs on the user-interface thread.

#include "CRect.h"

#include <string>

class CBitmap;
class CFrame;
struct _cairo;
struct _cairo_surface;

// Font ids (3 the normal font, 4 the small one) and faces.
enum CFont
{
    kSystemFont = 0,
    kNormalFontVeryBig,
    kNormalFontBig,
    kNormalFont,
    kNormalFontSmall,
    kNormalFontSmaller,
    kNormalFontVerySmall,
    kSymbolFont
};
enum CTxtFace
{
    kPlainFace = 0,
    kBoldFace = 1
};
enum CHoriTxtAlign
{
    kLeftText = 0,
    kCenterText,
    kRightText
};

// How a bitmap is put on a context.
enum class CBlitMode
{
    Opaque,      // the original pixels, the key colour included
    Transparent, // pixels of exactly the key colour leave the destination as it was
    AlphaBlend   // the original at a constant alpha
};

// What a context reports of the text and bitmaps it draws, to an observer installed on its
// frame (tests assert text from this log, never from rendered glyphs). Rectangles are in the
// context's image pixels.
struct CTextRecord
{
    const class CDrawContext* context;
    std::string text;
    CRect rect;
    long fontId;
    long fontSize;
    long fontStyle;
    CColor color;
    CHoriTxtAlign align;
    bool opaque;
};
struct CBlitRecord
{
    const class CDrawContext* context;
    long resourceId;
    CRect dest;
    CPoint sourceOffset;
    CBlitMode mode;
    int alpha;
};
class CDrawObserver
{
public:
    virtual ~CDrawObserver() = default;
    virtual void textDrawn(const CTextRecord& record) = 0;
    virtual void bitmapDrawn(const CBlitRecord& record) = 0;
};

class CDrawContext
{
public:
    // An image of width x height, black; pixels, when given, are width x height 32-bit words
    // (0x00RRGGBB) that outlive the context (a window's image).
    CDrawContext(CFrame* frame, long width, long height, void* pixels = nullptr);
    virtual ~CDrawContext();
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    CFrame* getFrame() const { return frame; }
    long getWidth() const { return width; }
    long getHeight() const { return height; }

    // Added to every coordinate drawn (containers move it to their own top-left corner).
    void setOffset(const CPoint& offset) { this->offset = offset; }
    const CPoint& getOffset() const { return offset; }

    // Replaces the clip; the whole image when reset.
    void setClipRect(const CRect& clip);
    CRect& getClipRect(CRect& clip) const;
    void resetClipRect();

    void setFillColor(const CColor& color) { fillColor = color; }
    CColor getFillColor() const { return fillColor; }
    void setFrameColor(const CColor& color) { frameColor = color; }
    CColor getFrameColor() const { return frameColor; }
    void setFontColor(const CColor& color) { fontColor = color; }
    CColor getFontColor() const { return fontColor; }
    // size 0 takes the font's own size (12 for the normal font, 11 for the others).
    void setFont(long fontId, long size = 0, long style = kPlainFace);
    long getFont() const { return fontId; }
    long getFontSize() const { return fontSize; }
    long getFontStyle() const { return fontStyle; }

    void fillRect(const CRect& rect);
    void drawRect(const CRect& rect);
    void moveTo(const CPoint& point) { pen = point; }
    void lineTo(const CPoint& point);
    // The text in the font colour, vertically centred in rect and clipped to it; opaque fills
    // rect with the fill colour first.
    void drawString(const char* text, const CRect& rect, bool opaque = false,
                    CHoriTxtAlign align = kCenterText);
    long getStringWidth(const char* text);

    // The live pointer of the frame, in this context's coordinates, and its VSTGUI button and
    // modifier bits (1 left, 2 middle, 4 right, 8 shift, 16 control, 32 alt).
    long getMouseButtons();
    void getMouseLocation(CPoint& where);

    // The image, read back: one pixel (alpha 255) and a PNG file.
    CColor getPixel(long x, long y) const;
    bool writePng(const char* path) const;
    // Finishes pending drawing before the image is read by others (a window).
    void flush() const;

    // The bitmaps' road onto a context.
    void drawBitmap(CBitmap& bitmap, const CRect& dest, const CPoint& sourceOffset, CBlitMode mode,
                    int alpha);

protected:
    friend class COffscreenContext;
    _cairo_surface* getSurface() const { return surface; }
    void applyClip();
    void selectColor(const CColor& color);
    CDrawObserver* observer() const;

    CFrame* frame; // not owned
    long width;
    long height;
    _cairo_surface* surface = nullptr;
    _cairo* cr = nullptr;
    CPoint offset;
    CRect clipRect;
    CPoint pen;
    CColor fillColor = kWhiteCColor;
    CColor frameColor = kBlackCColor;
    CColor fontColor = kBlackCColor;
    long fontId = kNormalFont;
    long fontSize = 12;
    long fontStyle = kPlainFace;
};

// A double buffer: drawn like any context, then copied to another.
class COffscreenContext : public CDrawContext
{
public:
    COffscreenContext(CFrame* frame, long width, long height,
                      const CColor& background = kBlackCColor);

    // Copies the area of this image that starts at sourceOffset onto dest's destRect (in dest's
    // coordinates, within its clip), pixel for pixel.
    void copyFrom(CDrawContext* dest, CRect destRect, CPoint sourceOffset = CPoint(0, 0));
};
