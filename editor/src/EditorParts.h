#pragma once

// The two parts the editor places in its window and the one place that makes them: the root
// panel of the toolkit frame and the preset bar across the top. The editor knows them only as
// below; createRootPanel and createPresetBar choose the classes.

#include "BPanel.h"
#include "MainPanel.h"
#include "vstgui.h"

class OrvexGuiInterface;
class TessaphonInterface;

// The toolkit frame's root panel: both control pages and the keyboard. The editor hands it the
// notes played (any thread: the panel only stores the key and invalidates) and the registry
// reaches it as its main panel.
class EditorRootPanel : public BPanel, public MainPanel
{
public:
    EditorRootPanel(TessaphonInterface* instrument, OrvexGuiInterface* gui);

    virtual void keyOn(int note) = 0;
    virtual void keyOff(int note) = 0; // -1 after an all-notes-off controller
};

// The preset bar, a row of VSTGUI controls 27 pixels high. idle and setHostFrame run on the
// user-interface thread; presetSelectionChanged may come from the audio thread (a program
// change) and only marks the bar for its next idle.
class EditorBar : public CViewContainer
{
public:
    EditorBar(const CRect& size, CFrame* frame, CBitmap* background);

    virtual void idle() = 0;
    virtual void presetSelectionChanged() = 0;
    // A bar kept across a close is moved into the frame of the next opening: it must open its
    // menus there from now on.
    virtual void setHostFrame(CFrame* frame) = 0;
};

// The root panel for the toolkit frame, showing page (0 closed, 1 open) first; the caller sets
// its bounds and hands it to frame->setRootPanel, which owns it from then on. Null when it
// cannot be made.
EditorRootPanel* createRootPanel(BFrame* frame, TessaphonInterface* instrument,
                                 OrvexGuiInterface* gui, int page);

// The preset bar over size (window coordinates) in frame, drawn on background (the top rows of
// the open-page art); one reference, which frame takes over with addView. Null when it cannot
// be made.
EditorBar* createPresetBar(const CRect& size, CFrame* frame, CBitmap* background,
                           TessaphonInterface* instrument, OrvexGuiInterface* gui);
