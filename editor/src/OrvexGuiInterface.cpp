/*
 * Sits between the widgets, the root panel and the preset bar, forwarding parameter values, page
 * switches and modified marks. Listeners and panel are plain pointers that may be null, so they
 * are tested before use.
 */
#include "OrvexGuiInterface.h"

#include "MainPanel.h"
#include "StyleTables.h"
#include "TessaphonInterface.h"
#include "parameters/ParameterTable.h"

namespace
{
int g_live = 0;
} // namespace

OrvexGuiInterface::OrvexGuiInterface()
{
    ++g_live;
}

OrvexGuiInterface::~OrvexGuiInterface()
{
    // The test sees the value before the decrement, so 1 means this was the last registry.
    if (g_live-- == 1)
        releaseStyles();
}

int OrvexGuiInterface::liveCount()
{
    return g_live;
}

int OrvexGuiInterface::rebuildId(int id)
{
    int local = 0, group = 0, base = 0;
    // The cast is unchecked: m_instrument has to be a TessaphonInterface. The group is dropped,
    // and local plus base is the id the widgets are registered under.
    static_cast<TessaphonInterface*>(m_instrument)->splitParameterIndex(id, local, group, base);
    return local + base;
}

void OrvexGuiInterface::parameterChanged(int id, float value)
{
    GuiInterface::parameterChanged(rebuildId(id), value);
    // Gets the id as it came in, not the rebuilt one, for the comparison with PITCH_BEND.
    notifyPresetModified(id);
}

void OrvexGuiInterface::highlightParameter(int id, float state)
{
    GuiInterface::highlightParameter(rebuildId(id), state);
}

int OrvexGuiInterface::getPage()
{
    return m_main_panel != nullptr ? m_main_panel->getPage() : 0;
}

void OrvexGuiInterface::setPage(int page)
{
    if (m_main_panel != nullptr)
        m_main_panel->switchPage(page);
    if (m_page_listener != nullptr)
        m_page_listener->pageChanged(page);
}

void OrvexGuiInterface::notifyPresetModified(int id)
{
    if (m_modif_listener != nullptr && id != Param::PITCH_BEND)
        m_modif_listener->presetModified();
}

void OrvexGuiInterface::notifyPresetUnmodified()
{
    if (m_modif_listener != nullptr)
        m_modif_listener->presetUnmodified();
}
