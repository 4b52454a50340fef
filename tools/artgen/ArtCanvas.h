#pragma once

// Drawing helpers of the art generator: image surfaces, the house palette, lettering from the
// DejaVu font files at their fixed paths (never a font lookup), and the few shapes every picture
// shares. Everything is deterministic: the same program draws the same pixels on every run.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>

namespace artgen
{
struct Rgb
{
    double r;
    double g;
    double b;
};

constexpr Rgb rgb(int r, int g, int b)
{
    return {r / 255.0, g / 255.0, b / 255.0};
}

// The house palette: graphite panels, warm ivory lettering, an amber accent, red lamps.
namespace palette
{
inline constexpr Rgb kPanelTop = rgb(58, 62, 68);
inline constexpr Rgb kPanelBottom = rgb(40, 43, 48);
inline constexpr Rgb kPlate = rgb(48, 52, 58);
inline constexpr Rgb kPlateEdge = rgb(24, 26, 29);
inline constexpr Rgb kHighlight = rgb(96, 102, 110);
inline constexpr Rgb kLabel = rgb(232, 226, 212);
inline constexpr Rgb kLabelDim = rgb(164, 160, 150);
inline constexpr Rgb kAccent = rgb(240, 166, 52);
inline constexpr Rgb kAccentDim = rgb(120, 84, 32);
inline constexpr Rgb kLampOff = rgb(70, 20, 18);
inline constexpr Rgb kLampOn = rgb(255, 64, 40);
inline constexpr Rgb kDisplay = rgb(14, 20, 16);
inline constexpr Rgb kKeybed = rgb(16, 17, 19);
} // namespace palette

struct SurfaceDeleter
{
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct ContextDeleter
{
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// An opaque 24-bit image (the alpha byte unused).
Surface makeImage(int width, int height);
Context drawOn(const Surface& surface);

// The pixel at (x, y) as 0xRRGGBB, and its replacement.
uint32_t pixelAt(cairo_surface_t* s, int x, int y);
void setPixel(cairo_surface_t* s, int x, int y, uint32_t rgb);

// Copies the rectangle (sx, sy, w, h) of `from` to (dx, dy) of `to`.
void copyRect(cairo_surface_t* from, int sx, int sy, int w, int h, cairo_surface_t* to, int dx,
              int dy);

void setColour(cairo_t* cr, Rgb c, double alpha = 1.0);
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

enum class Font
{
    Regular,
    Bold
};
enum class Align
{
    Left,
    Centre,
    Right
};

struct TextStyle
{
    Font font = Font::Bold;
    double size = 10;      // pixels, the em size
    double condense = 1.0; // horizontal scale: below 1 narrows the letters
    double tracking = 0.0; // extra pixels between letters
    Rgb colour = palette::kLabel;
};

// Opens the font files; false (with a message) when one is missing.
bool loadFonts();
// The advance width of `text` in `style`.
double textWidth(cairo_t* cr, const std::string& text, const TextStyle& style);
// Draws `text` with its baseline at `baseline`, aligned on `x`.
void drawText(cairo_t* cr, const std::string& text, double x, double baseline,
              const TextStyle& style, Align align = Align::Centre);
// The largest size at most `style.size` at which `text` fits in `maxWidth`.
TextStyle fitText(cairo_t* cr, const std::string& text, TextStyle style, double maxWidth);

// A deterministic hash of integers, for the panel's grain.
uint32_t hash(uint32_t a, uint32_t b);

// Writes `surface` as an 8-bit RGB PNG; false on failure.
bool writePng(cairo_surface_t* surface, const std::string& path);
} // namespace artgen
