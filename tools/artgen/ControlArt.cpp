/*
 * Draws knobs, wheels, switches, lamps, a slider handle, piano keys and small waveforms as cairo
 * vector shapes fitted to the width and height passed in. The pictures are built from back to
 * front, shadow or bezel first and highlights or pointer last, so reordering the fills changes
 * what is visible. The gradient helpers `linear` and `radial` only set the context's source; the
 * caller adds a path and fills it before choosing another source. Line width, cap and source stay
 * changed after calls such as drawKnob, so code that follows must set its own, while drawWaveIcon
 * restores them.
 */
#include "ControlArt.h"

#include <algorithm>
#include <cmath>

namespace artgen
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

// Our angles run clockwise from straight down; cairo's run clockwise from the right.
double cairoAngle(double angle)
{
    // Cairo's y axis points down, so pi/2 is straight down there. Our 0 becomes pi/2, and the
    // start angle 0.523 becomes about 2.094, at the lower left.
    return angle + kPi / 2;
}

// Leaves a two-colour gradient from (x0, y0) to (x1, y1) as the source. The pattern can be
// released at once because cairo_set_source takes a reference of its own, which lasts until the
// source is replaced.
void linear(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb a, Rgb b)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(p, 1, b.r, b.g, b.b);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

// Colour `a` sits at the focus (fx, fy) and runs out to `b` on the circle of radius r1 round (cx,
// cy). Callers move the focus up and left of the centre, which places the highlight there; it has
// to stay inside the outer circle for the gradient to cover the whole disc.
void radial(cairo_t* cr, double cx, double cy, double r0, double fx, double fy, double r1, Rgb a,
            Rgb b)
{
    cairo_pattern_t* p = cairo_pattern_create_radial(fx, fy, r0, cx, cy, r1);
    cairo_pattern_add_color_stop_rgb(p, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(p, 1, b.r, b.g, b.b);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

// Full strength holds out to 0.7 r and fades to nothing at 1.25 r, so for r = 10 the fade runs
// from 7 to 12.5. Callers paint the body over it afterwards, which leaves just the outer part
// showing.
void softShadow(cairo_t* cr, double cx, double cy, double r, double strength)
{
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r * 0.7, cx, cy, r * 1.25);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, strength);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, cx, cy, r * 1.25, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}
} // namespace

double knobBodyRadius(int w, int h, KnobLook look)
{
    // The smaller side governs, so the knob stays round in an oblong frame.
    const double half = std::min(w, h) / 2.0;
    // Selectors give up 9 pixels for the lettering round them, but never shrink below 7: a 40 x 40
    // frame gives 11, while a 30 x 30 frame would give 6 and is raised to 7.
    if (look == KnobLook::Selector)
        return std::max(7.0, half - 9.0);
    // The margin leaves room for the lit scale. A 40 x 40 frame gives a body of 13.5; its arc lies
    // at 17.1 and its groove reaches 19, inside the half width of 20. A 30 x 30 frame gives 10,
    // and the groove reaches 14.4 of 15.
    return half - (half > 16 ? 6.5 : 5.0);
}

