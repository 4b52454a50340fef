#include "PanelWidgets.h"

#include "BButton.h"
#include "BChoice.h"
#include "BDoubleKnob.h"
#include "BKnob.h"
#include "BLamp.h"
#include "BPanel.h"
#include "BSlider.h"
#include "BSwitch.h"
#include "ButtonStyle.h"
#include "StyleTables.h"

using layout::WidgetKind;
using layout::WidgetRow;

namespace
{
template <typename Widget> Widget* placed(Widget* widget, const WidgetRow& row)
{
    widget->setPosition(row.x, row.y);
    return widget;
}
} // namespace

BKnob* createKnob(const WidgetRow& row, InstrumentInterface* instrument)
{
    KnobStyle* style = knobStyle(row.style);
    if (row.kind == WidgetKind::DoubleKnob)
        return placed(new BDoubleKnob(style, instrument, row.parameter, row.secondParameter), row);
    return placed(new BKnob(style, instrument, row.parameter, row.secondParameter), row);
}

BSwitch* createSwitch(const WidgetRow& row, InstrumentInterface* instrument)
{
    return placed(new BSwitch(switchStyle(row.style), instrument, row.parameter), row);
}

BLamp* createLamp(const WidgetRow& row)
{
    BLamp* lamp = placed(new BLamp(switchStyle(row.style)), row);
    lamp->setLit(0);
    return lamp;
}

BSlider* createSlider(const WidgetRow& row, InstrumentInterface* instrument)
{
    return placed(new BSlider(sliderStyle(row.style), instrument, row.parameter), row);
}

BChoice* createChoice(const WidgetRow& row, InstrumentInterface* instrument)
{
    auto* choice = new BChoice(choiceStyle(row.style), instrument, row.parameter);
    choice->setBounds(row.x, row.y, row.width, row.height);
    return choice;
}

ButtonStyle* createInvisibleButtonStyle()
{
    return new ButtonStyle(nullptr, 10, 10, nullptr, nullptr);
}

BButton* createStripButton(const WidgetRow& row, ButtonStyle* style,
                           InstrumentInterface* instrument, BButtonListener* listener)
{
    auto* button = new BButton(style, instrument);
    button->setListener(listener);
    button->setBounds(row.x, row.y, row.width, row.height);
    return button;
}

void removeAndDelete(BPanel& panel, BComponent* widget)
{
    if (widget == nullptr)
        return;
    panel.removeChild(widget);
    delete widget;
}
