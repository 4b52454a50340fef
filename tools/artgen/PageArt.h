#pragma once

// The two page backgrounds (1016 x 700: the bar's strip, a control panel, the keyboard panel)
// and the frames of the fold between them. Section titles, control labels, the lettering round
// the selector knobs and the display patches of the choice lists are placed from the layout rows,
// so the art follows the panels wherever they put a widget.

#include "ArtCanvas.h"

namespace artgen
{
enum class Page
{
    Closed,
    Open
};

Surface drawPageBackground(Page page);

// Fold frame `index` (0 to 8) over root rows 0 to 337: the closed page folded (index + 1) tenths
// of the way to the open one.
Surface drawFoldFrame(int index, cairo_surface_t* closedPage, cairo_surface_t* openPage);
} // namespace artgen
