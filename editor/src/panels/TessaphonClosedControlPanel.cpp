/*
 * Builds the closed page's widgets by walking the layout's rows once: the row's kind picks the
 * factory, and the pointer is kept in a typed member so that the destructor can delete what the
 * panel owns. While the page shows, idle passes the instrument's overload flag to the lamp, and a
 * press on the strip asks the registry for page 1.
 */
#include "TessaphonClosedControlPanel.h"

#include "BKnob.h"
#include "BLamp.h"
#include "BSwitch.h"
#include "ButtonStyle.h"
#include "OrvexGuiInterface.h"
#include "PanelLayout.h"
#include "PanelWidgets.h"
#include "TessaphonInterface.h"

using layout::WidgetKind;

TessaphonClosedControlPanel::TessaphonClosedControlPanel(TessaphonInterface* instrument,
                                                         OrvexGuiInterface* gui)
    : BPanel(instrument, gui), m_tessaphon(instrument), m_orvex(gui)
{
    buildControls();
}

TessaphonClosedControlPanel::~TessaphonClosedControlPanel()
{
    for (BKnob* knob : m_knobs)
        removeAndDelete(*this, knob);
    for (BSwitch* toggle : m_switches)
        removeAndDelete(*this, toggle);
    removeAndDelete(*this, m_lamp);
    removeAndDelete(*this, m_open_button);
    // The style goes after the button that was built with it.
    delete m_open_button_style;
}

void TessaphonClosedControlPanel::buildControls()
{
    const layout::PanelLayout& panel = layout::kClosedControlPanel;
    for (int i = 0; i < panel.count; ++i)
    {
        const layout::WidgetRow& row = panel.rows[i];
        BComponent* widget = nullptr;
        switch (row.kind)
        {
        case WidgetKind::Knob:
        case WidgetKind::DoubleKnob:
            widget = m_knobs.emplace_back(createKnob(row, m_tessaphon));
            break;
        case WidgetKind::Switch:
            widget = m_switches.emplace_back(createSwitch(row, m_tessaphon));
            break;
        case WidgetKind::Lamp:
            widget = m_lamp = createLamp(row);
            break;
        case WidgetKind::Button:
            m_open_button_style = createInvisibleButtonStyle();
            // The panel passes itself as the listener, so a press on the strip arrives in
            // buttonPressed.
            widget = m_open_button = createStripButton(row, m_open_button_style, m_tessaphon, this);
            break;
        // A row of a kind not named above leaves widget null and adds no child.
        default:
            break;
        }
        if (widget != nullptr)
            addChild(widget);
    }
}

void TessaphonClosedControlPanel::idle()
{
    // With no lamp row in the layout the flag is not taken either.
    if (m_lamp != nullptr)
        m_lamp->setLit(m_tessaphon->takeOverload() ? 1 : 0);
    BPanel::idle();
}

void TessaphonClosedControlPanel::buttonPressed(BButton*, int)
{
    m_orvex->setPage(1);
}
