#pragma once

// The two page backgrounds (1016 x 700: the bar's strip, a control panel, the keyboard panel).
// Section titles, control labels, the lettering round the selector knobs and the display patches of
// the choice lists are placed from the layout rows, so the art follows the panels wherever they put
// a widget.

#include "ArtCanvas.h"

namespace artgen
{
enum class Page
{
    Closed,
    Open
};

Surface drawPageBackground(Page page);
} // namespace artgen
