// Draws the program's icons: "tessaphon.ico" (16, 32, 48 and 64 pixels, 32-bit images with
// alpha) and its 64-pixel PNG for the desktop entry, and the icons of the two document types:
// a sound ("tessaphon-document.png") and a bank of sounds ("tessaphon-bank.png").
//
//     icongen OUT

#include "ArtCanvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace artgen;

constexpr double kPi = 3.14159265358979323846;

// A new cairo image starts fully transparent, so whatever the drawing leaves uncovered, such as
// the corners outside the rounded plate, stays see-through. Its colours are premultiplied by
// alpha, which iconImage has to undo.
Surface makeAlphaImage(int size)
{
    return Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
}

// The instrument's badge in a square of side s at (x, y): a graphite plate with an amber knob
// over a keyboard strip.
void drawBadge(cairo_t* cr, double x, double y, double s)
{
    const double r = s * 0.18;
    roundedRect(cr, x, y, s, s, r);
    cairo_pattern_t* plate = cairo_pattern_create_linear(0, y, 0, y + s);
    cairo_pattern_add_color_stop_rgb(plate, 0, palette::kPanelTop.r, palette::kPanelTop.g,
                                     palette::kPanelTop.b);
    cairo_pattern_add_color_stop_rgb(plate, 1, palette::kPanelBottom.r, palette::kPanelBottom.g,
                                     palette::kPanelBottom.b);
    cairo_set_source(cr, plate);
    // The path is kept so that the same outline can be stroked as the plate's edge; a plain fill
    // would drop it and leave nothing to stroke.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(plate);
    setColour(cr, palette::kPlateEdge);
    cairo_set_line_width(cr, std::max(1.0, s / 32));
    cairo_stroke(cr);

    // The keys along the bottom: ivory with black keys between.
    const double keysTop = y + s * 0.70;
    const double keysBottom = y + s * 0.88;
    const double left = x + s * 0.12;
    const double width = s * 0.76;
    setColour(cr, palette::kLabel);
    cairo_rectangle(cr, left, keysTop, width, keysBottom - keysTop);
    cairo_fill(cr);
    // Below 24 pixels the strip shows four keys and no black ones, as seven would run together. Of
    // the program icons, 16 pixels gives a side of 15 and takes four keys, while 32 gives 28 and
    // takes seven.
    const int whites = s >= 24 ? 7 : 4;
    const double key = width / whites;
    setColour(cr, palette::kKeybed);
    cairo_set_line_width(cr, std::max(0.6, s / 64));
    for (int i = 1; i < whites; ++i)
    {
        cairo_move_to(cr, left + i * key, keysTop);
        cairo_line_to(cr, left + i * key, keysBottom);
    }
    cairo_stroke(cr);
    if (s >= 24)
    {
        // Each black key is centred on the line between two white ones. The third line has none,
        // which gives the two-and-three grouping of a real octave.
        for (int i : {1, 2, 4, 5, 6})
        {
            cairo_rectangle(cr, left + i * key - key * 0.3, keysTop, key * 0.6,
                            (keysBottom - keysTop) * 0.6);
        }
        cairo_fill(cr);
    }

    // The knob: a dark cap in an amber ring, its pointer up and to the right.
    const double cx = x + s * 0.5;
    const double cy = y + s * 0.38;
    const double ring = s * 0.25;
    cairo_set_line_width(cr, std::max(1.5, s * 0.07));
    // Angles grow clockwise here because y points down, so 0.75 pi is lower left and 2.25 pi lower
    // right, leaving the gap at the bottom. The bright arc drawn over this dim one stops at 1.8
    // pi, 70 percent of the sweep, and the pointer uses the same angle.
    setColour(cr, palette::kAccentDim);
    cairo_arc(cr, cx, cy, ring, kPi * 0.75, kPi * 2.25);
    cairo_stroke(cr);
    setColour(cr, palette::kAccent);
    cairo_arc(cr, cx, cy, ring, kPi * 0.75, kPi * 1.8);
    cairo_stroke(cr);
    setColour(cr, palette::kKeybed);
    cairo_arc(cr, cx, cy, ring * 0.62, 0, 2 * kPi);
    cairo_fill(cr);
    setColour(cr, palette::kLabel);
    cairo_set_line_width(cr, std::max(1.0, s * 0.045));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + ring * 0.55 * std::cos(kPi * 1.8),
                  cy + ring * 0.55 * std::sin(kPi * 1.8));
    cairo_stroke(cr);
    // The line cap belongs to the context and outlasts this call, so it is set back for whatever
    // is drawn next.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

Surface programIcon(int size)
{
    Surface icon = makeAlphaImage(size);
    Context cr = drawOn(icon);
    // At 16 pixels the margin of 0.5 puts the one-pixel edge stroke exactly on the outermost
    // pixels, where it stays sharp. Larger sizes keep a sixteenth clear: 64 gives a margin of 4
    // and a badge of 56.
    const double margin = size >= 32 ? size / 16.0 : 0.5;
    drawBadge(cr.get(), margin, margin, size - 2 * margin);
    return icon;
}