void drawKnob(cairo_t* cr, int w, int h, double angle, double value, KnobLook look)
{
    const double cx = w / 2.0;
    const double cy = h / 2.0;
    const double rb = knobBodyRadius(w, h, look);
    const double big = rb > 11;

    if (look != KnobLook::Selector)
    {
        // The scale: a dark groove over the whole travel, lit in amber up to the value.
        const double ra = rb + (big ? 3.6 : 2.8);
        const double width = big ? 2.6 : 2.0;
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, width + 1.2);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
        cairo_arc(cr, cx, cy, ra, cairoAngle(kKnobStartAngle), cairoAngle(kKnobEndAngle));
        cairo_stroke(cr);
        cairo_set_line_width(cr, width);
        setColour(cr, rgb(30, 32, 36));
        cairo_arc(cr, cx, cy, ra, cairoAngle(kKnobStartAngle), cairoAngle(kKnobEndAngle));
        cairo_stroke(cr);
        const double mid = (kKnobStartAngle + kKnobEndAngle) / 2;
        // A bipolar arc runs between the middle, 3.14, and the pointer, with the smaller angle
        // first: a pointer at 2.0 lights 2.0 to 3.14, one at 4.0 lights 3.14 to 4.0. The order
        // matters because cairo_arc adds whole turns to an end angle below its start and would go
        // round the long way.
        const double from = look == KnobLook::Bipolar ? std::min(mid, angle) : kKnobStartAngle;
        const double to = look == KnobLook::Bipolar ? std::max(mid, angle) : angle;
        if (to - from > 0.01)
        {
            setColour(cr, palette::kAccent);
            cairo_arc(cr, cx, cy, ra, cairoAngle(from), cairoAngle(to));
            cairo_stroke(cr);
        }
        else if (look == KnobLook::Bipolar || value > 0)
        {
            setColour(cr, palette::kAccentDim);
            cairo_arc(cr, cx, cy, ra, cairoAngle(from) - 0.04, cairoAngle(to) + 0.04);
            cairo_stroke(cr);
        }
    }

    // Body: a dark skirt lit from the top left, a cap, a drop shadow under both.
    softShadow(cr, cx + 0.6, cy + 1.6, rb, 0.7);
    linear(cr, cx, cy - rb, cx, cy + rb, rgb(92, 97, 104), rgb(22, 24, 27));
    cairo_arc(cr, cx, cy, rb, 0, 2 * kPi);
    cairo_fill(cr);
    const double rc = rb * (look == KnobLook::Selector ? 0.80 : 0.78);
    // The focus lies about 0.57 rc from the centre, well within the gradient's circle of 1.05 rc.
    radial(cr, cx, cy, 0, cx - rc * 0.35, cy - rc * 0.45, rc * 1.05, rgb(104, 109, 117),
           rgb(38, 41, 46));
    cairo_arc(cr, cx, cy, rc, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.10);
    // In cairo's angles 1.5 pi is straight up, so this thin light arc covers the upper edge of the
    // cap.
    cairo_arc(cr, cx, cy, rc - 0.5, kPi * 1.05, kPi * 1.95);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_arc(cr, cx, cy, rb - 0.5, 0, 2 * kPi);
    cairo_stroke(cr);

    // The pointer: an ivory line from near the centre to the skirt's edge.
    const double dx = -std::sin(angle);
    // Angle 0 gives (0, 1), straight down; pi/2 gives (-1, 0), left; pi gives (0, -1), up. That is
    // the same clockwise turn as cairoAngle, so pointer and arc end together.
    const double dy = std::cos(angle);
    const double inner = look == KnobLook::Selector ? 0.15 : 0.30;
    const double outer = look == KnobLook::Selector ? 1.0 : 0.92;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The first line is a shadow, 1 wider than the pointer and 0.6 lower, and must come before it.
    // The width follows the body, 0.17 rb, but stops shrinking at 1.7, which is reached at a
    // radius of 10.
    cairo_set_line_width(cr, std::max(1.7, rb * 0.17) + 1.0);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_move_to(cr, cx + dx * rb * inner, cy + dy * rb * inner + 0.6);
    cairo_line_to(cr, cx + dx * rb * outer, cy + dy * rb * outer + 0.6);
    cairo_stroke(cr);
    cairo_set_line_width(cr, std::max(1.7, rb * 0.17));
    setColour(cr, rgb(246, 240, 226));
    cairo_move_to(cr, cx + dx * rb * inner, cy + dy * rb * inner);
    cairo_line_to(cr, cx + dx * rb * outer, cy + dy * rb * outer);
    cairo_stroke(cr);
    // A selector has no arc, so an amber dot just outside the body shows the position. It reaches
    // 3.7 past the edge, within the margin of 9 that knobBodyRadius leaves.
    if (look == KnobLook::Selector)
    {
        setColour(cr, palette::kAccent);
        cairo_arc(cr, cx + dx * (rb + 2.2), cy + dy * (rb + 2.2), 1.5, 0, 2 * kPi);
        cairo_fill(cr);
    }
}

