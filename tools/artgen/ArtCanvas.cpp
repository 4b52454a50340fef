/*
 * Draws on in-memory 32-bit images through cairo and FreeType, and stores the result with libpng.
 * A caller loads the fonts once, makes an image, opens a context on it and draws, then reads
 * pixels back or writes the file. The library handle and the two faces are state shared by all
 * lettering, so text needs a successful font load first. Measuring and drawing text go through one
 * font setup, which keeps a measured width in step with what is drawn.
 */
#include "ArtCanvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace artgen
{
namespace
{
// The lettering: the DejaVu faces of Debian's fonts-dejavu-core, by their fixed paths.
constexpr const char* kRegularFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Filled by loadFonts and kept until the program ends; a non-null value marks a step already done.
FT_Library library = nullptr;
cairo_font_face_t* regularFace = nullptr;
cairo_font_face_t* boldFace = nullptr;

cairo_font_face_t* openFace(const char* path)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, 0, &face) != 0)
    {
        std::fprintf(stderr, "artgen: cannot open the font %s\n", path);
        return nullptr;
    }
    // The face lives as long as the program: the cairo face keeps using it.
    return cairo_ft_font_face_create_for_ft_face(face, 0);
}

// With a null face cairo would fall back to its default font, so loadFonts has to succeed before
// this runs.
void selectFont(cairo_t* cr, const TextStyle& style)
{
    cairo_set_font_face(cr, style.font == Font::Bold ? boldFace : regularFace);
    cairo_matrix_t m;
    // Width and height scale separately: size 10 with condense 0.8 gives an em 8 pixels wide and
    // 10 high.
    cairo_matrix_init_scale(&m, style.size * style.condense, style.size);
    cairo_set_font_matrix(cr, &m);
    // Grey antialiasing and light hinting, fixed, whatever the machine's font settings are.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    // Advances stay unrounded, so the small steps fitText takes show up in the measured width.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}
} // namespace

Surface makeImage(int width, int height)
{
    return Surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
}

Context drawOn(const Surface& surface)
{
    return Context(cairo_create(surface.get()));
}

// The coordinates must lie inside the image. The flush brings pending drawing into memory before
// the direct read, and the mask drops the unused top byte so that results compare equal to plain
// 0xRRGGBB values.
uint32_t pixelAt(cairo_surface_t* s, int x, int y)
{
    cairo_surface_flush(s);
    const unsigned char* row =
        cairo_image_surface_get_data(s) + std::ptrdiff_t(y) * cairo_image_surface_get_stride(s);
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}

void setPixel(cairo_surface_t* s, int x, int y, uint32_t value)
{
    cairo_surface_flush(s);
    unsigned char* row =
        cairo_image_surface_get_data(s) + std::ptrdiff_t(y) * cairo_image_surface_get_stride(s);
    reinterpret_cast<uint32_t*>(row)[x] = 0xFF000000u | (value & 0xFFFFFF);
    // Cairo has to be told about pixels changed behind its back, or later drawing may use stale
    // contents.
    cairo_surface_mark_dirty(s);
}

void copyRect(cairo_surface_t* from, int sx, int sy, int w, int h, cairo_surface_t* to, int dx,
              int dy)
{
    cairo_t* cr = cairo_create(to);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // The offset puts the source's origin where (sx, sy) lands on (dx, dy): with sx 30 and dx 5 it
    // is -25, so source column 30 appears at column 5.
    cairo_set_source_surface(cr, from, dx - sx, dy - sy);
    cairo_rectangle(cr, dx, dy, w, h);
    cairo_fill(cr);
    cairo_destroy(cr);
}

void setColour(cairo_t* cr, Rgb c, double alpha)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    const double pi = 3.14159265358979323846;
    // Without a new sub-path, a line would run from the current point to the first arc. Each later
    // arc is joined to the previous one by a straight edge, and closing the path adds the top
    // edge.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

