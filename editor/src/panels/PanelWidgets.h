#pragma once

// The panels' widgets made from the layout's rows: a row names the widget's kind, its
// parameters, its entry of the shared style tables and its place, so the panels write none of
// them again. Each widget is made, placed and handed back; the panel adds it and owns it.

#include "PanelLayout.h"

class BButton;
class BButtonListener;
class BChoice;
class BComponent;
class BKnob;
class BLamp;
class BPanel;
class BSlider;
class BSwitch;
class InstrumentInterface;
struct ButtonStyle;

// A BKnob (with the row's alternate id) or a BDoubleKnob (fine then coarse id), placed.
BKnob* createKnob(const layout::WidgetRow& row, InstrumentInterface* instrument);
BSwitch* createSwitch(const layout::WidgetRow& row, InstrumentInterface* instrument);
// Placed and unlit.
BLamp* createLamp(const layout::WidgetRow& row);
BSlider* createSlider(const layout::WidgetRow& row, InstrumentInterface* instrument);
// Bound to the row's parameter, with the row's bounds.
BChoice* createChoice(const layout::WidgetRow& row, InstrumentInterface* instrument);

// The style of a button that draws nothing: its bounds alone make an invisible strip.
ButtonStyle* createInvisibleButtonStyle();
// A button of that style with the row's bounds, telling the listener.
BButton* createStripButton(const layout::WidgetRow& row, ButtonStyle* style,
                           InstrumentInterface* instrument, BButtonListener* listener);

// Takes the widget out of the panel's children and deletes it.
void removeAndDelete(BPanel& panel, BComponent* widget);
