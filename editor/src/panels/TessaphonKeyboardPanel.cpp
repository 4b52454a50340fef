/*
 * Builds the keyboard panel's widgets from the layout's rows, with two special cases made here and
 * not by the factories: the pitch-bend wheel that springs back, and the keyboard with the logo's
 * zone. Key changes from the root panel go through keyOn and keyOff straight to the keyboard's key
 * state, and a click on the logo shows the version text. The panel owns each widget and deletes it
 * in its destructor.
 */
#include "TessaphonKeyboardPanel.h"

#include "BKnob.h"
#include "BSwitch.h"
#include "BTessaphonKeyboard.h"
#include "DolvectDialog.h"
#include "OrvexGuiInterface.h"
#include "PanelLayout.h"
#include "PanelWidgets.h"
#include "StyleTables.h"
#include "TessaphonInterface.h"
#include "parameters/ParameterTable.h"

#include <cstdint>
#include <cstdio>

using layout::WidgetKind;

namespace
{
// The pitch-bend wheel: the only knob that glides back to the middle once released. The glide
// is set on the knob itself, its style springs back for no knob.
class SpringBackKnob : public BKnob
{
public:
    using BKnob::BKnob;
    // Writes the base knob's own spring members, which is why a subclass is needed. The duration
    // is in milliseconds.
    void setSpringBack(bool on, float target, int64_t durationMs)
    {
        m_spring_back = on;
        m_spring_target = target;
        m_spring_duration = durationMs;
    }
};
} // namespace

TessaphonKeyboardPanel::TessaphonKeyboardPanel(TessaphonInterface* instrument,
                                               OrvexGuiInterface* gui)
    : BPanel(instrument, gui), m_tessaphon(instrument), m_orvex(gui)
{
    buildControls();
}

TessaphonKeyboardPanel::~TessaphonKeyboardPanel()
{
    for (BKnob* knob : m_knobs)
        removeAndDelete(*this, knob);
    for (BSwitch* toggle : m_switches)
        removeAndDelete(*this, toggle);
    removeAndDelete(*this, m_keyboard);
    removeAndDelete(*this, m_logo);
}

void TessaphonKeyboardPanel::buildControls()
{
    const layout::PanelLayout& panel = layout::kKeyboardPanelLayout;
    for (int i = 0; i < panel.count; ++i)
    {
        const layout::WidgetRow& row = panel.rows[i];
        BComponent* widget = nullptr;
        switch (row.kind)
        {
        case WidgetKind::Knob:
            // The bend wheel is told apart by its parameter, not by its kind: to the layout it is
            // a knob like the others.
            if (row.parameter == Param::PITCH_BEND)
            {
                auto* wheel = new SpringBackKnob(knobStyle(row.style), m_tessaphon, row.parameter,
                                                 row.secondParameter);
                wheel->setPosition(row.x, row.y);
                // Once released, the wheel returns to 0.5 over 200 ms.
                wheel->setSpringBack(true, 0.5f, 200);
                widget = m_knobs.emplace_back(wheel);
            }
            else
            {
                widget = m_knobs.emplace_back(createKnob(row, m_tessaphon));
            }
            break;
        case WidgetKind::Switch:
            widget = m_switches.emplace_back(createSwitch(row, m_tessaphon));
            break;
        case WidgetKind::Keyboard:
            widget = m_keyboard = new BTessaphonKeyboard(m_tessaphon);
            m_keyboard->setBounds(row.x, row.y, row.width, row.height);
            break;
        case WidgetKind::HitZone:
            // The panel has one zone, so its id 0 carries nothing and hitZoneClicked ignores it.
            widget = m_logo = new BHitZone(0, this);
            m_logo->setBounds(row.x, row.y, row.width, row.height);
            break;
        default:
            break;
        }
        if (widget != nullptr)
            addChild(widget);
    }
}

void TessaphonKeyboardPanel::keyOn(int note)
{
    // The keyboard stays null if the layout has no row for it; the note is then dropped.
    if (m_keyboard != nullptr)
        m_keyboard->setKeyState(note, true);
}

void TessaphonKeyboardPanel::keyOff(int note)
{
    if (m_keyboard == nullptr)
        return;
    if (note != -1)
    {
        m_keyboard->setKeyState(note, false);
        return;
    }
    // All notes off: the loop counts keys from 0, while setKeyState takes note numbers, so the
    // lowest note is added to each.
    for (int key = 0; key < BTessaphonKeyboard::kKeyCount; ++key)
        m_keyboard->setKeyState(BTessaphonKeyboard::kLowestNote + key, false);
}

std::string TessaphonKeyboardPanel::versionText()
{
    // The compiler takes __DATE__ and __TIME__ from SOURCE_DATE_EPOCH when it is set, so a
    // build with a fixed date reproduces.
    char text[256];
    // The text is 36 characters long: 11 for the version, 11 for the date, 8 for the time and 6
    // for the punctuation and spaces. A longer version would be cut at 255 characters.
    std::snprintf(text, sizeof text, "%s (%s / %s)", "Version 1.6", __DATE__, __TIME__);
    return text;
}

void TessaphonKeyboardPanel::hitZoneClicked(int)
{
    const std::string text = versionText();
    showDolvectDialog(2, "tessaphon", text.c_str(), "OK", 0);
}