// A page with a folded corner at (x, y), w x h.
void drawPage(cairo_t* cr, double x, double y, double w, double h)
{
    const double fold = w * 0.28;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w - fold, y);
    cairo_line_to(cr, x + w, y + fold);
    cairo_line_to(cr, x + w, y + h);
    cairo_line_to(cr, x, y + h);
    cairo_close_path(cr);
    setColour(cr, rgb(246, 243, 236));
    cairo_fill_preserve(cr);
    setColour(cr, rgb(120, 116, 108));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_move_to(cr, x + w - fold, y);
    cairo_line_to(cr, x + w - fold, y + fold);
    cairo_line_to(cr, x + w, y + fold);
    cairo_close_path(cr);
    setColour(cr, rgb(214, 208, 196));
    cairo_fill_preserve(cr);
    setColour(cr, rgb(120, 116, 108));
    cairo_stroke(cr);
}

Surface documentIcon(bool bank)
{
    constexpr int kSize = 64;
    Surface icon = makeAlphaImage(kSize);
    Context cr = drawOn(icon);
    if (bank)
    {
        // Three pages fanned: a bank of sounds.
        drawPage(cr.get(), 14, 2, 38, 48);
        drawPage(cr.get(), 11, 6, 38, 50);
        drawPage(cr.get(), 8, 10, 38, 52);
        drawBadge(cr.get(), 13, 24, 28);
    }
    else
    {
        drawPage(cr.get(), 11, 3, 42, 58);
        drawBadge(cr.get(), 17, 20, 30);
    }
    return icon;
}

// Writes the low byte first whatever the host's byte order, and drops bits above the sixteenth.
// put32 builds on it, low half first.
void put16(std::string& out, unsigned value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// One image of an icon file: a 32-bit bitmap, bottom row first, straight (not premultiplied)
// alpha, then an empty mask.
std::string iconImage(cairo_surface_t* surface)
{
    // Drawing still pending in cairo must reach the pixel memory before it is read directly.
    cairo_surface_flush(surface);
    const int size = cairo_image_surface_get_width(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // The mask has one bit per pixel, each row padded to a multiple of four bytes: 4 bytes for 16
    // pixels, 8 for 48 and also 8 for 64.
    const int maskRow = ((size + 31) / 32) * 4;
    std::string out;
    put32(out, 40);
    put32(out, uint32_t(size));
    // The height is doubled because it counts the colour rows and the mask rows together.
    put32(out, uint32_t(size * 2));
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    put32(out, uint32_t(size * size * 4 + maskRow * size));
    for (int i = 0; i < 4; ++i)
        put32(out, 0);
    for (int y = size - 1; y >= 0; --y)
    {
        // Rows are stepped by the stride, which may be wider than the pixels. Reading whole 32-bit
        // words lets the shifts below find the channels on either byte order.
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < size; ++x)
        {
            const uint32_t p = row[x];
            const unsigned a = p >> 24;
            // Divides the alpha back out with rounding: c = 64 at a = 128 gives (16320 + 64) / 128
            // = 128. Alpha 0 is handled apart, as it would divide by zero.
            auto straight = [a](unsigned c)
            { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
            out += char(straight(p & 0xFF));
            out += char(straight((p >> 8) & 0xFF));
            out += char(straight((p >> 16) & 0xFF));
            out += char(a);
        }
    }
    out.append(std::size_t(maskRow * size), '\0');
    return out;
}

bool writeIcon(const std::vector<Surface>& images, const std::string& path)
{
    std::string header;
    put16(header, 0);
    put16(header, 1);
    put16(header, unsigned(images.size()));
    std::string body;
    // Image data begins after the 6-byte header and a 16-byte entry per image. Four images give
    // 70; the 16-pixel one takes 40 + 1024 + 64 = 1128 bytes, so the second starts at 1198.
    // Entries and bodies must therefore be added in the same order.
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (const Surface& image : images)
    {
        const std::string bytes = iconImage(image.get());
        const int size = cairo_image_surface_get_width(image.get());
        // The side is stored in one byte, in which 0 means 256.
        header += char(size >= 256 ? 0 : size);
        header += char(size >= 256 ? 0 : size);
        header += char(0);
        header += char(0);
        put16(header, 1);
        put16(header, 32);
        put32(header, uint32_t(bytes.size()));
        put32(header, offset);
        offset += uint32_t(bytes.size());
        body += bytes;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << header << body;
    // Flushing first makes a failed open or a full disk show in the stream's state, so the result
    // covers the whole write.
    return bool(out.flush());
}

bool writeAlphaPng(const Surface& surface, const std::string& path)
{
    return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: icongen OUT\n");
        return 2;
    }
    const std::string out = argv[1];
    std::vector<Surface> sizes;
    for (int size : {16, 32, 48, 64})
        sizes.push_back(programIcon(size));
    // The largest size must stay last in the list, because the desktop PNG takes the back one. The
    // first failure skips the remaining files, but those already written stay.
    const bool ok = writeIcon(sizes, out + "/tessaphon.ico") &&
                    writeAlphaPng(sizes.back(), out + "/tessaphon.png") &&
                    writeAlphaPng(documentIcon(false), out + "/tessaphon-document.png") &&
                    writeAlphaPng(documentIcon(true), out + "/tessaphon-bank.png");
    if (!ok)
        std::fprintf(stderr, "icongen: cannot write the icons into %s\n", out.c_str());
    return ok ? 0 : 1;
}
