/*
 * Lets one knob turn two parameters, the fine one handled by BKnob and a coarse one registered
 * here. Each press picks the mode, and reads, writes and edit brackets then go through modeId, so
 * the picture follows the parameter being turned. The pop-up shows both and is refreshed for
 * either.
 */
#include "BDoubleKnob.h"

#include "BControlPopup.h"
#include "GuiInterface.h"
#include "InstrumentInterface.h"
#include "KnobStyle.h"
#include "WidgetParts.h"

#include <cstdio>

BDoubleKnob::BDoubleKnob(KnobStyle* style, InstrumentInterface* instrument, int fineId,
                         int coarseId)
    : BKnob(style, instrument, fineId, -1), m_coarse_id(coarseId)
{
    if (GuiInterface* gui = instrument->getGuiInterface())
        gui->registerReceptor(coarseId, this);
    const char* name = instrument->getParameterLongName(fineId);
    // Copied into a member because the pop-up only borrows the pointer it is given.
    std::snprintf(m_name, sizeof m_name, "%s", name != nullptr ? name : "");
    m_freq_popup = new BOscFreqPopup(m_name, instrument, fineId, coarseId);
}

BDoubleKnob::~BDoubleKnob()
{
    if (GuiInterface* gui = m_instrument->getGuiInterface())
        gui->unregisterReceptor(m_coarse_id, this);
    closeIfShown(m_freq_popup);
    delete m_freq_popup;
}

int BDoubleKnob::frameOf(float value) const
{
    // Truncates, so the last frame appears only at 1.0: with 101 frames 0.5 gives 50 and 0.999
    // gives 99.
    return static_cast<int>(static_cast<float>(m_style->m_frame_count - 1) * value);
}

float BDoubleKnob::getValue()
{
    return m_instrument->getParameter(modeId());
}

void BDoubleKnob::setValue(float value)
{
    if (m_style->m_stepped)
    {
        // Snaps down to a frame: with 5 frames 0.6 becomes 2 of 4 steps, so 0.5 is sent.
        const float steps = static_cast<float>(m_style->m_frame_count - 1);
        value = static_cast<float>(static_cast<int>(steps * value)) / steps;
    }
    m_instrument->setParameter(modeId(), value);
    if (m_freq_popup != nullptr)
        m_freq_popup->invalidate();
    setFrame(frameOf(value));
}

void BDoubleKnob::parameterChanged(int id, float value)
{
    if (m_freq_popup != nullptr)
        m_freq_popup->invalidate();
    if (id == modeId())
        setFrame(frameOf(value));
}

bool BDoubleKnob::mouseDown(int x, int y, int buttons)
{
    m_hover_start = 0;
    const bool doubleClick = isDoubleClick();
    if (doubleClick)
    {
        m_instrument->beginEdit(m_id);
        m_instrument->beginEdit(m_coarse_id);
        // setValue writes to the parameter of the current mode, so the mode is switched to reset
        // both.
        m_mode = kFine;
        setValue(m_style->m_double_click_value);
        m_mode = kCoarse;
        setValue(m_style->m_double_click_value);
        m_instrument->endEdit(m_id);
        m_instrument->endEdit(m_coarse_id);
    }
    const int mode = m_drag.modeFor(m_instrument->getKnobMode(), buttons);
    if ((buttons & kBControl) != 0)
    {
        m_midi_window.open(*this, m_instrument, m_id, m_coarse_id, 400);
        // This path returns without beginning an edit or a drag of its own.
        m_moved = true;
        return true;
    }
    m_mode = (buttons & (kBShift | kBRightButton)) != 0 ? kCoarse : kFine;
    m_instrument->beginEdit(modeId());
    // A double click keeps its value: the press does not jump to the pointer.
    if (mode == KnobDrag::kCircular && !doubleClick)
        setValue(m_drag.valueFromAngle(x, y, getValue()));
    m_dragging = true;
    // Read after a possible jump to the pointer, so the drag continues from the new value.
    m_drag.begin(mode, getValue(), y, m_drag_range_normal);
    if (m_instrument->valuePopupWhileEditing())
        showValuePopup();
    // The press may have changed the mode, so the picture must switch to the other parameter's
    // value.
    setFrame(frameOf(getValue()));
    return true;
}

bool BDoubleKnob::mouseUp(int, int)
{
    if (m_dragging)
        m_instrument->endEdit(modeId());
    hideValuePopup();
    m_dragging = false;
    return true;
}

void BDoubleKnob::showValuePopup()
{
    if (m_parent == nullptr)
        return;
    openBeside(m_freq_popup);
}

void BDoubleKnob::hideValuePopup()
{
    m_hover_start = 0;
    closeShown(m_freq_popup);
}
