#include "EditorParts.h"

#include "DolvectDialog.h"
#include "OrvexGuiInterface.h"
#include "PlainRootPanel.h"
#include "TessaphonBar.h"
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
                           TessaphonInterface* instrument, OrvexGuiInterface* gui)
{
    auto* bar = new TessaphonBar(size, frame, background, instrument, gui);
    bar->setMessageFunction(showDolvectDialog);
    return bar;
}
