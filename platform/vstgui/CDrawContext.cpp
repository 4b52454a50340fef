/*
 * Turns the views' drawing calls into pixels of one Cairo image surface per context. Coordinates
 * arrive in the views' terms; the drawing methods add offset to them and paint under a Cairo clip
 * made from clipRect, which is kept in image pixels. Text and bitmaps are reported to the frame's
 * observer before the clip is tested, so a record exists even where nothing gets painted. An
 * offscreen context is filled with its background, drawn like any other, then copied through the
 * target's offset and clip.
 */
#include "CDrawContext.h"

#include "CBitmap.h"
#include "CFrame.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>

namespace
{
// Text is DejaVu Sans, loaded from its files so that every machine with the package draws the
// same glyphs; fontconfig's choice stands in only when the files are missing.
const char* const kRegularFontPaths[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
const char* const kBoldFontPaths[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};

// Wraps the first path FreeType can open. If the library or every path fails, a face chosen by
// family name comes back instead.
cairo_font_face_t* loadFace(const char* const* paths, size_t count, bool bold)
{
    static FT_Library library = nullptr;
    // A failed start leaves library null, so the next call tries again.
    if (library == nullptr && FT_Init_FreeType(&library) != 0)
        library = nullptr;
    if (library != nullptr)
    {
        for (size_t i = 0; i < count; ++i)
        {
            FT_Face face = nullptr;
            if (FT_New_Face(library, paths[i], 0, &face) == 0)
                return cairo_ft_font_face_create_for_ft_face(face, 0); // kept for the process
        }
    }
    return cairo_toy_font_face_create("DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                                      bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
}

// Both faces are loaded at the first call, whichever is asked for, and then shared by all
// contexts.
cairo_font_face_t* fontFace(bool bold)
{
    static cairo_font_face_t* regular = loadFace(kRegularFontPaths, 1, false);
    static cairo_font_face_t* boldFace = loadFace(kBoldFontPaths, 1, true);
    return bold ? boldFace : regular;
}

// a is a copy, so the caller's rectangle stays as it was; callers test the result with isEmpty
// before painting.
CRect intersection(CRect a, const CRect& b)
{
    a.bound(b);
    return a;
}
} // namespace

CDrawContext::CDrawContext(CFrame* frame, long width, long height, void* pixels)
    : frame(frame), width(width > 0 ? width : 0), height(height > 0 ? height : 0)
{
    // Cairo draws straight into the lent words and does not free them. Rows are packed: a width of
    // 300 gives a stride of 1200 bytes.
    if (pixels != nullptr)
        surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels),
                                                      CAIRO_FORMAT_RGB24, this->width, this->height,
                                                      this->width * 4);
    else
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, this->width, this->height);
    cr = cairo_create(surface);
    // This governs shapes only; text takes its smoothing from the font options below. With metrics
    // hinting off, advances may be fractions of a pixel, which is why the text code rounds.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    if (pixels == nullptr)
    {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    resetClipRect();
}

CDrawContext::~CDrawContext()
{
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// The offset of this moment is built into the stored clip, so set the offset first; a later
// setOffset does not move the clip. With offset (10, 20), a clip of (0, 0, 50, 30) is stored as
// (10, 20, 60, 50).
void CDrawContext::setClipRect(const CRect& clip)
{
    clipRect = clip;
    clipRect.offset(offset.x, offset.y);
    clipRect.bound(CRect(0, 0, width, height));
    applyClip();
}

// Uses the current offset, so getting a clip and setting it again restores it exactly only if the
// offset is the same at both calls.
CRect& CDrawContext::getClipRect(CRect& clip) const
{
    clip = clipRect;
    clip.offset(-offset.x, -offset.y);
    return clip;
}

void CDrawContext::resetClipRect()
{
    clipRect = CRect(0, 0, width, height);
    applyClip();
}

void CDrawContext::applyClip()
{
    // Cairo can only narrow a clip, so the old one must go before a larger one can take effect.
    cairo_reset_clip(cr);
    CRect c = clipRect;
    // An inverted rectangle would have a negative width or height, which Cairo would still treat
    // as an area; zero size lets nothing through.
    if (c.isEmpty())
        c = CRect(0, 0, 0, 0);
    cairo_rectangle(cr, c.left, c.top, c.width(), c.height());
    cairo_clip(cr);
}

void CDrawContext::selectColor(const CColor& color)
{
    cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                          color.alpha / 255.0);
}