// A repeated call opens just what is still missing.
bool loadFonts()
{
    if (library == nullptr && FT_Init_FreeType(&library) != 0)
        return false;
    if (regularFace == nullptr)
        regularFace = openFace(kRegularFontPath);
    if (boldFace == nullptr)
        boldFace = openFace(kBoldFontPath);
    return regularFace != nullptr && boldFace != nullptr;
}

double textWidth(cairo_t* cr, const std::string& text, const TextStyle& style)
{
    cairo_save(cr);
    selectFont(cr, style);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_restore(cr);
    // Tracking counts between letters, not after the last: five letters with tracking 2 add 8
    // pixels. The count is in bytes, so tracked text is taken to be ASCII.
    const double gaps = text.empty() ? 0.0 : double(text.size() - 1);
    return e.x_advance + style.tracking * gaps;
}

void drawText(cairo_t* cr, const std::string& text, double x, double baseline,
              const TextStyle& style, Align align)
{
    const double width = textWidth(cr, text, style);
    double left = x;
    if (align == Align::Centre)
        left = x - width / 2;
    else if (align == Align::Right)
        left = x - width;
    // Saving does not set aside the current path, so the caller should have none pending: the fill
    // below would paint it too.
    cairo_save(cr);
    selectFont(cr, style);
    setColour(cr, style.colour);
    // The letters are filled as outlines: the image surface would round each glyph to a whole
    // pixel, and small narrowed words would then space their letters unevenly.
    if (style.tracking == 0.0)
    {
        cairo_move_to(cr, left, baseline);
        cairo_text_path(cr, text.c_str());
    }
    else
    {
        double pen = left;
        for (char c : text)
        {
            const char one[2] = {c, 0};
            cairo_move_to(cr, pen, baseline);
            cairo_text_path(cr, one);
            cairo_text_extents_t e;
            cairo_text_extents(cr, one, &e);
            pen += e.x_advance + style.tracking;
        }
    }
    cairo_fill(cr);
    cairo_restore(cr);
}

// Both loops have a floor, condense near 0.74 and size 6, so a very long text can come back still
// wider than maxWidth.
TextStyle fitText(cairo_t* cr, const std::string& text, TextStyle style, double maxWidth)
{
    // Narrow the letters a little before making them smaller.
    while (style.condense > 0.74 && textWidth(cr, text, style) > maxWidth)
        style.condense -= 0.02;
    while (style.size > 6 && textWidth(cr, text, style) > maxWidth)
        style.size -= 0.25;
    return style;
}

// Unsigned arithmetic wraps by design. For a fixed a every step is reversible, so different values
// of b give different results.
uint32_t hash(uint32_t a, uint32_t b)
{
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

bool writePng(cairo_surface_t* surface, const std::string& path)
{
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);

    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png != nullptr && info != nullptr;
    std::vector<unsigned char> row(std::size_t(width) * 3);
    // A libpng error jumps back here with a non-zero value and lands in the else branch. The row
    // buffer is created earlier so that the jump does not skip its destructor.
    if (ok && setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        // A fast level: the build runs this on every change, and the decoder does not care.
        png_set_compression_level(png, 3);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
        {
            const uint32_t* src =
                reinterpret_cast<const uint32_t*>(data + std::ptrdiff_t(y) * stride);
            for (int x = 0; x < width; ++x)
            {
                // The pixel 0xF0A634 becomes the bytes F0, A6, 34, whatever the machine's byte
                // order.
                row[3 * x] = (src[x] >> 16) & 0xFF;
                row[3 * x + 1] = (src[x] >> 8) & 0xFF;
                row[3 * x + 2] = src[x] & 0xFF;
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, info);
    }
    else
        ok = false;
    png_destroy_write_struct(&png, &info);
    // Closing comes first in the condition so that it happens after a failure too, and it catches
    // buffered data that could not be written.
    return std::fclose(file) == 0 && ok;
}
} // namespace artgen
