#pragma once

// The root panel of the toolkit frame, 1016 x 673 under the preset bar: the keyboard panel in
// its lower 320 rows and, above it, the control panel of the page the instrument shows (0 the
// closed page, 1 the open page). Switching pages folds: the control panel is taken away, nine
// frames play over the control area one step at a time (a step is due every 100 ms, rounded),
// and the other control panel comes at the end. The root panel paints the page background for
// itself and its three sub-panels, which have none of their own.
//
// The page lives in the instrument: it is stored there at once when a switch starts, and a root
// panel built later (the editor opened again) starts on it without a fold. keyOn and keyOff
// come from any thread and only reach the keyboard; the rest runs on the user-interface thread.

#include "BParameterReceptor.h"
#include "EditorParts.h"

#include <cstdint>

class CBitmap;
class OrvexGuiInterface;
class TessaphonClosedControlPanel;
class TessaphonInterface;
class TessaphonKeyboardPanel;
class TessaphonOpenControlPanel;

class Tessaphonpanel : public EditorRootPanel, public BParameterReceptor
{
public:
    static constexpr int kFoldFrames = 9;
    static constexpr int kOpenIndex = kFoldFrames + 1;

    // Registers itself as the registry's main panel. The frame is not kept.
    Tessaphonpanel(BFrame* frame, TessaphonInterface* instrument, OrvexGuiInterface* gui);
    ~Tessaphonpanel() override;

    // A fold step when one is due, then the children's idle (not on the idle that starts the
    // step clock).
    void idle() override;
    // The page's background under dest; during a fold, the frame shown over the control area.
    void drawBackground(CDrawContext* context, const CRect& dest, const CPoint& offset,
                        int alpha) override;

    void parameterChanged(int, float) override {}
    void parameterChangedInt(int, int) override {}
    void setHighlight(float) override {}

    int getPage() const override;
    // Starts the fold to page (0 or 1) from wherever the fold stands; nothing when the
    // instrument shows that page already.
    void switchPage(int page) override;

    void keyOn(int note) override;
    void keyOff(int note) override;
    void chooseBackground();

    int getFrameIndex() const { return m_frame_index; }
    int getDirection() const { return m_direction; }
    CBitmap* getBackground() const { return m_background; }
    TessaphonOpenControlPanel* getOpenPanel() const { return m_open_panel; }
    TessaphonClosedControlPanel* getClosedPanel() const { return m_closed_panel; }
    TessaphonKeyboardPanel* getKeyboardPanel() const { return m_keyboard_panel; }

private:
    TessaphonInterface* m_tessaphon;
    OrvexGuiInterface* m_orvex;
    TessaphonOpenControlPanel* m_open_panel = nullptr;
    TessaphonClosedControlPanel* m_closed_panel = nullptr;
    TessaphonKeyboardPanel* m_keyboard_panel = nullptr;
    CBitmap* m_open_background = nullptr;
    CBitmap* m_closed_background = nullptr;
    CBitmap* m_background = nullptr;
    CBitmap** m_frames = nullptr;
    int m_frame_index = 0;
    int m_direction = 0;
    int64_t m_step_clock = 0; // -1: no step yet since the last switch
    int m_skin_offset = 0;
};