CDrawObserver* CDrawContext::observer() const
{
    return frame != nullptr ? frame->getDrawObserver() : nullptr;
}

// Only recorded here; Cairo gets the face and size when text is drawn or measured.
void CDrawContext::setFont(long id, long size, long style)
{
    fontId = id;
    fontSize = size > 0 ? size : (id == kNormalFont ? 12 : 11);
    fontStyle = style;
}

void CDrawContext::fillRect(const CRect& rect)
{
    CRect r = rect;
    if (r.isEmpty())
        return;
    r.offset(offset.x, offset.y);
    selectColor(fillColor);
    cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
    cairo_fill(cr);
}

// For (0, 0, 4, 3), w is 5 and h is 4: rows 0 and 3 are five pixels wide, and columns 0 and 4 add
// rows 1 and 2.
void CDrawContext::drawRect(const CRect& rect)
{
    CRect r = rect;
    r.normalize();
    r.offset(offset.x, offset.y);
    selectColor(frameColor);
    const double w = r.width() + 1;
    const double h = r.height() + 1;
    cairo_rectangle(cr, r.left, r.top, w, 1);
    cairo_rectangle(cr, r.left, r.bottom, w, 1);
    // With h of 1 or 2 the two rows are the whole outline and no side pixels remain between them.
    if (h > 2)
    {
        cairo_rectangle(cr, r.left, r.top + 1, 1, h - 2);
        cairo_rectangle(cr, r.right, r.top + 1, 1, h - 2);
    }
    cairo_fill(cr);
}

// From (0, 0) to (3, 1) the error starts at 2 and the pixels are (0, 0), (1, 0), (2, 1) and (3,
// 1).
void CDrawContext::lineTo(const CPoint& point)
{
    // Bresenham's pixels from the pen to the point, both ends included.
    long x0 = pen.x + offset.x, y0 = pen.y + offset.y;
    const long x1 = point.x + offset.x, y1 = point.y + offset.y;
    const long dx = std::labs(x1 - x0), dy = -std::labs(y1 - y0);
    const long sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    long error = dx + dy;
    selectColor(frameColor);
    for (;;)
    {
        // Plotted before the end test, so a line to the pen's own position still gives one pixel.
        cairo_rectangle(cr, x0, y0, 1, 1);
        if (x0 == x1 && y0 == y1)
            break;
        // Taken once for both tests, since the first one changes error.
        const long e2 = 2 * error;
        if (e2 >= dy)
        {
            error += dy;
            x0 += sx;
        }
        if (e2 <= dx)
        {
            error += dx;
            y0 += sy;
        }
    }
    // All pixels form one path filled once. The pen is then kept without the offset, ready for the
    // next lineTo.
    cairo_fill(cr);
    pen = point;
}

void CDrawContext::drawString(const char* text, const CRect& rect, bool opaque, CHoriTxtAlign align)
{
    if (text == nullptr)
        return;
    if (CDrawObserver* o = observer())
    {
        CRect r = rect;
        r.offset(offset.x, offset.y);
        o->textDrawn({this, text, r, fontId, fontSize, fontStyle, fontColor, align, opaque});
    }
    // fillRect adds the offset itself, so it gets the untouched rect. This comes before the
    // empty-text test: an opaque empty string still clears its area.
    if (opaque)
        fillRect(rect);
    CRect r = rect;
    r.offset(offset.x, offset.y);
    const CRect area = intersection(r, clipRect);
    if (area.isEmpty() || text[0] == 0)
        return;

    // The save and restore pair confines the narrower clip, font and colour to this string.
    cairo_save(cr);
    cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
    cairo_clip(cr);
    cairo_set_font_face(cr, fontFace(fontStyle & kBoldFace));
    cairo_set_font_size(cr, fontSize);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    double x = r.left;
    // Whole-pixel starts: for left 10, right 110 and an advance of 40.5, centred text starts at 39
    // and right-aligned text at 69. Text wider than rect starts left of it when centred and is cut
    // at both ends.
    if (align == kCenterText)
        x = r.left + std::floor((r.width() - extents.x_advance) / 2.0);
    else if (align == kRightText)
        x = r.right - std::ceil(extents.x_advance);
    // The baseline, not the top of the text: height 20 with ascent 11 and descent 3 puts it 14
    // below the top.
    const double y =
        r.top + std::floor((r.height() - (font.ascent + font.descent)) / 2.0 + font.ascent);
    selectColor(fontColor);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text);
    cairo_restore(cr);
}

