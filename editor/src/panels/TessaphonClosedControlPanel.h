#pragma once

// The control panel of the closed page: the basic controls of the synthesizer in one row of
// sections over the closed-page background (which the root panel paints), the overload lamp,
// and an invisible strip across the panel that opens the open page. Its widgets are built once
// from the layout's rows and live as long as the panel. UI thread; its widgets also hear
// parameter changes from other threads through the registry.

#include "BButton.h"
#include "BPanel.h"

#include <vector>

class BKnob;
class BLamp;
class BSwitch;
class OrvexGuiInterface;
class TessaphonInterface;
struct ButtonStyle;

class TessaphonClosedControlPanel : public BPanel, public BButtonListener
{
public:
    TessaphonClosedControlPanel(TessaphonInterface* instrument, OrvexGuiInterface* gui);
    ~TessaphonClosedControlPanel() override;

    // The lamp shows the engine's overload flag (taken and cleared), then the children idle.
    void idle() override;

    // The open strip: the fold to the open page starts.
    void buttonPressed(BButton* button, int buttons) override;
    void buttonReleased(BButton*) override {}

    BLamp* getLamp() const { return m_lamp; }

private:
    void buildControls();

    TessaphonInterface* m_tessaphon;
    OrvexGuiInterface* m_orvex;
    std::vector<BSwitch*> m_switches;
    std::vector<BKnob*> m_knobs;
    BLamp* m_lamp = nullptr;
    BButton* m_open_button = nullptr;
    ButtonStyle* m_open_button_style = nullptr;
};
