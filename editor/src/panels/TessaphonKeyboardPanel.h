#pragma once

// The lower part of the root panel, the same on both pages: the pitch-bend wheel with its range
// knob and on switch, the modulation wheel, the glide and release switches with their pedal
// switches, the legato mode switch, the on-screen keyboard, and an invisible zone over the logo
// that shows the version box. Built once from the layout's rows.
//
// keyOn and keyOff arrive on the audio thread for notes from MIDI and on the user-interface
// thread for notes played here; they only set the keyboard's key state. The rest runs on the
// user-interface thread.

#include "BHitZone.h"
#include "BPanel.h"

#include <string>
#include <vector>

class BKnob;
class BSwitch;
class BTessaphonKeyboard;
class OrvexGuiInterface;
class TessaphonInterface;

class TessaphonKeyboardPanel : public BPanel, public BHitZoneListener
{
public:
    TessaphonKeyboardPanel(TessaphonInterface* instrument, OrvexGuiInterface* gui);
    ~TessaphonKeyboardPanel() override;

    void keyOn(int note);
    // -1 (the instrument's all-notes-off) lifts every key.
    void keyOff(int note);

    // The logo: the version box.
    void hitZoneClicked(int id) override;

    BTessaphonKeyboard* getKeyboard() const { return m_keyboard; }
    // "Version 1.6 (<build date> / <build time>)", the build's date and time in the compiler's
    // forms ("Nov  7 2006", "14:25:52").
    static std::string versionText();

private:
    void buildControls();

    TessaphonInterface* m_tessaphon;
    OrvexGuiInterface* m_orvex;
    std::vector<BKnob*> m_knobs;
    std::vector<BSwitch*> m_switches;
    BTessaphonKeyboard* m_keyboard = nullptr;
    BHitZone* m_logo = nullptr;
};
