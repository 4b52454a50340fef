#include "EditorParts.h"

#include "OrvexGuiInterface.h"
#include "PlainBar.h"
#include "PlainRootPanel.h"
#include "TessaphonInterface.h"

EditorRootPanel::EditorRootPanel(TessaphonInterface* instrument, OrvexGuiInterface* gui)
    : BPanel(instrument, gui)
{
}

EditorBar::EditorBar(const CRect& size, CFrame* frame, CBitmap* background)
    : CViewContainer(size, frame, background)
{
}

EditorRootPanel* createRootPanel(BFrame*, TessaphonInterface* instrument, OrvexGuiInterface* gui,
                                 int page)
{
    return new PlainRootPanel(instrument, gui, page);
}

EditorBar* createPresetBar(const CRect& size, CFrame* frame, CBitmap* background,
                           TessaphonInterface*, OrvexGuiInterface*)
{
    return new PlainBar(size, frame, background);
}
