/*
 * Paints a single frame of a preset bar bitmap into a cairo context. drawBarFrame first copies the
 * part of the page that lies under the control, then picks a branch by bitmap id: the name field,
 * the MIDI lamp and the two step arrows return early, and what is left takes the button path.
 * There the control's kind, the frame and the second bitmap decide whether the key is sunk,
 * lookFor supplies word and icon, and commonFit settles the letter size. Nothing is kept between
 * calls except what the context holds, so the order of the fills decides what ends up on top.
 */
#include "BarArt.h"

#include <cmath>
#include <initializer_list>
#include <string>

namespace artgen
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

enum class Icon
{
    None,
    Disk,
    TwoDisks,
    DownArrow,
    UpArrow
};

// The word points at a string literal, so a copy of this struct stays valid after lookFor returns.
struct ButtonLook
{
    const char* word;
    Icon icon;
};

void drawDisk(cairo_t* cr, double x, double y, Rgb c)
{
    // A small floppy disk, 8 x 8.
    setColour(cr, c);
    cairo_move_to(cr, x, y);
    // The outline stops 1.5 short of the top right corner and cuts across it, which gives the disk
    // its clipped corner.
    cairo_line_to(cr, x + 6.5, y);
    cairo_line_to(cr, x + 8, y + 1.5);
    cairo_line_to(cr, x + 8, y + 8);
    cairo_line_to(cr, x, y + 8);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.75);
    // Both rectangles go into one path and are darkened by one fill; they span y + 0.8 to y + 3.2
    // and y + 4.6 to y + 7.4, so they don't touch.
    cairo_rectangle(cr, x + 2, y + 0.8, 3.6, 2.4);
    cairo_rectangle(cr, x + 1.5, y + 4.6, 5, 2.8);
    cairo_fill(cr);
}

void drawArrow(cairo_t* cr, double cx, double cy, double w, double h, bool down, Rgb c)
{
    setColour(cr, c);
    // The sign swaps base and tip about cy. With cy 14.5 and h 4.5, a down arrow has its base at
    // 12.25 and its tip at 16.75; an up arrow has them the other way round.
    const double d = down ? 1 : -1;
    cairo_move_to(cr, cx - w / 2, cy - d * h / 2);
    cairo_line_to(cr, cx + w / 2, cy - d * h / 2);
    cairo_line_to(cr, cx, cy + d * h / 2);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A raised key cap over the bar; pressed, it sinks and darkens.
void drawCap(cairo_t* cr, double w, double h, bool pressed)
{
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    // This dark backing reaches down to h while the cap painted over it ends at h - 1.5, so a
    // strip of shadow stays visible under the key.
    roundedRect(cr, 0.5, 0.5, w - 1, h - 0.5, 3);
    cairo_fill(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 1, 0, h - 1);
    // The gradient flips with the state: a raised cap is lighter at its top, a pressed one darker
    // there, so it reads as hollow.
    if (pressed)
    {
        cairo_pattern_add_color_stop_rgb(p, 0, 0.10, 0.105, 0.115);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.18, 0.19, 0.21);
    }
    else
    {
        cairo_pattern_add_color_stop_rgb(p, 0, 0.30, 0.32, 0.35);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.17, 0.18, 0.20);
    }
    cairo_set_source(cr, p);
    roundedRect(cr, 1, 1, w - 2, h - 2.5, 2.5);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    if (!pressed)
    {
        cairo_set_source_rgba(cr, 1, 1, 1, 0.14);
        cairo_rectangle(cr, 3, 1.5, w - 6, 1);
        cairo_fill(cr);
    }
}

