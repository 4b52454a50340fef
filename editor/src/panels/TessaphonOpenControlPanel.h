#pragma once

// The control panel of the open page: the synthesizer's controls again in their own places, and
// above them the extended controls: the six-slot modulation matrix (source list, amount knob,
// destination list), the LFO, the arpeggiator, the chorus and the delay; the overload lamp; an
// invisible strip between the two rows that closes the page. Parameter 119 above 0.5 enables
// the matrix's knobs and lists, 0.5 or below disables them; the panel hears 119 itself, also
// while the closed page shows, and stays registered for it until the registry goes.
//
// UI thread, except parameterChanged, which arrives on whatever thread changed 119 and only sets
// the enabled flags and marks the panel for repainting.

#include "BButton.h"
#include "BPanel.h"
#include "BParameterReceptor.h"

#include <vector>

class BChoice;
class BKnob;
class BLamp;
class BSlider;
class BSwitch;
class OrvexGuiInterface;
class TessaphonInterface;
struct ButtonStyle;

class TessaphonOpenControlPanel : public BPanel, public BButtonListener, public BParameterReceptor
{
public:
    static constexpr int kMatrixSlots = 6;

    TessaphonOpenControlPanel(TessaphonInterface* instrument, OrvexGuiInterface* gui);
    ~TessaphonOpenControlPanel() override;

    void idle() override;

    // The close strip: the fold to the closed page starts.
    void buttonPressed(BButton* button, int buttons) override;
    void buttonReleased(BButton*) override {}

    void parameterChanged(int id, float value) override;
    void setHighlight(float) override {}

    void setModulationMatrixEnabled(bool enabled);

    BLamp* getLamp() const { return m_lamp; }
    // Slot 1 to 6.
    BKnob* amountKnob(int slot) const { return m_amounts[slot - 1]; }
    BChoice* sourceList(int slot) const { return m_sources[slot - 1]; }
    BChoice* destinationList(int slot) const { return m_destinations[slot - 1]; }

private:
    void buildControls();

    TessaphonInterface* m_tessaphon;
    OrvexGuiInterface* m_orvex;
    std::vector<BSwitch*> m_switches;
    std::vector<BKnob*> m_knobs;
    BKnob* m_amounts[kMatrixSlots] = {}; // within m_knobs
    BChoice* m_sources[kMatrixSlots] = {};
    BChoice* m_destinations[kMatrixSlots] = {};
    std::vector<BSlider*> m_sliders;
    BLamp* m_lamp = nullptr;
    BButton* m_close_button = nullptr;
    ButtonStyle* m_close_button_style = nullptr;
};