void drawWheel(cairo_t* cr, int w, int h, double value, bool centreDetent)
{
    // The slot.
    setColour(cr, rgb(10, 11, 12));
    roundedRect(cr, 1, 1, w - 2, h - 2, 4);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 4.5);
    cairo_stroke(cr);

    // The wheel: a cylinder seen from the front, ridges spaced evenly round it.
    const double x0 = 4;
    const double x1 = w - 4;
    const double top = 4;
    const double bottom = h - 4;
    const double cy = (top + bottom) / 2;
    // Half the height serves as the cylinder's radius, so the visible front spans a quarter turn
    // up and a quarter turn down from the centre.
    const double radius = (bottom - top) / 2;
    cairo_pattern_t* body = cairo_pattern_create_linear(0, top, 0, bottom);
    cairo_pattern_add_color_stop_rgb(body, 0.0, 0.06, 0.065, 0.07);
    cairo_pattern_add_color_stop_rgb(body, 0.5, 0.25, 0.26, 0.28);
    cairo_pattern_add_color_stop_rgb(body, 1.0, 0.05, 0.055, 0.06);
    cairo_set_source(cr, body);
    roundedRect(cr, x0, top, x1 - x0, bottom - top, 2);
    cairo_fill(cr);
    cairo_pattern_destroy(body);

    // Value 0 gives -0.8, 0.5 gives 0 and 1 gives 0.8. The ridges and the marker share this angle
    // and so move as one.
    const double turn = (value - 0.5) * 1.6; // radians of the wheel's turn over its travel
    const double step = 0.16;
    for (int k = -12; k <= 12; ++k)
    {
        const double phi = k * step + turn;
        // Ridges this close to the rim are seen nearly edge on and are left out. The limit also
        // keeps the cosine used for shading above zero, at about 0.12 or more.
        if (std::fabs(phi) >= 1.45)
            continue;
        // The sine squeezes even angles together towards the rim: with a radius of 40, ridges at 0
        // and 0.16 lie 6.4 pixels apart, those at 1.28 and 1.44 only about 1.3.
        const double y = cy - radius * std::sin(phi);
        const double shade = std::cos(phi);
        cairo_set_line_width(cr, 1.0);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.75 * shade);
        cairo_move_to(cr, x0 + 1, y + 0.5);
        cairo_line_to(cr, x1 - 1, y + 0.5);
        cairo_stroke(cr);
        // A faint light line directly above the dark one turns each groove into a ridge; both fade
        // with the cosine as the surface turns away.
        cairo_set_source_rgba(cr, 1, 1, 1, 0.16 * shade);
        cairo_move_to(cr, x0 + 1, y - 0.5);
        cairo_line_to(cr, x1 - 1, y - 0.5);
        cairo_stroke(cr);
    }
    // The marker: a band turning with the wheel, up as the value rises; ivory on the pitch wheel,
    // whose rest is the middle, amber on the modulation wheel.
    const double phi = turn;
    // Minus, because y grows downwards: value 1 puts the marker 0.72 of the radius above the
    // centre, value 0 as far below. Within the range 0 to 1 it can't leave the slot.
    const double y = cy - radius * std::sin(phi);
    cairo_set_line_width(cr, 2.2);
    setColour(cr, centreDetent ? palette::kLabel : palette::kAccent, std::cos(phi));
    cairo_move_to(cr, x0 + 1, y);
    cairo_line_to(cr, x1 - 1, y);
    cairo_stroke(cr);
}

namespace
{
void switchOutline(cairo_t* cr, int w, int h)
{
    // The half pixel inset centres a line of width 1 on the outermost pixels, so the bezel's
    // stroke stays sharp and isn't cut off by the frame.
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, std::min(w, h) > 24 ? 5 : 3.5);
}
} // namespace

