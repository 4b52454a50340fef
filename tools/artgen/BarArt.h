#pragma once

// The preset bar's bitmaps: buttons and menus with their words and pictures, the name field,
// the step arrows and the MIDI lamp, each over the bar's strip at its place.

#include "ArtCanvas.h"
#include "BitmapTable.h"

namespace artgen
{
// Draws frame `frame` of bar bitmap `b` (the context's origin at the frame's top left), whose
// control is `control`; `page` holds the bar's strip to draw over.
void drawBarFrame(cairo_t* cr, const layout::BitmapInfo& b, const layout::BarControlRow& control,
                  int frame, cairo_surface_t* page);
} // namespace artgen
