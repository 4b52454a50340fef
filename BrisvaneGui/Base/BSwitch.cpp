/*
 * Turns clicks into parameter values and parameter values into filmstrip frames. A click writes
 * through setValue to the instrument and invalidates; the next draw reads the parameter back and
 * picks the frame with stateOf, so a value changed elsewhere shows in the same way after
 * parameterChanged. The style and the instrument are used without null checks, and the instrument
 * must outlive the switch because the destructor unregisters through it.
 */
#include "BSwitch.h"

#include "BPanel.h"
#include "CBitmap.h"
#include "GuiInterface.h"
#include "InstrumentInterface.h"
#include "SwitchStyle.h"

#include <algorithm>

BSwitch::BSwitch(SwitchStyle* style, InstrumentInterface* instrument, int id)
    : m_style(style), m_instrument(instrument), m_id(id),
      m_midi_assignable(instrument->isMidiAssignable(id))
{
    setBounds(0, 0, style->m_width, style->m_height);
    if (GuiInterface* gui = instrument->getGuiInterface())
        gui->registerReceptor(id, this);
}

BSwitch::~BSwitch()
{
    if (GuiInterface* gui = m_instrument->getGuiInterface())
        gui->unregisterReceptor(m_id, this);
}

int BSwitch::stateOf(float value) const
{
    // The clamp matters at the top: with 4 states, 0.6 gives 2, but 1.0 gives 4 and is brought
    // back to 3.
    return std::clamp(static_cast<int>(value * static_cast<float>(m_style->m_states)), 0,
                      m_style->m_states - 1);
}

float BSwitch::getValue()
{
    return m_instrument->getParameter(m_id);
}

void BSwitch::setValue(float value)
{
    m_instrument->setParameter(m_id, value);
    invalidate();
}

void BSwitch::parameterChanged(int, float)
{
    invalidate();
}

void BSwitch::refreshFromParameter()
{
    parameterChanged(m_id, getValue());
}

void BSwitch::draw(CDrawContext* context, int x, int y)
{
    const SwitchStyle& style = *m_style;
    int frame = stateOf(getValue());
    if (style.m_reversed)
        frame = style.m_states - 1 - frame;
    const CRect rect(x, y, x + style.m_width, y + style.m_height);
    BPanel* parent = dynamic_cast<BPanel*>(m_parent);
    if (parent != nullptr)
        parent->drawBackground(context, rect, CPoint(m_x, m_y), 255);
    if (style.m_shadow_strip != nullptr && parent != nullptr)
    {
        style.m_shadow_strip->drawTransparent(context, rect, CPoint(0, style.m_height * frame));
        parent->drawBackground(context, rect, CPoint(m_x, m_y), 128);
    }
    // Swapped in after the shadow, which keeps the frame of the state; the disabled frame lies
    // just below the last state's frame.
    if (!m_enabled && style.m_has_disabled_frame)
        frame = style.m_states;
    if (style.m_strip == nullptr)
        return;
    const CPoint source(0, style.m_height * frame);
    if (style.m_transparent)
        style.m_strip->drawTransparent(context, rect, source);
    else
        style.m_strip->draw(context, rect, source);
}

bool BSwitch::mouseDown(int, int y, int buttons)
{
    if (!m_enabled)
        return false;
    if ((buttons & kBControl) != 0 && m_midi_assignable)
    {
        m_midi_window.open(*this, m_instrument, m_id, -1, 400);
        return true;
    }
    const int states = m_style->m_states;
    float value = 0.0f;
    if (m_style->m_click_mode == 0)
    {
        const int next = (stateOf(getValue()) + 1) % states;
        // Half a step is added to land in the middle of the state, so rounding cannot tip stateOf
        // into a neighbour: with 3 states, state 0 goes to 1/3 + 1/6 = 0.5, which reads back as 1.
        value = static_cast<float>(next) / static_cast<float>(states) +
                0.5f / static_cast<float>(states);
    }
    else if (m_style->m_click_mode == 1)
    {
        value = static_cast<float>(y) / static_cast<float>(m_style->m_height);
    }
    else
    {
        // Other click modes take the click and leave the parameter alone.
        return true;
    }
    setValue(value);
    return true;
}
