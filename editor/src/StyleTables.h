#pragma once

// The process-wide style records of every knob, slider, switch, lamp and choice list of the
// panels, built from the layout's style rows on the first request of each table and freed by
// the last editor registry of the process. Records hold bitmaps of the shared cache. Indexes
// are not checked: callers use the layout's indexes. UI thread only.

struct ChoiceStyle;
struct KnobStyle;
struct SliderStyle;
struct SwitchStyle;

SliderStyle* sliderStyle(int index);
KnobStyle* knobStyle(int index);
SwitchStyle* switchStyle(int index);
ChoiceStyle* choiceStyle(int index);

// Deletes every record of every built table; the bitmaps stay in the cache.
void releaseStyles();
// Whether any table is built.
bool stylesBuilt();
