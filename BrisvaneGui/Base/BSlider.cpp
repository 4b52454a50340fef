/*
 * Turns pointer and wheel movement into parameter values and draws a handle where the parameter
 * stands. Input goes through setValue, which writes to the instrument and moves the handle at
 * once; changes from elsewhere arrive through parameterChanged and end in the same atomic handle
 * offset, which draw reads. A press opens an edit that the release closes, with the drag measured
 * from the value at the press. Resting the pointer starts a timer that idle turns into a value
 * pop-up, owned by the slider but shown by the root panel.
 */
#include "BSlider.h"

#include "BControlPopup.h"
#include "BPanel.h"
#include "CBitmap.h"
#include "Clock.h"
#include "GuiInterface.h"
#include "InstrumentInterface.h"
#include "SliderStyle.h"
#include "WidgetParts.h"

#include <algorithm>

// Continuous sliders cover the full range in 128 pixels, or 2000 for a fine drag; stepped ones use
// the style's height for both. The style is kept by pointer and must outlive the slider.
BSlider::BSlider(SliderStyle* style, InstrumentInterface* instrument, int id)
    : m_drag_range_normal(style->m_steps < 1 ? 128.0f : static_cast<float>(style->m_height)),
      m_drag_range_fine(style->m_steps < 1 ? 2000.0f : static_cast<float>(style->m_height)),
      m_style(style), m_instrument(instrument), m_id(id),
      m_value_popup(new BControlPopup(instrument, id, -1, nullptr, nullptr)),
      m_midi_assignable(instrument->isMidiAssignable(id))
{
    setBounds(0, 0, style->m_width, style->m_height);
    // Set before registering, so that this first reading cannot overwrite a newer value sent by a
    // notification.
    m_position.store(positionFromValue(instrument->getParameter(id)));
    if (GuiInterface* gui = instrument->getGuiInterface())
        gui->registerReceptor(id, this);
}

BSlider::~BSlider()
{
    // Unregistering comes first so the registry no longer holds this slider while it is taken
    // apart. The pop-up is closed before deletion because the root panel keeps a plain pointer to
    // it.
    if (GuiInterface* gui = m_instrument->getGuiInterface())
        gui->unregisterReceptor(m_id, this);
    closeIfShown(m_value_popup);
    delete m_value_popup;
}

int BSlider::positionFromValue(float value) const
{
    const int travel = m_style->m_travel;
    const int steps = m_style->m_steps;
    // Offset 0 is the highest value: 1.0 gives 0, and 0.0 gives the full travel.
    if (steps < 1)
        return static_cast<int>((1.0f - value) * static_cast<float>(travel));
    // With 3 steps and a travel of 100, value 0.5 gives k = 1, fraction 0.5 and offset 50. Value
    // 1.0 would give k = 3, one too many, and is held at 2, offset 0.
    int k = static_cast<int>(static_cast<float>(steps) * value);
    if (k >= steps)
        k = steps - 1;
    const float fraction = static_cast<float>(k) / static_cast<float>(steps - 1);
    return static_cast<int>((1.0f - fraction) * static_cast<float>(travel));
}

void BSlider::setHandleOffset(int position)
{
    // The exchange stores and compares in one step, as another thread may be storing too; an
    // unchanged offset causes no redraw.
    if (m_position.exchange(position) != position)
        invalidate();
}

void BSlider::parameterChanged(int, float value)
{
    setHandleOffset(positionFromValue(value));
}

float BSlider::getValue()
{
    return m_instrument->getParameter(m_id);
}

void BSlider::setValue(float value)
{
    m_instrument->setParameter(m_id, value);
    // The pop-up shows this parameter, so it has to be redrawn even when the handle's pixel offset
    // stays the same.
    m_value_popup->invalidate();
    setHandleOffset(positionFromValue(value));
}

void BSlider::setHighlight(float state)
{
    updateHighlight(*this, m_highlight, state);
}

void BSlider::refreshFromParameter()
{
    float value = 0.0f;
    bool shaded = false;
    m_instrument->getParameterState(m_id, value, shaded);
    parameterChanged(m_id, value);
    if (shaded != m_shaded)
    {
        m_shaded = shaded;
        invalidate();
    }
}

void BSlider::draw(CDrawContext* context, int x, int y)
{
    const SliderStyle& style = *m_style;
    const CRect rect(x, y, x + style.m_width, y + style.m_height);
    BPanel* parent = dynamic_cast<BPanel*>(m_parent);
    if (style.m_background != nullptr)
        style.m_background->draw(context, rect, CPoint(style.m_background_offset_x, 0));
    else if (parent != nullptr)
        parent->drawBackground(context, rect, CPoint(m_x, m_y), 255);
    // Read once, so that the handle and the background beneath it agree if a notification arrives
    // during the draw.
    const int position = m_position.load();
    CRect handle;
    CPoint under;
    if (style.m_horizontal)
    {
        // The offset counts from the right end, so value 1.0, offset 0, puts the handle at full
        // travel.
        const int left = x + style.m_travel - position;
        handle = CRect(left, y, left + style.m_handle_width, y + style.m_handle_height);
        under = CPoint(m_x + style.m_travel - position, m_y);
    }
    else
    {
        handle =
            CRect(x, y + position, x + style.m_handle_width, y + position + style.m_handle_height);
        under = CPoint(m_x, m_y + position);
    }
    if (style.m_shadow != nullptr && parent != nullptr)
    {
        // The half-opaque background laid over the shadow fades it. A shaded handle is drawn
        // before that layer and fades with it; a normal one is drawn afterwards at full strength.
        parent->drawBackground(context, handle, under, 255);
        style.m_shadow->drawTransparent(context, handle, CPoint(0, 0));
        if (m_shaded && style.m_handle != nullptr)
            style.m_handle->drawTransparent(context, handle, CPoint(0, 0));
        parent->drawBackground(context, handle, under, 128);
    }
    if (!m_shaded && style.m_handle != nullptr)
        style.m_handle->drawTransparent(context, handle, CPoint(0, 0));
    drawHighlight(context, m_highlight.load(), x, y, style.m_width, style.m_height);
}

