/*
 * Chooses the concrete classes behind the editor's two parts, so swapping a panel or bar means
 * changing one return line here. The base constructors only pass their arguments on to the toolkit
 * classes.
 */
#include "EditorParts.h"

#include "OrvexGuiInterface.h"
#include "PlainBar.h"
#include "TessaphonInterface.h"
#include "Tessaphonpanel.h"

EditorRootPanel::EditorRootPanel(TessaphonInterface* instrument, OrvexGuiInterface* gui)
    : BPanel(instrument, gui)
{
}

EditorBar::EditorBar(const CRect& size, CFrame* frame, CBitmap* background)
    : CViewContainer(size, frame, background)
{
}

// The root panel starts on the page the instrument keeps, which is the page given.
EditorRootPanel* createRootPanel(BFrame* frame, TessaphonInterface* instrument,
                                 OrvexGuiInterface* gui, int)
{
    return new Tessaphonpanel(frame, instrument, gui);
}

EditorBar* createPresetBar(const CRect& size, CFrame* frame, CBitmap* background,
                           TessaphonInterface*, OrvexGuiInterface*)
{
    // PlainBar has no controls, so the instrument and the registry are not passed on.
    return new PlainBar(size, frame, background);
}
