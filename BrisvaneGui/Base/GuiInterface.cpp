/*
 * Passes parameter changes to the receptors registered for an id and hands out styles from tables
 * filled on first use. The three notifying methods share notify, which walks the registry without
 * a lock, so the registry may be changed only while no walk runs. registerReceptor and
 * unregisterReceptor ensure this by stopping notifications around the change. A change reported
 * while notifications are off is dropped, not queued.
 */
#include "GuiInterface.h"

#include "Assertion.h"
#include "BParameterReceptor.h"

#include <thread>

namespace
{
// The source named by the style getters' assertions.
const char* const kSourceName = "..\\..\\BrisvaneGui\\Base\\GuiInterface";

// Entry id of a table that its init operation fills when empty.
template <typename Style>
Style* entry(GuiInterface* gui, void (GuiInterface::*init)(), std::vector<Style>& table, int id,
             const char* expression, int line)
{
    // init points to a virtual member, so the call runs a derived class's override. If that adds
    // nothing, the table is still empty and init runs again at the next request.
    if (table.empty())
        (gui->*init)();
    // The pointer returned leads into the vector itself, so entries added later could leave it
    // dangling.
    if (id >= 0 && static_cast<size_t>(id) < table.size())
        return &table[static_cast<size_t>(id)];
    platform::assertionFailed(expression, kSourceName, line);
    return nullptr;
}
} // namespace

GuiInterface::~GuiInterface()
{
    stopNotifying();
}

// The count goes up before the flag is read, and stopNotifying clears the flag before it reads
// the count (both sequentially consistent): either the walk sees the flag down, or
// stopNotifying sees the walk and waits for it.
template <typename Call> void GuiInterface::notify(int id, Call call)
{
    // A receptor runs inside this count, so it must not call stopNotifying, nor register or
    // unregister while notifications are on: the wait would be for its own walk and never end.
    m_in_flight.fetch_add(1);
    if (m_notifying.load())
    {
        const auto range = m_registry.equal_range(id);
        for (auto it = range.first; it != range.second; ++it)
            call(*it->second);
    }
    m_in_flight.fetch_sub(1);
}

void GuiInterface::parameterChanged(int id, float value)
{
    notify(id, [&](BParameterReceptor& receptor) { receptor.parameterChanged(id, value); });
}

void GuiInterface::parameterChangedInt(int id, int value)
{
    notify(id, [&](BParameterReceptor& receptor) { receptor.parameterChangedInt(id, value); });
}

void GuiInterface::highlightParameter(int id, float state)
{
    notify(id, [&](BParameterReceptor& receptor) { receptor.setHighlight(state); });
}

void GuiInterface::startNotifying()
{
    m_notifying.store(true);
}

void GuiInterface::stopNotifying()
{
    // The flag goes down first, so that a walk starting now touches no receptor; the loop then
    // waits for those already counted.
    m_notifying.store(false);
    while (m_in_flight.load() != 0)
        std::this_thread::yield();
}

void GuiInterface::registerReceptor(int id, BParameterReceptor* receptor)
{
    // While the panels are being built the flag is down already, so it is raised again only if it
    // was up.
    const bool notifying = isNotifying();
    if (notifying)
        stopNotifying();
    // The same pair added twice is stored and called twice, and needs two removals.
    m_registry.emplace(id, receptor);
    if (notifying)
        startNotifying();
}

void GuiInterface::unregisterReceptor(int id, BParameterReceptor* receptor)
{
    const bool notifying = isNotifying();
    if (notifying)
        stopNotifying();
    const auto range = m_registry.equal_range(id);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second == receptor)
        {
            // The erased iterator cannot be advanced, so the loop has to end here.
            m_registry.erase(it);
            break;
        }
    }
    if (notifying)
        startNotifying();
}

SliderStyle* GuiInterface::getSliderStyle(int id)
{
    return entry(this, &GuiInterface::initSliderStyles, m_slider_styles, id,
                 "id < m_slider_styles.size()", 126);
}

KnobStyle* GuiInterface::getKnobStyle(int id)
{
    return entry(this, &GuiInterface::initKnobStyles, m_knob_styles, id,
                 "id < m_knob_styles.size()", 133);
}

SwitchStyle* GuiInterface::getSwitchStyle(int id)
{
    return entry(this, &GuiInterface::initSwitchStyles, m_switch_styles, id,
                 "id < m_switch_styles.size()", 140);
}

ConnectorStyle* GuiInterface::getConnectorStyle(int id)
{
    return entry(this, &GuiInterface::initConnectorStyles, m_connector_styles, id,
                 "id < m_connector_styles.size()", 147);
}

ButtonStyle* GuiInterface::getButtonStyle(int id)
{
    return entry(this, &GuiInterface::initButtonStyles, m_button_styles, id,
                 "id < m_button_styles.size()", 154);
}

DisplayStyle* GuiInterface::getDisplayStyle(int id)
{
    return entry(this, &GuiInterface::initDisplayStyles, m_display_styles, id,
                 "id < m_display_styles.size()", 161);
}

ChoiceStyle* GuiInterface::getChoiceStyle(int id)
{
    // Growing this table moves its entries, as a ChoiceStyle cannot be copied.
    return entry(this, &GuiInterface::initChoiceStyles, m_choice_styles, id,
                 "id < m_choice_styles.size()", 168);
}