// Measures with the same face and size as drawString and rounds up, so 40.2 gives 41.
long CDrawContext::getStringWidth(const char* text)
{
    if (text == nullptr)
        return 0;
    cairo_save(cr);
    cairo_set_font_face(cr, fontFace(fontStyle & kBoldFace));
    cairo_set_font_size(cr, fontSize);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text, &extents);
    cairo_restore(cr);
    return static_cast<long>(std::ceil(extents.x_advance));
}

long CDrawContext::getMouseButtons()
{
    return frame != nullptr ? frame->getMouseButtons() : 0;
}

void CDrawContext::getMouseLocation(CPoint& where)
{
    where = CPoint(0, 0);
    if (frame == nullptr)
        return;
    frame->getCurrentLocation(where);
    // Every context's image lies where the frame's window does: the frame's own context draws
    // in frame coordinates through its offset, the others in window pixels.
    CCoord x = 0, y = 0;
    // With the frame at (100, 50) and the pointer at (130, 70), the frame's context, offset (-100,
    // -50), gets (130, 70); a context with no offset gets (30, 20).
    frame->getPosition(x, y);
    where.offset(-x - offset.x, -y - offset.y);
}

CColor CDrawContext::getPixel(long x, long y) const
{
    // Coordinates are image pixels, without the offset. Alpha 0 tells a point outside the image
    // from a real pixel, which has 255.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return CColor{0, 0, 0, 0};
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const uint32_t word = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
    return CColor{static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 8),
                  static_cast<unsigned char>(word), 255};
}

bool CDrawContext::writePng(const char* path) const
{
    cairo_surface_flush(surface);
    return cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
}

void CDrawContext::flush() const
{
    cairo_surface_flush(surface);
}

void CDrawContext::drawBitmap(CBitmap& bitmap, const CRect& dest, const CPoint& sourceOffset,
                              CBlitMode mode, int alpha)
{
    if (CDrawObserver* o = observer())
    {
        CRect r = dest;
        r.offset(offset.x, offset.y);
        o->bitmapDrawn({this, bitmap.getResourceId(), r, sourceOffset, mode, alpha});
    }
    cairo_surface_t* source = bitmap.surfaceFor(mode);
    CRect r = dest;
    r.offset(offset.x, offset.y);
    const CRect area = intersection(r, clipRect);
    if (source == nullptr || area.isEmpty())
        return;
    cairo_save(cr);
    cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
    cairo_clip(cr);
    // Placed from r, not from the clipped area, so clipping does not shift the picture. With r.top
    // 10 and a source offset of 120, the bitmap's top lies at -110 and its row 120 lands on row
    // 10.
    cairo_set_source_surface(cr, source, r.left - sourceOffset.x, r.top - sourceOffset.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    // alpha counts in this mode only; values below 0 are taken as 0, and 255 or more paints
    // plainly.
    if (mode == CBlitMode::AlphaBlend && alpha < 255)
        cairo_paint_with_alpha(cr, (alpha < 0 ? 0 : alpha) / 255.0);
    else
        cairo_paint(cr);
    cairo_restore(cr);
}

COffscreenContext::COffscreenContext(CFrame* frame, long width, long height,
                                     const CColor& background)
    : CDrawContext(frame, width, height)
{
    selectColor(background);
    // SOURCE replaces the pixels instead of blending over the black start; OVER is put back so
    // that later drawing blends.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void COffscreenContext::copyFrom(CDrawContext* dest, CRect destRect, CPoint sourceOffset)
{
    if (dest == nullptr)
        return;
    cairo_surface_flush(surface);
    // The target's offset applies to destRect only; sourceOffset is in this image's own pixels,
    // whatever offset this context has.
    destRect.offset(dest->offset.x, dest->offset.y);
    const CRect area = intersection(destRect, dest->clipRect);
    if (area.isEmpty())
        return;
    cairo_t* target = dest->cr;
    cairo_save(target);
    cairo_rectangle(target, area.left, area.top, area.width(), area.height());
    cairo_clip(target);
    cairo_set_source_surface(target, surface, destRect.left - sourceOffset.x,
                             destRect.top - sourceOffset.y);
    cairo_set_operator(target, CAIRO_OPERATOR_SOURCE);
    cairo_paint(target);
    cairo_restore(target);
}