void drawSwitch(cairo_t* cr, int w, int h, int state, int states, bool topFirst)
{
    // A switch much wider than tall keeps a normal shape at its right and leaves the rest of its
    // strip to the words printed on the page beside it.
    if (w > 2.2 * h)
    {
        // An 80 x 20 frame is wider than 44, so the switch becomes 22 wide and starts at x = 58.
        // The inner call can't come back here, since 1.1 times the height is below the limit of
        // 2.2 times.
        const int part = std::min(w, int(1.1 * h));
        cairo_save(cr);
        cairo_translate(cr, w - part, 0);
        drawSwitch(cr, part, h, state, states, topFirst);
        cairo_restore(cr);
        return;
    }
    // A square frame counts as horizontal.
    const bool vertical = h > w;
    // The bezel.
    linear(cr, 0, 0, 0, h, rgb(20, 21, 24), rgb(44, 47, 52));
    switchOutline(cr, w, h);
    // The path is kept after the fill so that the stroke below can follow the same outline.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
    cairo_stroke(cr);

    // The slot: a dark recess while off; while on, lit amber from within, brightest along its
    // middle, so an on switch reads at a glance across the panel.
    const double inset = 3;
    const double sx = inset;
    const double sy = inset;
    const double sw = w - 2 * inset;
    const double sh = h - 2 * inset;
    const bool on = state > 0;
    if (on)
    {
        // The middle position of a three-state switch glows at 80 percent, which sets it apart
        // from the full on position.
        const double level = states == 3 && state == 1 ? 0.8 : 1.0;
        // The gradient runs across the slot's width as seen from the thumb's travel, so its bright
        // centre stop forms a line along the travel.
        cairo_pattern_t* glow = vertical ? cairo_pattern_create_linear(sx, 0, sx + sw, 0)
                                         : cairo_pattern_create_linear(0, sy, 0, sy + sh);
        cairo_pattern_add_color_stop_rgb(glow, 0.0, 0.55 * level, 0.27 * level, 0.03);
        cairo_pattern_add_color_stop_rgb(glow, 0.5, 1.0 * level, 0.80 * level, 0.42 * level);
        cairo_pattern_add_color_stop_rgb(glow, 1.0, 0.60 * level, 0.30 * level, 0.04);
        cairo_set_source(cr, glow);
        cairo_pattern_destroy(glow);
    }
    else
        linear(cr, sx, sy, sx, sy + sh, rgb(6, 6, 7), rgb(22, 23, 26));
    roundedRect(cr, sx, sy, sw, sh, 2);
    cairo_fill(cr);
    // The recess's top edge in shadow.
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 0, 0, 0, on ? 0.35 : 0.6);
    cairo_move_to(cr, sx + 1.5, sy + 0.5);
    cairo_line_to(cr, sx + sw - 1.5, sy + 0.5);
    cairo_stroke(cr);

    // The thumb: a metal block covering half the slot (a third for three states).
    const double along = vertical ? sh : sw;
    // For a slot 38 long, two states give a thumb of 20 and a travel of 18; three give about 15.8
    // and 22.2. The minimum of 6 keeps the thumb visible in short slots.
    const double size = std::max(6.0, along / (states == 3 ? 2.4 : 1.9));
    const double travel = along - size;
    int position = state;
    // Offsets count from the top, so a vertical switch with on at the top has to be reversed: with
    // two states, state 1 becomes position 0. Horizontal switches keep state 0 at the left.
    if (vertical && !topFirst)
        position = states - 1 - state; // up is on
    // The positions divide the travel evenly: with three states and a travel of 22.2 they fall at
    // 0, 11.1 and 22.2. A single state gets offset 0, which avoids dividing by zero.
    const double offset = states > 1 ? travel * position / (states - 1) : 0;
    double tx = sx, ty = sy, tw = sw, th = sh;
    if (vertical)
    {
        ty = sy + offset;
        th = size;
    }
    else
    {
        tx = sx + offset;
        tw = size;
    }
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    roundedRect(cr, tx - 0.5, ty + 0.5, tw + 1, th + 1, 2);
    cairo_fill(cr);
    linear(cr, tx, ty, tx, ty + th, rgb(214, 217, 221), rgb(112, 116, 122));
    roundedRect(cr, tx, ty, tw, th, 2);
    cairo_fill(cr);
    // A bright bevel along the thumb's top and left, a dark one at its bottom.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_move_to(cr, tx + 1.5, ty + 0.5);
    cairo_line_to(cr, tx + tw - 1.5, ty + 0.5);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_move_to(cr, tx + 1.5, ty + th - 0.5);
    cairo_line_to(cr, tx + tw - 1.5, ty + th - 0.5);
    cairo_stroke(cr);
    // Grip lines across the thumb, either side of its lamp.
    const double tcx = tx + tw / 2;
    const double tcy = ty + th / 2;
    for (int g : {-2, 2})
    {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.30);
        if (vertical)
        {
            // The lines lie about 4 pixels either side of the thumb's centre. Rounding down and
            // adding a half puts a line on the middle of a pixel row, so it stays crisp: a centre
            // of 12.3 gives 8.5 and 16.5.
            const double y = std::floor(tcy + g * 2.0) + 0.5;
            cairo_move_to(cr, tx + 2, y);
            cairo_line_to(cr, tx + tw - 2, y);
        }
        else
        {
            const double x = std::floor(tcx + g * 2.0) + 0.5;
            cairo_move_to(cr, x, ty + 2);
            cairo_line_to(cr, x, ty + th - 2);
        }
        cairo_stroke(cr);
    }
    // The thumb's own lamp: a dark bead while off, a lit amber one while on.
    const double r = std::max(1.4, std::min(tw, th) * 0.16);
    if (on)
    {
        // The halo is filled before the bead's gradient is set, so the bead covers its centre and
        // just the glow round it remains.
        cairo_pattern_t* halo = cairo_pattern_create_radial(tcx, tcy, 0, tcx, tcy, r * 2.2);
        cairo_pattern_add_color_stop_rgba(halo, 0, 1.0, 0.75, 0.35, 0.75);
        cairo_pattern_add_color_stop_rgba(halo, 1, 1.0, 0.6, 0.2, 0);
        cairo_set_source(cr, halo);
        cairo_arc(cr, tcx, tcy, r * 2.2, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(halo);
        radial(cr, tcx, tcy, 0, tcx - r * 0.3, tcy - r * 0.3, r, rgb(255, 236, 190),
               palette::kAccent);
    }
    else
        radial(cr, tcx, tcy, 0, tcx - r * 0.3, tcy - r * 0.3, r, rgb(112, 82, 46), rgb(38, 28, 18));
    // Both branches above leave their gradient as the source, and this one path serves for either.
    cairo_arc(cr, tcx, tcy, r, 0, 2 * kPi);
    cairo_fill(cr);
}

