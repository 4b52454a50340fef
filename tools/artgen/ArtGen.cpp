// artgen OUT
//
// Draws every bitmap the toolkit and the editor load and writes, into OUT:
//     png/<id>.png       one 8-bit RGB picture per resource id, frames stacked vertically
//     manifest.txt       per bitmap its size and frames; per frame a probe point, the probe's
//                        colour and where the frame is magenta (a count and a hash of the mask)
//     ArtIndex.cpp       the pictures, included byte for byte into the instrument library, and
//                        the table from resource id to picture
//     contact-sheet.png  every bitmap on one sheet, for people to look at
//     page-closed.png, page-open.png
//                        both pages composed from the background and every strip
//
// Nothing depends on the machine or the moment: the lettering comes from fixed font files and no
// number is random, so two runs write the same bytes.
//
// Probe points. Each frame gets one pixel whose colour no other frame shown on the same page has
// at its probe: the picture's own colour there, with its low four bits of each channel replaced
// by a code unique on the page. Tests find the frame a widget shows by reading that pixel.

#include "ArtCanvas.h"
#include "ArtOutputs.h"
#include "BarArt.h"
#include "BitmapTable.h"
#include "ControlArt.h"
#include "FoldArt.h"
#include "PageArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace artgen;

namespace
{
bool nearMagenta(uint32_t c)
{
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > 190 && b > 190 && g < 70;
}

// The page a widget's strip is shown on, the one its background is baked from.
cairo_surface_t* pageOf(const layout::Placement& p, cairo_surface_t* closed, cairo_surface_t* open)
{
    return p.panel == &layout::kOpenControlPanel ? open : closed;
}

bool isBipolar(int parameter)
{
    return parameter == 2 || parameter == 16 || parameter == 17 ||
           (parameter >= 36 && parameter <= 41);
}

// Composites a layer drawn on a clear surface over `under`: where the layer covers at least half
// a pixel the result is the layer over the page, elsewhere exact magenta.
void keyLayer(cairo_surface_t* layer, cairo_surface_t* under, cairo_surface_t* out, int x0, int y0,
              int w, int h)
{
    cairo_surface_flush(layer);
    cairo_surface_flush(under);
    cairo_surface_flush(out);
    const unsigned char* L = cairo_image_surface_get_data(layer);
    const unsigned char* U = cairo_image_surface_get_data(under);
    unsigned char* O = cairo_image_surface_get_data(out);
    const int ls = cairo_image_surface_get_stride(layer);
    const int us = cairo_image_surface_get_stride(under);
    const int os = cairo_image_surface_get_stride(out);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const uint32_t l = reinterpret_cast<const uint32_t*>(L + y * ls)[x];
            const uint32_t u = reinterpret_cast<const uint32_t*>(U + y * us)[x];
            uint32_t& o = reinterpret_cast<uint32_t*>(O + (y0 + y) * os)[x0 + x];
            const uint32_t a = l >> 24;
            if (a < 128)
            {
                o = 0xFF000000u | kMagenta;
                continue;
            }
            // Premultiplied: result = layer + under * (1 - a).
            uint32_t v = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8)
            {
                const uint32_t lc = (l >> shift) & 0xFF;
                const uint32_t uc = (u >> shift) & 0xFF;
                const uint32_t c = std::min<uint32_t>(255, lc + (uc * (255 - a) + 127) / 255);
                v |= c << shift;
            }
            o = v;
        }
    cairo_surface_mark_dirty(out);
}

class Generator
{
public:
    bool run(const fs::path& out);

private:
    Surface closedPage;
    Surface openPage;
    std::vector<Picture> pictures;

    Surface crop(cairo_surface_t* page, int x, int y, int w, int h)
    {
        Surface s = makeImage(w, h);
        copyRect(page, x, y, w, h, s.get(), 0, 0);
        return s;
    }

    Surface plain(int w, int h, Rgb colour)
    {
        Surface s = makeImage(w, h);
        Context cr = drawOn(s);
        setColour(cr.get(), colour);
        cairo_paint(cr.get());
        return s;
    }

    // The page under a placed widget, or a plain plate for a strip no panel places.
    Surface underWidget(const layout::BitmapInfo& b)
    {
        const layout::Placement p = layout::findPlacement(b);
        if (p.widget == nullptr)
            return plain(b.width, b.frameHeight, palette::kPlate);
        return crop(pageOf(p, closedPage.get(), openPage.get()), p.widget->x,
                    p.widget->y + p.panel->backgroundTop, b.width, b.frameHeight);
    }

