/*
 * Shows one name out of a style's list and lets the user pick another from an option menu. A press
 * hands the menu to the frame, and the menu answers through valueChanged, which stores the index
 * before passing it on. Changes from the instrument take the other path, through setSelected,
 * which tells nobody and so sends nothing back.
 */
#include "BChoice.h"

#include "BFrame.h"
#include "BPanel.h"
#include "ChoiceStyle.h"
#include "GuiInterface.h"
#include "InstrumentInterface.h"

#include <algorithm>

BChoice::BChoice(ChoiceStyle* style, BChoiceListener* listener)
    : m_listener(listener), m_style(style)
{
    createMenu();
}

BChoice::BChoice(ChoiceStyle* style, InstrumentInterface* instrument, int id)
    : m_instrument(instrument), m_id(id), m_style(style)
{
    if (GuiInterface* gui = instrument->getGuiInterface())
        gui->registerReceptor(id, this);
    // An empty list gives 0 here, which keeps the clamp range valid. With 5 items a parameter
    // value of 7.0 selects item 4.
    const int last = std::max(0, style->count() - 1);
    m_selected.store(std::clamp(static_cast<int>(instrument->getParameter(id)), 0, last));
    createMenu();
}

BChoice::~BChoice()
{
    if (m_instrument != nullptr)
        if (GuiInterface* gui = m_instrument->getGuiInterface())
            gui->unregisterReceptor(m_id, this);
    // A menu still in the host frame is taken out before it goes.
    BFrame* frame = getFrame();
    if (frame != nullptr && frame->getOptionMenu() == m_menu)
        frame->closeOptionMenu(false);
    // The menu is reference counted, so the reference from createMenu is released rather than
    // deleted.
    m_menu->forget();
}

void BChoice::createMenu()
{
    m_menu = new COptionMenu(CRect(0, 0, 0, 0), this, 0, nullptr, nullptr, 0);
    // Entries go in by style order, so the menu's value can be used directly as an item index.
    for (int i = 0; i < m_style->count(); ++i)
        m_menu->addEntry(m_style->name(i), -1);
    m_menu->setNbItemsPerColumn(24);
}

void BChoice::draw(CDrawContext* context, int x, int y)
{
    drawClipped(context, x, y, CRect(x, y, x + m_width - 1, y + m_height - 1));
}

void BChoice::drawClipped(CDrawContext* context, int x, int y, const CRect& clip)
{
    const CRect whole(x, y, x + m_width - 1, y + m_height - 1);
    context->setFontColor(m_enabled ? m_style->m_text_color : m_style->m_disabled_text_color);
    context->setFrameColor(kBlackCColor);
    context->setFont(m_style->m_font_id, m_style->m_font_size, m_style->m_font_style);
    BPanel* parent = dynamic_cast<BPanel*>(m_parent);
    // The offset keeps the bitmap in place under a partial clip: a clip starting 10 pixels right
    // of x reads from column 10. The name is still centred in the whole rectangle.
    if (m_style->m_background != nullptr)
        m_style->m_background->draw(context, clip, CPoint(clip.left - x, clip.top - y));
    else if (parent != nullptr)
        parent->drawBackground(context, clip, CPoint(m_x, m_y), 255);
    else
        context->drawRect(whole);
    if (m_style->count() > 0)
        context->drawString(getSelectedName(), whole, false, kCenterText);
}

bool BChoice::mouseDown(int, int, int)
{
    if (!m_enabled)
        return true;
    // The menu is a view of the host's frame: it opens at the list's place in the window.
    const CCoord left = getAbsoluteX(true);
    const CCoord top = getAbsoluteY(true);
    m_menu->setViewSize(CRect(left, top, left, top));
    if (BFrame* frame = getFrame())
        frame->openOptionMenu(m_menu);
    return true;
}

void BChoice::valueChanged(CDrawContext*, CControl* control)
{
    BFrame* frame = getFrame();
    if (control == nullptr)
    {
        if (frame != nullptr)
            frame->closeOptionMenu(false);
        return;
    }
    const int index = static_cast<int>(control->getValue());
    if (frame != nullptr)
        frame->closeOptionMenu(false);
    if (index >= 0 && index < m_style->count())
    {
        // Stored first, so if setParameter comes back through parameterChanged with this index,
        // setSelected finds no change and stops.
        m_selected.store(index);
        if (m_listener != nullptr)
            m_listener->choiceChanged(this, index);
        if (m_instrument != nullptr)
            m_instrument->setParameter(m_id, static_cast<float>(index));
        invalidate();
    }
    m_menu->doIdleStuff();
    m_menu->setDirty(false);
}

void BChoice::parameterChanged(int, float value)
{
    setSelected(static_cast<int>(value));
}

void BChoice::setSelected(int index)
{
    if (index == m_selected.load())
        return;
    m_selected.store(std::clamp(index, 0, std::max(0, m_style->count() - 1)));
    invalidate();
}

const char* BChoice::getSelectedName() const
{
    // The index stays 0 for an empty list, so the count is checked before a name is fetched.
    if (m_style->count() == 0)
        return "";
    return m_style->name(m_selected.load());
}
