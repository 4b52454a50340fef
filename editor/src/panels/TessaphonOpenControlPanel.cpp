/*
 * Builds the open page's widgets from the layout's rows and ties the modulation matrix together:
 * each slot's amount knob is linked to its source and destination lists. Parameter ids alone
 * decide which slot a knob or list belongs to. The matrix's enabled state is read once while
 * building and then follows TRAPPE_MODUL through parameterChanged. A press on the strip asks the
 * registry for page 0.
 */
#include "TessaphonOpenControlPanel.h"

#include "BChoice.h"
#include "BKnob.h"
#include "BLamp.h"
#include "BSlider.h"
#include "BSwitch.h"
#include "ButtonStyle.h"
#include "OrvexGuiInterface.h"
#include "PanelLayout.h"
#include "PanelWidgets.h"
#include "TessaphonInterface.h"
#include "parameters/ParameterTable.h"

using layout::WidgetKind;

namespace
{
// Slot k (1 to 6): amount 35 + k, destination 150 + 2k, source 151 + 2k.
constexpr int kFirstAmount = 36;
constexpr int kFirstDestination = 152;
constexpr int kFirstSource = 153;

// Sources have the odd ids from 153 on. 155 is 2 past the first and passes; 154 is 1 past it and
// fails; 152 fails the lower bound.
bool isSource(int id)
{
    return id >= kFirstSource && (id - kFirstSource) % 2 == 0;
}

// Gives the zero-based slot, the same for both lists of a slot: 155 gives (155 - 153) / 2 = 1 and
// 154 gives (154 - 152) / 2 = 1, both slot 2. The id must lie in 152 to 163 for the result to fit
// the arrays of six.
int slotIndexOfList(int id)
{
    return (id - (isSource(id) ? kFirstSource : kFirstDestination)) / 2;
}
} // namespace

TessaphonOpenControlPanel::TessaphonOpenControlPanel(TessaphonInterface* instrument,
                                                     OrvexGuiInterface* gui)
    : BPanel(instrument, gui), m_tessaphon(instrument), m_orvex(gui)
{
    buildControls();
    // Registered after the build, so that a change of the parameter finds the matrix's widgets in
    // place.
    gui->registerReceptor(Param::TRAPPE_MODUL, this);
}

TessaphonOpenControlPanel::~TessaphonOpenControlPanel()
{
    for (int slot = 0; slot < kMatrixSlots; ++slot)
    {
        removeChild(m_sources[slot]);
        removeChild(m_destinations[slot]);
        delete m_sources[slot];
        delete m_destinations[slot];
    }
    for (BSlider* slider : m_sliders)
        removeAndDelete(*this, slider);
    // This deletes the amount knobs too: m_amounts only points at knobs held in m_knobs.
    for (BKnob* knob : m_knobs)
        removeAndDelete(*this, knob);
    for (BSwitch* toggle : m_switches)
        removeAndDelete(*this, toggle);
    removeAndDelete(*this, m_lamp);
    removeAndDelete(*this, m_close_button);
    delete m_close_button_style;
}

void TessaphonOpenControlPanel::buildControls()
{
    // The rows come in the panel's creation order: knobs, switches, the lamp, the sliders, the
    // lists slot by slot (source, then destination), the strip.
    const layout::PanelLayout& panel = layout::kOpenControlPanel;
    for (int i = 0; i < panel.count; ++i)
    {
        const layout::WidgetRow& row = panel.rows[i];
        BComponent* widget = nullptr;
        switch (row.kind)
        {
        case WidgetKind::Knob:
        case WidgetKind::DoubleKnob:
            widget = m_knobs.emplace_back(createKnob(row, m_tessaphon));
            // Parameter 38, for example, goes to m_amounts[2], which amountKnob(3) returns.
            if (row.parameter >= kFirstAmount && row.parameter < kFirstAmount + kMatrixSlots)
                m_amounts[row.parameter - kFirstAmount] = m_knobs.back();
            break;
        case WidgetKind::Switch:
            widget = m_switches.emplace_back(createSwitch(row, m_tessaphon));
            break;
        case WidgetKind::Lamp:
            widget = m_lamp = createLamp(row);
            break;
        case WidgetKind::Slider:
            widget = m_sliders.emplace_back(createSlider(row, m_tessaphon));
            break;
        case WidgetKind::Choice:
        {
            BChoice* list = createChoice(row, m_tessaphon);
            BChoice** lists = isSource(row.parameter) ? m_sources : m_destinations;
            lists[slotIndexOfList(row.parameter)] = list;
            widget = list;
            break;
        }
        // Linking waits for this row because the knobs and lists must exist by then. A list whose
        // row came later would be linked as null and would miss the starting enabled state.
        case WidgetKind::Button:
            // The strip comes after the matrix is linked and set.
            for (int slot = 1; slot <= kMatrixSlots; ++slot)
                if (BKnob* amount = amountKnob(slot))
                    amount->setLinkedChoices(sourceList(slot), destinationList(slot));
            // Sets the starting state from the parameter's present value; later changes arrive in
            // parameterChanged.
            setModulationMatrixEnabled(m_tessaphon->getParameter(Param::TRAPPE_MODUL) > 0.5f);
            m_close_button_style = createInvisibleButtonStyle();
            widget = m_close_button =
                createStripButton(row, m_close_button_style, m_tessaphon, this);
            break;
        default:
            break;
        }
        if (widget != nullptr)
            addChild(widget);
    }
}

void TessaphonOpenControlPanel::idle()
{
    if (m_lamp != nullptr)
        m_lamp->setLit(m_tessaphon->takeOverload() ? 1 : 0);
    BPanel::idle();
}

void TessaphonOpenControlPanel::buttonPressed(BButton*, int)
{
    m_orvex->setPage(0);
}

void TessaphonOpenControlPanel::parameterChanged(int id, float value)
{
    if (id == Param::TRAPPE_MODUL)
        setModulationMatrixEnabled(value > 0.5f);
}

void TessaphonOpenControlPanel::setModulationMatrixEnabled(bool enabled)
{
    for (int slot = 1; slot <= kMatrixSlots; ++slot)
    {
        // A slot without a widget is passed over, so a layout with fewer matrix rows still works.
        if (BKnob* amount = amountKnob(slot))
            amount->setEnabled(enabled);
        if (BChoice* source = sourceList(slot))
            source->setEnabled(enabled);
        if (BChoice* destination = destinationList(slot))
            destination->setEnabled(enabled);
    }
    invalidate();
}