    template <typename Draw> void opaqueFrames(Picture& pic, Surface under, Draw draw)
    {
        const layout::BitmapInfo& b = *pic.info;
        for (int f = 0; f < b.frameCount; ++f)
        {
            copyRect(under.get(), 0, 0, b.width, b.frameHeight, pic.surface.get(), 0,
                     f * b.frameHeight);
            Context cr = drawOn(pic.surface);
            cairo_rectangle(cr.get(), 0, f * b.frameHeight, b.width, b.frameHeight);
            cairo_clip(cr.get());
            cairo_translate(cr.get(), 0, f * b.frameHeight);
            draw(cr.get(), f);
        }
    }

    template <typename Draw> void keyedFrames(Picture& pic, Surface under, Draw draw)
    {
        const layout::BitmapInfo& b = *pic.info;
        for (int f = 0; f < b.frameCount; ++f)
        {
            Surface layer(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.width, b.frameHeight));
            {
                Context cr = drawOn(layer);
                draw(cr.get(), f);
            }
            keyLayer(layer.get(), under.get(), pic.surface.get(), 0, f * b.frameHeight, b.width,
                     b.frameHeight);
        }
    }

    void drawKnobStrip(Picture& pic)
    {
        const layout::BitmapInfo& b = *pic.info;
        const layout::KnobStyleRow& style = layout::kKnobStyles[b.style];
        const layout::Placement p = layout::findPlacement(b);
        const int parameter = p.widget ? p.widget->parameter : -1;
        const bool wheel = !style.circularAllowed;
        const KnobLook look = style.frameCount <= 7  ? KnobLook::Selector
                              : isBipolar(parameter) ? KnobLook::Bipolar
                                                     : KnobLook::Unipolar;
        auto draw = [&](cairo_t* cr, int f)
        {
            const double t = double(f) / (b.frameCount - 1);
            if (wheel)
                drawWheel(cr, b.width, b.frameHeight, t, parameter == 12);
            else
                drawKnob(cr, b.width, b.frameHeight,
                         kKnobStartAngle + (kKnobEndAngle - kKnobStartAngle) * t, t, look);
        };
        if (b.transparent)
            keyedFrames(pic, underWidget(b), draw);
        else
            opaqueFrames(pic, underWidget(b), draw);
    }

    void drawSwitchStrip(Picture& pic)
    {
        const layout::BitmapInfo& b = *pic.info;
        const layout::SwitchStyleRow& style = layout::kSwitchStyles[b.style];
        if (style.lamp)
        {
            opaqueFrames(pic, underWidget(b),
                         [&](cairo_t* cr, int f) { drawLamp(cr, b.width, b.frameHeight, f == 1); });
            return;
        }
        keyedFrames(pic, underWidget(b),
                    [&](cairo_t* cr, int f)
                    {
                        // A reversed strip shows state s in frame states - 1 - s.
                        const int state = style.reversed ? style.states - 1 - f : f;
                        drawSwitch(cr, b.width, b.frameHeight, state, style.states,
                                   style.clickMode == 1);
                    });
    }

    void drawKey(Picture& pic)
    {
        const layout::BitmapInfo& b = *pic.info;
        const bool black = b.id == 7009;
        // White keys meet the dark key bed at their rounded corners, black keys the white keys.
        Surface under =
            plain(b.width, b.frameHeight, black ? rgb(238, 235, 228) : palette::kKeybed);
        keyedFrames(pic, std::move(under),
                    [&](cairo_t* cr, int f)
                    {
                        if (black)
                            drawBlackKey(cr, b.width, b.frameHeight, f == 1);
                        else
                            drawWhiteKey(cr, b.width, b.frameHeight, f);
                    });
    }

    void drawSliderHandlePicture(Picture& pic)
    {
        const layout::BitmapInfo& b = *pic.info;
        const layout::WidgetRow* slider = nullptr;
        for (int i = 0; i < layout::kOpenControlPanel.count && !slider; ++i)
            if (layout::kOpenControlPanel.rows[i].kind == layout::WidgetKind::Slider)
                slider = &layout::kOpenControlPanel.rows[i];
        Surface under = crop(openPage.get(), slider->x, slider->y + layout::kBarHeight + 18,
                             b.width, b.frameHeight);
        keyedFrames(pic, std::move(under),
                    [&](cairo_t* cr, int) { drawSliderHandle(cr, b.width, b.frameHeight); });
    }

    void drawBarPicture(Picture& pic)
    {
        const layout::BitmapInfo& b = *pic.info;
        const layout::BarControlRow* control = nullptr;
        for (const layout::BarControlRow& c : layout::kBarControls)
            if (!control && (c.bitmap == b.id || c.secondBitmap == b.id))
                control = &c;
        for (int f = 0; f < b.frameCount; ++f)
        {
            Context cr = drawOn(pic.surface);
            cairo_translate(cr.get(), 0, f * b.frameHeight);
            cairo_rectangle(cr.get(), 0, 0, b.width, b.frameHeight);
            cairo_clip(cr.get());
            drawBarFrame(cr.get(), b, *control, f, openPage.get());
        }
    }

    void draw(Picture& pic)
    {
        const layout::BitmapInfo& b = *pic.info;
        pic.surface = makeImage(b.width, b.height());
        switch (b.kind)
        {
        case layout::BitmapKind::Background:
            copyRect(b.id == layout::kOpenBackground ? openPage.get() : closedPage.get(), 0, 0,
                     b.width, b.height(), pic.surface.get(), 0, 0);
            break;
        case layout::BitmapKind::FoldFrame:
            pic.surface =
                drawFoldFrame(b.id - layout::kFirstFoldFrame, closedPage.get(), openPage.get());
            break;
        case layout::BitmapKind::KnobStrip:
            drawKnobStrip(pic);
            break;
        case layout::BitmapKind::SwitchStrip:
        case layout::BitmapKind::LampStrip:
            drawSwitchStrip(pic);
            break;
        case layout::BitmapKind::SliderHandle:
            drawSliderHandlePicture(pic);
            break;
        case layout::BitmapKind::Key:
            drawKey(pic);
            break;
        case layout::BitmapKind::BarControl:
            drawBarPicture(pic);
            break;
        }
    }

    // The preferred probe of a frame: a knob's skirt under its centre (no pointer passes there),
    // the middle of anything else; the nearest non-magenta pixel to it when it is keyed away.
    void chooseProbe(Picture& pic, int f, FrameRecord& r)
    {
        const layout::BitmapInfo& b = *pic.info;
        int px = b.width / 2;
        int py = b.frameHeight / 2;
        if (b.kind == layout::BitmapKind::KnobStrip && layout::kKnobStyles[b.style].circularAllowed)
            py = int(b.frameHeight / 2.0 +
                     0.55 * knobBodyRadius(b.width, b.frameHeight,
                                           layout::kKnobStyles[b.style].frameCount <= 7
                                               ? KnobLook::Selector
                                               : KnobLook::Unipolar));
        else if (b.kind == layout::BitmapKind::Background)
        {
            px = 4;
            py = 30; // above every widget, outside the keyboard rows both pages share
        }
        else if (b.kind == layout::BitmapKind::FoldFrame)
        {
            px = 4;
            py = 4;
        }
        else if (b.kind == layout::BitmapKind::Key)
            py = b.frameHeight - 2; // in the front lip, where a changed pixel does not show
        cairo_surface_t* s = pic.surface.get();
        const int y0 = f * b.frameHeight;
        int best = -1;
        for (int d = 0; d < b.width + b.frameHeight && best < 0; ++d)
            for (int y = std::max(0, py - d); y <= std::min(b.frameHeight - 1, py + d) && best < 0;
                 ++y)
                for (int x = std::max(0, px - d); x <= std::min(b.width - 1, px + d); ++x)
                    if (pixelAt(s, x, y0 + y) != kMagenta)
                    {
                        best = y * b.width + x;
                        break;
                    }
        r.probeX = best % b.width;
        r.probeY = best / b.width;
    }

    bool placeProbes();
    bool measureMasks();
};