void drawLamp(cairo_t* cr, int w, int h, bool lit)
{
    const double cx = w / 2.0;
    const double cy = h / 2.0;
    // The 3.5 leaves room for the bezel at r + 2 and the halo at r + 3.2. In a 24 x 24 frame r is
    // 8.5, the bezel reaches 10.5 and the halo 11.7 of the 12 available.
    const double r = std::min(w, h) / 2.0 - 3.5;
    softShadow(cr, cx, cy + 1, r + 2, 0.6);
    // Dark at the top and light at the bottom, the reverse of the knob's body, so the ring looks
    // like a sunken seat.
    linear(cr, cx, cy - r - 2, cx, cy + r + 2, rgb(24, 25, 28), rgb(112, 116, 122));
    cairo_arc(cr, cx, cy, r + 2, 0, 2 * kPi);
    cairo_fill(cr);
    if (lit)
    {
        // The halo is painted over the bezel, so a lit lamp tints its own ring as well.
        cairo_pattern_t* halo = cairo_pattern_create_radial(cx, cy, r * 0.2, cx, cy, r + 3.2);
        cairo_pattern_add_color_stop_rgba(halo, 0, 1, 0.4, 0.2, 0.9);
        cairo_pattern_add_color_stop_rgba(halo, 1, 1, 0.2, 0.1, 0);
        cairo_set_source(cr, halo);
        cairo_arc(cr, cx, cy, r + 3.2, 0, 2 * kPi);
        cairo_fill(cr);
        cairo_pattern_destroy(halo);
        radial(cr, cx, cy, 0, cx - r * 0.3, cy - r * 0.3, r, rgb(255, 214, 170), palette::kLampOn);
    }
    else
        radial(cr, cx, cy, 0, cx - r * 0.3, cy - r * 0.3, r, rgb(120, 44, 38), palette::kLampOff);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, lit ? 0.55 : 0.25);
    cairo_arc(cr, cx - r * 0.35, cy - r * 0.35, r * 0.28, 0, 2 * kPi);
    cairo_fill(cr);
}

