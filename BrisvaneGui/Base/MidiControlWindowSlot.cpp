/*
 * Keeps at most one controller window per slot. Both open and the destructor go through release,
 * which takes the window out of its panel before freeing it, so the panel does not keep showing a
 * freed window.
 */
#include "MidiControlWindowSlot.h"

#include "BMidiControlWindow.h"
#include "WidgetParts.h"

MidiControlWindowSlot::~MidiControlWindowSlot()
{
    release();
}

void MidiControlWindowSlot::release()
{
    closeIfShown(m_window.get());
    m_window.reset();
}

void MidiControlWindowSlot::open(BComponent& opener, InstrumentInterface* instrument, int id,
                                 int secondId, int yLimit)
{
    release();
    if (secondId >= 0)
        m_window = std::make_unique<BDoubleControlWindow>(instrument, id, secondId);
    else
        m_window = std::make_unique<BMidiControlWindow>(instrument, id);
    // Placement needs the window's size, so it can only follow construction.
    const CPoint at = placeBeside(opener, m_window->getWidth(), m_window->getHeight(), 500, yLimit);
    m_window->setPosition(static_cast<int>(at.x), static_cast<int>(at.y));
    if (BPanel* parent = dynamic_cast<BPanel*>(opener.getParent()))
        parent->openPopup(m_window.get());
}