bool BSlider::mouseDown(int x, int y, int buttons)
{
    if (!m_enabled)
        return false;
    m_moved = false;
    m_hover_start = 0;
    if ((buttons & kBControl) != 0 && m_midi_assignable)
    {
        m_midi_window.open(*this, m_instrument, m_id, -1, 400);
        // Counts as moved so that the release does not also step the value. No edit was begun, and
        // m_dragging is not set here.
        m_moved = true;
        return true;
    }
    // Balanced by endEdit in mouseUp, which relies on m_dragging to know that an edit is open.
    m_instrument->beginEdit(m_id);
    m_drag_range =
        (buttons & (kBShift | kBRightButton)) != 0 ? m_drag_range_fine : m_drag_range_normal;
    m_dragging = true;
    m_start_coord = m_style->m_horizontal ? x : y;
    m_start_value = getValue();
    if (m_instrument->valuePopupWhileEditing())
        showValuePopup();
    return true;
}

bool BSlider::mouseDragged(int x, int y)
{
    if (!m_enabled)
        return false;
    if (!m_dragging)
        return true;
    m_shaded = false;
    // Down or left lowers the value. From 0.75, a drag 32 pixels down over a range of 128 gives
    // 0.5. Measuring from the press rather than the last event keeps rounding from adding up.
    const int d = m_style->m_horizontal ? m_start_coord - x : y - m_start_coord;
    setValue(std::clamp(m_start_value - static_cast<float>(d) / m_drag_range, 0.0f, 1.0f));
    m_moved = true;
    return true;
}

bool BSlider::mouseUp(int x, int y)
{
    // A click without a drag steps the value. With two steps it always adds 0.5: 0.0 goes to 0.5,
    // then 1.0 wraps to 0.0, making a toggle. With more, a click below or left of the handle's
    // edge steps down, and falling below 0 wraps to 1.
    if (!m_moved && m_style->m_click_step && m_style->m_steps > 0)
    {
        const int position = m_position.load();
        const bool past = m_style->m_horizontal ? x < m_style->m_travel - position : y > position;
        const float direction = m_style->m_steps > 2 && past ? -1.0f : 1.0f;
        float value = getValue() + direction / static_cast<float>(m_style->m_steps);
        if (value >= 1.0f)
            value = 0.0f;
        else if (value < 0.0f)
            value = 1.0f;
        setValue(value);
    }
    // Comes after the click step, so that change still belongs to the edit begun by the press.
    if (m_dragging)
        m_instrument->endEdit(m_id);
    hideValuePopup();
    m_dragging = false;
    return true;
}

bool BSlider::mouseMoved(int, int)
{
    if (!m_enabled)
        return true;
    // Further moves do not restart the timer; it runs from the first one.
    if (m_hover_start != 0)
        return true;
    if (m_instrument->hintsEnabled())
        m_hover_start = currentTimeMs();
    return true;
}

void BSlider::idle()
{
    if (hoverDue(m_hover_start))
    {
        showValuePopup();
        // Cleared so the pop-up opens once for each timer.
        m_hover_start = 0;
    }
}

bool BSlider::mouseLeft()
{
    hideValuePopup();
    return true;
}

bool BSlider::mouseWheel(int, int, float distance)
{
    // Each turn is a complete edit of its own. A continuous slider at 0.5 with distance 1 goes to
    // 0.5625; a stepped one moves by distance divided by its steps.
    m_instrument->beginEdit(m_id);
    const float step =
        m_style->m_steps > 0 ? distance / static_cast<float>(m_style->m_steps) : distance * 0.0625f;
    setValue(std::clamp(getValue() + step, 0.0f, 1.0f));
    m_instrument->endEdit(m_id);
    return true;
}

void BSlider::showValuePopup()
{
    BPanel* parent = dynamic_cast<BPanel*>(m_parent);
    if (parent == nullptr)
        return;
    const char* name = m_instrument->getParameterLongName(m_id);
    if (name == nullptr || name[0] == '\0')
        return;
    const CPoint at =
        placeBeside(*this, m_value_popup->getWidth(), m_value_popup->getHeight(), 500, 400);
    // Set anew at each showing, because openPopup shifts the stored position on its way to the
    // root.
    m_value_popup->setPosition(static_cast<int>(at.x), static_cast<int>(at.y));
    parent->openPopup(m_value_popup);
}

void BSlider::hideValuePopup()
{
    // Stopping the timer as well keeps a pending hover from reopening the pop-up after the pointer
    // has left.
    m_hover_start = 0;
    if (BPanel* parent = dynamic_cast<BPanel*>(m_parent))
        parent->closePopup(m_value_popup);
}