bool Generator::placeProbes()
{
    // Codes of the frames both pages show first, then each page's own from where those end; the
    // fold frames count apart.
    const int both = layout::kClosedPage | layout::kOpenPage;
    int shared = 0, closed = 0, open = 0, between = 0;
    for (int pages : {both, layout::kClosedPage, layout::kOpenPage, layout::kBetweenPages})
    {
        if (pages == layout::kClosedPage)
            closed = open = shared;
        for (Picture& pic : pictures)
        {
            if (layout::pagesShowing(*pic.info) != pages)
                continue;
            for (int f = 0; f < pic.info->frameCount; ++f)
            {
                const int code = pages == both                  ? shared++
                                 : pages == layout::kClosedPage ? closed++
                                 : pages == layout::kOpenPage   ? open++
                                                                : between++;
                if (code >= 4096)
                {
                    std::fprintf(stderr, "artgen: more frames on a page than probe codes\n");
                    return false;
                }
                FrameRecord& r = pic.frames[f];
                chooseProbe(pic, f, r);
                const int y = f * pic.info->frameHeight + r.probeY;
                const uint32_t c = pixelAt(pic.surface.get(), r.probeX, y);
                r.probeColour = (c & 0xF0F0F0) | ((code >> 8) & 0xF) << 16 |
                                ((code >> 4) & 0xF) << 8 | (code & 0xF);
                if (r.probeColour == kMagenta || nearMagenta(r.probeColour))
                {
                    std::fprintf(stderr, "artgen: probe of %d frame %d is near magenta\n",
                                 pic.info->id, f);
                    return false;
                }
                setPixel(pic.surface.get(), r.probeX, y, r.probeColour);
            }
        }
    }
    return true;
}