void drawSliderHandle(cairo_t* cr, int w, int h)
{
    linear(cr, 0, 0, 0, h, rgb(214, 216, 220), rgb(96, 100, 106));
    roundedRect(cr, 0.5, 0.5, w - 1, h - 1, 2);
    // Keeps the outline for the dark edge stroked next.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.4);
    setColour(cr, palette::kAccent);
    cairo_move_to(cr, 3, h / 2.0);
    cairo_line_to(cr, w - 3, h / 2.0);
    cairo_stroke(cr);
}

namespace
{
// Square at the top and rounded at the two lower corners. cairo_arc joins its start to the current
// point with a straight line, which supplies the right side and the bottom; closing the path adds
// the left side.
void whiteKeyOutline(cairo_t* cr, int w, int h)
{
    const double r = 3;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w, 0);
    cairo_arc(cr, w - r, h - r, r, 0, kPi / 2);
    cairo_arc(cr, r, h - r, r, kPi / 2, kPi);
    cairo_close_path(cr);
}
} // namespace

void drawWhiteKey(cairo_t* cr, int w, int h, int frame)
{
    // Frames 1 and 2 are both pressed and differ only in the shadow at the left edge further down.
    const bool down = frame > 0;
    // The ivory top, a little darker and shorter when pressed; the front lip below it.
    const double lip = down ? 3 : 7;
    // The whole key is first filled in the lip's colour and the top is then laid over it. With h =
    // 100 the top ends at 93 when up and at 97 when pressed, which leaves a lip of 7 or 3.
    whiteKeyOutline(cr, w, h);
    setColour(cr, rgb(120, 116, 108));
    cairo_fill(cr);
    cairo_pattern_t* top = cairo_pattern_create_linear(0, 0, 0, h - lip);
    if (down)
    {
        // The same ivory, sunk: the back falls into the shadow of the key bed and the front
        // catches less light.
        cairo_pattern_add_color_stop_rgb(top, 0.0, 0.42, 0.40, 0.37);
        cairo_pattern_add_color_stop_rgb(top, 0.16, 0.88, 0.86, 0.82);
        cairo_pattern_add_color_stop_rgb(top, 0.75, 0.95, 0.94, 0.90);
        cairo_pattern_add_color_stop_rgb(top, 1.0, 0.90, 0.89, 0.85);
    }
    else
    {
        cairo_pattern_add_color_stop_rgb(top, 0.0, 0.72, 0.70, 0.66);
        cairo_pattern_add_color_stop_rgb(top, 0.06, 0.95, 0.94, 0.90);
        cairo_pattern_add_color_stop_rgb(top, 1.0, 0.99, 0.98, 0.95);
    }
    cairo_set_source(cr, top);
    cairo_pattern_destroy(top);
    // Starting at -3 pushes the upper rounded corners, of radius 2.5, out of the frame, so the top
    // edge looks straight.
    roundedRect(cr, 1, -3, w - 2, h - lip + 3, 2.5);
    cairo_fill(cr);
    // The gap to the right neighbour; the left edge casts a shadow only when the left key is up.
    setColour(cr, rgb(40, 38, 36));
    cairo_rectangle(cr, w - 1, 0, 1, h);
    cairo_fill(cr);
    // In frame 2 the left neighbour is down as well and stands no higher, so it casts no shadow.
    // Otherwise the shadow is stronger on a pressed key, which lies deeper beside its neighbour.
    if (frame != 2)
    {
        cairo_set_source_rgba(cr, 0, 0, 0, down ? 0.35 : 0.12);
        cairo_rectangle(cr, 0, 0, 1.5, h);
        cairo_fill(cr);
    }
    if (down)
    {
        // The raised neighbour on the right shades the sunk key's edge.
        cairo_pattern_t* side = cairo_pattern_create_linear(w - 5, 0, w - 1, 0);
        cairo_pattern_add_color_stop_rgba(side, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(side, 1, 0, 0, 0, 0.22);
        cairo_set_source(cr, side);
        // The shade ends where the gap's column begins and stops above the lip, so neither is
        // darkened.
        cairo_rectangle(cr, w - 5, 0, 4, h - lip);
        cairo_fill(cr);
        cairo_pattern_destroy(side);
    }
}

namespace
{
void blackKeyOutline(cairo_t* cr, int w, int h)
{
    const double r = 2.5;
    // The key is 8 narrower than its frame; the 4 pixels at each side stay unpainted.
    const double x0 = 4;
    const double x1 = w - 4;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x0, 0);
    cairo_line_to(cr, x1, 0);
    cairo_arc(cr, x1 - r, h - r, r, 0, kPi / 2);
    cairo_arc(cr, x0 + r, h - r, r, kPi / 2, kPi);
    cairo_close_path(cr);
}
} // namespace