// Ids 134, 146, 147 and 148 never get here, as drawBarFrame returns before the call. The frame
// matters for the page buttons 150 and 151 alone, whose word changes between frames.
ButtonLook lookFor(int id, int frame)
{
    switch (id)
    {
    case 129:
        return {"SAVE", Icon::Disk};
    case 130:
    case 131:
        return {"SAVE AS", Icon::TwoDisks};
    case 132:
    case 133:
        return {"BANK", Icon::DownArrow};
    case 135:
    case 136:
        return {"SUB BANK", Icon::DownArrow};
    case 137:
    case 138:
        return {"PRESET", Icon::DownArrow};
    case 139:
        return {"IMPORT", Icon::Disk};
    case 140:
    case 141:
        return {"EXPORT", Icon::Disk};
    case 144:
        return {"DELAY", Icon::None};
    case 145:
        return {"CHORUS", Icon::None};
    case 149:
        return {"MATRIX", Icon::None};
    case 150:
        return {frame == 0 ? "OPEN" : "CLOSE", Icon::DownArrow};
    case 151:
        return {frame == 0 ? "CLOSE" : "OPEN", Icon::UpArrow};
    default:
        return {"", Icon::None};
    }
}

// `word` in the size of its family, the largest at which every word of it fits `width`: the
// words stand equally tall, each as wide as it may be.
TextStyle commonFit(cairo_t* cr, TextStyle s, const char* word,
                    std::initializer_list<const char*> family, double width)
{
    TextStyle common = s;
    // Each word is fitted from the style the word before it left, so the result carries the limits
    // of the whole family.
    for (const char* w : family)
        common = fitText(cr, w, common, width);
    // Just the size is taken over; the other fields go back to those of `s`, and the last fit is
    // made for `word` alone.
    s.size = common.size;
    return fitText(cr, word, s, width);
}

void drawNameField(cairo_t* cr, double w, double h)
{
    setColour(cr, rgb(4, 5, 5));
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 1, 0, h - 1);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.025, 0.045, 0.03);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.06, 0.085, 0.065);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 1, 1, w - 2, h - 2);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    // Two dark rows along the top act as the shadow of the frame's upper edge and make the field
    // look recessed.
    cairo_rectangle(cr, 1, 1, w - 2, 2);
    cairo_fill(cr);
    // The recess's lower lip catches the light, as the bar's caps do above.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.10);
    cairo_rectangle(cr, 1, h - 2, w - 2, 1);
    cairo_fill(cr);
}

void drawMidiLamp(cairo_t* cr, double w, double h, bool lit)
{
    // The sunk cap is used whether lit or not, since it serves here as a housing and not as a key.
    drawCap(cr, w, h, true);
    const double cx = 8;
    const double cy = h / 2;
    if (lit)
    {
        // The halo reaches zero opacity at radius 7, the same radius as the arc filled with it, so
        // it ends without a visible rim. It goes under the bead drawn next.
        cairo_pattern_t* halo = cairo_pattern_create_radial(cx, cy, 1, cx, cy, 7);
        cairo_pattern_add_color_stop_rgba(halo, 0, 1.0, 0.75, 0.3, 0.9);
        cairo_pattern_add_color_stop_rgba(halo, 1, 1.0, 0.6, 0.1, 0.0);
        cairo_set_source(cr, halo);
        cairo_arc(cr, cx, cy, 7, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(halo);
    }
    setColour(cr, lit ? rgb(255, 200, 90) : rgb(72, 52, 24));
    cairo_arc(cr, cx, cy, 3, 0, 2 * kPi);
    cairo_fill(cr);
    TextStyle s;
    s.size = 7.5;
    s.condense = 0.9;
    s.colour = lit ? palette::kLabel : palette::kLabelDim;
    drawText(cr, "MIDI", 24.5, cy - 0.5, s);
    drawText(cr, "IN", 24.5, cy + 7.5, s);
}
} // namespace

