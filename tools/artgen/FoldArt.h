#pragma once

// The frames of the fold between the pages.

#include "ArtCanvas.h"

namespace artgen
{
// Fold frame `index` (0 to 8) over root rows 0 to 337, from both pages composed with their
// widgets: the closed page folded (index + 1) tenths of the way to the open one.
Surface drawFoldFrame(int index, cairo_surface_t* closedPage, cairo_surface_t* openPage);
} // namespace artgen