void drawBlackKey(cairo_t* cr, int w, int h, bool down)
{
    const double x0 = 4;
    const double x1 = w - 4;
    // This near-black shape gives the sides and the front; the lighter face drawn next leaves them
    // showing round it.
    blackKeyOutline(cr, w, h);
    setColour(cr, rgb(8, 8, 9));
    cairo_fill(cr);
    // The top face, sloping towards the player; shorter when pressed.
    const double front = down ? 6 : 11;
    // The gradient runs from left to right with its lightest stop in the middle, which makes the
    // face look slightly rounded. Pressed, just that middle stop gets darker.
    cairo_pattern_t* face = cairo_pattern_create_linear(x0, 0, x1, 0);
    cairo_pattern_add_color_stop_rgb(face, 0.0, 0.10, 0.10, 0.11);
    cairo_pattern_add_color_stop_rgb(face, 0.5, down ? 0.17 : 0.22, down ? 0.17 : 0.22,
                                     down ? 0.19 : 0.24);
    cairo_pattern_add_color_stop_rgb(face, 1.0, 0.09, 0.09, 0.10);
    cairo_set_source(cr, face);
    cairo_pattern_destroy(face);
    // With h = 60 the face ends at 49 when up and at 54 when pressed, so less of the front shows.
    // It starts at -2 to hide its upper corners, as on the white keys.
    roundedRect(cr, x0 + 2, -2, x1 - x0 - 4, h - front + 2, 1.5);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, down ? 0.05 : 0.10);
    // A faint light band covers the last 3 pixels of the face, where it meets the front.
    cairo_rectangle(cr, x0 + 2, h - front - 3, x1 - x0 - 4, 3);
    cairo_fill(cr);
}