bool Generator::measureMasks()
{
    for (Picture& pic : pictures)
    {
        const layout::BitmapInfo& b = *pic.info;
        for (int f = 0; f < b.frameCount; ++f)
        {
            FrameRecord& r = pic.frames[f];
            uint64_t h = 1469598103934665603ull; // FNV-1a over the mask, a byte per pixel
            for (int y = 0; y < b.frameHeight; ++y)
                for (int x = 0; x < b.width; ++x)
                {
                    const uint32_t c = pixelAt(pic.surface.get(), x, f * b.frameHeight + y);
                    const bool keyed = c == kMagenta;
                    if (!keyed && nearMagenta(c))
                    {
                        std::fprintf(stderr, "artgen: %d frame %d has near-magenta at %d,%d\n",
                                     b.id, f, x, y);
                        return false;
                    }
                    if (keyed && !b.transparent)
                    {
                        std::fprintf(stderr, "artgen: opaque %d holds magenta\n", b.id);
                        return false;
                    }
                    r.magentaCount += keyed;
                    h = (h ^ (keyed ? 1u : 0u)) * 1099511628211ull;
                }
            r.maskHash = h;
        }
    }
    return true;
}

bool Generator::run(const fs::path& out)
{
    if (!loadFonts())
        return false;
    fs::create_directories(out / "png");
    closedPage = drawPageBackground(Page::Closed);
    openPage = drawPageBackground(Page::Open);
    // The bar's strip and the keyboard panel are one picture on both pages.
    copyRect(openPage.get(), 0, 0, layout::kWindowWidth, layout::kBarHeight, closedPage.get(), 0,
             0);
    copyRect(openPage.get(), 0, layout::kKeyboardPanelTop, layout::kWindowWidth,
             layout::kKeyboardPanelHeight, closedPage.get(), 0, layout::kKeyboardPanelTop);

    pictures.resize(layout::kBitmapCount);
    for (int i = 0; i < layout::kBitmapCount; ++i)
    {
        pictures[i].info = &layout::kBitmaps[i];
        pictures[i].frames.resize(layout::kBitmaps[i].frameCount);
        draw(pictures[i]);
    }
    // The fold shows both panels with their widgets at rest: while it runs, the frames are all
    // there is to see.
    const Surface closedAtRest = composePage(pictures, closedPage.get(), false, false);
    const Surface openAtRest = composePage(pictures, openPage.get(), true, false);
    for (Picture& pic : pictures)
        if (pic.info->kind == layout::BitmapKind::FoldFrame)
            pic.surface = drawFoldFrame(pic.info->id - layout::kFirstFoldFrame, closedAtRest.get(),
                                        openAtRest.get());
    if (!placeProbes() || !measureMasks())
        return false;
    for (const Picture& pic : pictures)
        if (!writePng(pic.surface.get(),
                      (out / "png" / (std::to_string(pic.info->id) + ".png")).string()))
        {
            std::fprintf(stderr, "artgen: cannot write the picture of %d\n", pic.info->id);
            return false;
        }
    return writeManifest(pictures, out) && writeEmbedding(pictures, out) &&
           writeContactSheet(pictures, out) &&
           writePageRender(pictures, closedPage.get(), false, out) &&
           writePageRender(pictures, openPage.get(), true, out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: artgen OUT\n");
        return 2;
    }
    Generator generator;
    return generator.run(argv[1]) ? 0 : 1;
}
