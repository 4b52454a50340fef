/*
 * Draws one of two background pictures by page and registers itself with the registry for as long
 * as it lives. The page is forced to 0 or 1 wherever it is set, so any value other than 1 means
 * closed.
 */
#include "PlainRootPanel.h"

#include "BitmapCache.h"
#include "BitmapTable.h"
#include "OrvexGuiInterface.h"
#include "TessaphonInterface.h"

PlainRootPanel::PlainRootPanel(TessaphonInterface* instrument, OrvexGuiInterface* gui, int page)
    : EditorRootPanel(instrument, gui), m_tessaphon(instrument), m_orvex(gui),
      m_page(page == 1 ? 1 : 0)
{
    if (m_orvex != nullptr)
        m_orvex->setMainPanel(this);
}

PlainRootPanel::~PlainRootPanel()
{
    // Another panel may have registered since; its entry must not be cleared by this one going
    // away.
    if (m_orvex != nullptr && m_orvex->getMainPanel() == this)
        m_orvex->setMainPanel(nullptr);
}

void PlainRootPanel::drawBackground(CDrawContext* context, const CRect& dest, const CPoint& offset,
                                    int)
{
    CBitmap* art = getBitmap(m_page == 1 ? layout::kOpenBackground : layout::kClosedBackground);
    // The page backgrounds hold the whole window; the panel starts below the bar.
    art->draw(context, dest, CPoint(offset.x, offset.y + layout::kBarHeight));
}

void PlainRootPanel::switchPage(int page)
{
    m_page = page == 1 ? 1 : 0;
    // The instrument is told as well, so that it keeps the page beyond this panel's life.
    if (m_tessaphon != nullptr)
        m_tessaphon->setPage(m_page);
    invalidate();
}

void PlainRootPanel::keyOn(int note)
{
    m_last_key.store(note);
}

void PlainRootPanel::keyOff(int)
{
    // The released note is not looked at: after keyOn 60, keyOn 64 and keyOff 60 the last key is
    // -1, not 64.
    m_last_key.store(-1);
}
