#pragma once

// The pictures of single controls, each drawn into one frame at the context's origin. Opaque
// strips are drawn over the page under their widget; the others onto a clear layer whose
// coverage becomes the shape (see ArtGen.cpp).

#include "ArtCanvas.h"

namespace artgen
{
// Pointer angles, clockwise from straight down, as a knob is dragged round: the gap is at the
// bottom.
inline constexpr double kKnobStartAngle = 0.5233333;
inline constexpr double kKnobEndAngle = 5.7566667;

enum class KnobLook
{
    Unipolar, // the lit arc grows from the start
    Bipolar,  // the lit arc grows both ways from the top
    Selector  // no arc: the positions are lettered round it
};

// A knob in a w x h frame, its pointer at `angle`; `value` (0 to 1) lights the arc.
void drawKnob(cairo_t* cr, int w, int h, double angle, double value, KnobLook look);
// The knob's radius in a w x h frame, for lettering round it and for probes.
double knobBodyRadius(int w, int h, KnobLook look);

// A ridged wheel in its slot; the ridges and the marker move with `value`.
void drawWheel(cairo_t* cr, int w, int h, double value, bool centreDetent);

// A slide switch showing `state` of `states`; vertical when taller than wide, on at the top
// unless `topFirst` puts state 0 there.
void drawSwitch(cairo_t* cr, int w, int h, int state, int states, bool topFirst);

void drawLamp(cairo_t* cr, int w, int h, bool lit);

void drawSliderHandle(cairo_t* cr, int w, int h);

// White keys: frame 0 up, 1 down, 2 down beside a pressed left neighbour.
void drawWhiteKey(cairo_t* cr, int w, int h, int frame);
void drawBlackKey(cairo_t* cr, int w, int h, bool down);

// Small waveform pictures for the selector knobs, centred on (x, y).
enum class WaveIcon
{
    Triangle,
    SawTriangle,
    Saw,
    InvertedSaw,
    Square,
    WidePulse,
    NarrowPulse,
    Sine,
    SawDown,
    SawUp,
    Noise,
    SampleHold
};
void drawWaveIcon(cairo_t* cr, WaveIcon icon, double x, double y, double w, double h, Rgb colour);
} // namespace artgen