void drawWaveIcon(cairo_t* cr, WaveIcon icon, double x, double y, double w, double h, Rgb colour)
{
    const double l = x - w / 2;
    const double r = x + w / 2;
    const double t = y - h / 2;
    const double b = y + h / 2;
    const double m = x;
    cairo_save(cr);
    cairo_set_line_width(cr, 1.3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColour(cr, colour);
    // The cases only add to the path; the stroke after the switch draws it, so a new icon needs no
    // stroke of its own.
    switch (icon)
    {
    case WaveIcon::Triangle:
        cairo_move_to(cr, l, b);
        cairo_line_to(cr, l + w * 0.25, t);
        cairo_line_to(cr, l + w * 0.75, b);
        cairo_line_to(cr, r, t + h * 0.5);
        break;
    case WaveIcon::SawTriangle:
        cairo_move_to(cr, l, b);
        cairo_line_to(cr, m - w * 0.1, t);
        cairo_line_to(cr, m + w * 0.1, t + h * 0.55);
        cairo_line_to(cr, r, t);
        break;
    case WaveIcon::Saw:
    case WaveIcon::SawUp:
        cairo_move_to(cr, l, b);
        cairo_line_to(cr, m, t);
        cairo_line_to(cr, m, b);
        cairo_line_to(cr, r, t);
        break;
    case WaveIcon::InvertedSaw:
    case WaveIcon::SawDown:
        cairo_move_to(cr, l, t);
        cairo_line_to(cr, m, b);
        cairo_line_to(cr, m, t);
        cairo_line_to(cr, r, b);
        break;
    case WaveIcon::Square:
    case WaveIcon::WidePulse:
    case WaveIcon::NarrowPulse:
    {
        // The fraction of a period spent high. For w = 20 a period is 10, so the high part is 5
        // wide for Square, 3 for WidePulse and 1.4 for NarrowPulse.
        const double duty = icon == WaveIcon::Square      ? 0.5
                            : icon == WaveIcon::WidePulse ? 0.3
                                                          : 0.14;
        const double p = w / 2;
        cairo_move_to(cr, l, b);
        for (int k = 0; k < 2; ++k)
        {
            const double s = l + k * p;
            // The pen is at the bottom at the start of each period, so this line is the rising
            // edge; the second period starts where the first ended.
            cairo_line_to(cr, s, t);
            cairo_line_to(cr, s + p * duty, t);
            cairo_line_to(cr, s + p * duty, b);
            cairo_line_to(cr, s + p, b);
        }
        break;
    }
    case WaveIcon::Sine:
        for (int i = 0; i <= 16; ++i)
        {
            const double u = i / 16.0;
            // Subtracted because y grows downwards, so the first half of the cycle rises above the
            // centre line.
            const double py = y - std::sin(u * 2 * kPi) * h / 2;
            if (i == 0)
                cairo_move_to(cr, l + u * w, py);
            else
                cairo_line_to(cr, l + u * w, py);
        }
        break;
    case WaveIcon::Noise:
    {
        // Heights as fractions from the top of the icon. The table is fixed, so the icon looks the
        // same on every run; its 11 points span 10 intervals, hence the bound and the divisor
        // below, which must change with it.
        static const double noise[] = {0.1, 0.8, 0.3, 0.95, 0.0, 0.6, 0.2, 0.9, 0.45, 0.05, 0.7};
        for (int i = 0; i < 11; ++i)
        {
            const double px = l + w * i / 10.0;
            const double py = t + h * noise[i];
            if (i == 0)
                cairo_move_to(cr, px, py);
            else
                cairo_line_to(cr, px, py);
        }
        break;
    }
    case WaveIcon::SampleHold:
    {
        static const double steps[] = {0.7, 0.1, 0.9, 0.4};
        cairo_move_to(cr, l, t + h * steps[0]);
        for (int i = 0; i < 4; ++i)
        {
            const double s = l + w * i / 4.0;
            // The pen moves straight up or down to the new level and then holds it for a quarter
            // of the width. In the first round it is already there, so the first line has no
            // length.
            cairo_line_to(cr, s, t + h * steps[i]);
            cairo_line_to(cr, s + w / 4.0, t + h * steps[i]);
        }
        break;
    }
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}
} // namespace artgen