void drawBarFrame(cairo_t* cr, const layout::BitmapInfo& b, const layout::BarControlRow& control,
                  int frame, cairo_surface_t* page)
{
    const double w = b.width;
    const double h = b.frameHeight;
    // The bar's strip under the control first: every bar bitmap is drawn whole.
    cairo_save(cr);
    // The negative offset puts the page's pixel (left, top) at the frame's origin: for a control
    // at (100, 10), page pixel (105, 12) lands on (5, 2). The save and restore keep the page from
    // staying the current source.
    cairo_set_source_surface(cr, page, -control.left, -control.top);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_restore(cr);

    if (b.id == 134)
    {
        drawNameField(cr, w, h);
        return;
    }
    if (b.id == 148)
    {
        drawMidiLamp(cr, w, h, frame == 1);
        return;
    }
    if (b.id == 146 || b.id == 147)
    {
        const bool pressed = frame == 1;
        drawCap(cr, w, h, pressed);
        drawArrow(cr, w / 2, h / 2 + (pressed ? 0.5 : 0), 7, 4, b.id == 146,
                  pressed ? palette::kAccent : palette::kLabel);
        return;
    }

    // Kick buttons show their pressed look in frame 1, menus in their second bitmap; on/off
    // buttons stay raised and light their word in red when on.
    const bool onOff = control.kind == layout::BarControlKind::OnOffButton;
    const bool pageButton = b.id == 150 || b.id == 151;
    // A page button goes by its frame alone. An on/off button never counts as pressed, even in
    // frame 1, and another button is pressed in frame 1 or when this bitmap is its control's
    // second.
    const bool pressed =
        pageButton ? frame == 1 : !onOff && (frame == 1 || b.id == control.secondBitmap);
    drawCap(cr, w, h, pressed);
    const ButtonLook look = lookFor(b.id, frame);
    const double sink = pressed ? 0.7 : 0;
    TextStyle s;
    s.size = 8;
    s.condense = 0.86;
    s.tracking = 0.2;
    s.colour = pressed ? palette::kAccent : palette::kLabel;
    if (onOff)
    {
        const bool on = frame == 1;
        s.size = 8;
        s.colour = on ? rgb(255, 76, 58) : rgb(138, 140, 144);
        // The list holds the three words of the on/off buttons so that they come out equally tall;
        // a new word belongs in it too, or the shared size won't allow for it.
        s = commonFit(cr, s, look.word, {"MATRIX", "CHORUS", "DELAY"}, w - 4);
        // An LED dot above the word.
        setColour(cr, on ? rgb(255, 70, 50) : rgb(60, 30, 28));
        cairo_arc(cr, w / 2, 6, 1.8, 0, 2 * kPi);
        cairo_fill(cr);
        drawText(cr, look.word, w / 2, 16, s);
        return;
    }
    s = commonFit(cr, s, look.word,
                  {"SAVE", "SAVE AS", "BANK", "SUB BANK", "PRESET", "IMPORT", "EXPORT", "CLOSE"},
                  w - 3);
    // Word and icon take the same sink of 0.7, so they move together with the pressed cap.
    drawText(cr, look.word, w / 2, 8.5 + sink, s);
    const Rgb iconColour = pressed ? palette::kAccent : rgb(190, 192, 196);
    switch (look.icon)
    {
    case Icon::Disk:
        drawDisk(cr, w / 2 - 4, 10.5 + sink, iconColour);
        break;
    case Icon::TwoDisks:
        // Each disk is 8 wide, so the pair covers w/2 - 9 to w/2 - 1 and w/2 + 1 to w/2 + 9:
        // centred, with a gap of 2.
        drawDisk(cr, w / 2 - 9, 10.5 + sink, iconColour);
        drawDisk(cr, w / 2 + 1, 10.5 + sink, iconColour);
        break;
    case Icon::DownArrow:
        drawArrow(cr, w / 2, 14.5 + sink, 8, 4.5, true, iconColour);
        break;
    case Icon::UpArrow:
        drawArrow(cr, w / 2, 14.5 + sink, 8, 4.5, false, iconColour);
        break;
    case Icon::None:
        break;
    }
}
} // namespace artgen
