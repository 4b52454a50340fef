/*
 * Turns presses, drags, wheel moves and idle ticks into parameter values, and parameter reports
 * into a filmstrip frame. mouseDown picks the parameter of the press as m_current_id and opens an
 * edit on it, mouseDragged writes through setValue, and mouseUp closes the edit and goes back to
 * m_id. None of these sets the frame: it follows when the new value is reported to
 * parameterChanged. idle carries on what the mouse calls started, the glide after a release and
 * the wait before the hover pop-up.
 */
#include "BKnob.h"

#include "BControlPopup.h"
#include "BPanel.h"
#include "CBitmap.h"
#include "Clock.h"
#include "GuiInterface.h"
#include "InstrumentInterface.h"
#include "KnobStyle.h"
#include "WidgetParts.h"

#include <algorithm>

namespace
{

void drawStrip(CBitmap* strip, bool transparent, CDrawContext* context, const CRect& dest,
               const CPoint& offset)
{
    if (strip == nullptr)
        return;
    if (transparent)
        strip->drawTransparent(context, dest, offset);
    else
        strip->draw(context, dest, offset);
}
} // namespace

BKnob::BKnob(KnobStyle* style, InstrumentInterface* instrument, int id, int alternateId)
    : m_spring_back(style->m_spring_back), m_style(style), m_instrument(instrument),
      m_current_id(id), m_id(id), m_alternate_id(alternateId), m_drag(*style)
{
    m_frame.store(frameFromValue(instrument->getParameter(id)));
    setBounds(0, 0, style->m_frame_width, style->m_frame_height);
    if (GuiInterface* gui = instrument->getGuiInterface())
    {
        gui->registerReceptor(id, this);
        if (alternateId >= 0)
            gui->registerReceptor(alternateId, this);
    }
    m_value_popup = new BControlPopup(instrument, id, alternateId, nullptr, nullptr);
    m_midi_assignable = instrument->isMidiAssignable(id);
}

BKnob::~BKnob()
{
    if (GuiInterface* gui = m_instrument->getGuiInterface())
    {
        gui->unregisterReceptor(m_id, this);
        if (m_alternate_id >= 0)
            gui->unregisterReceptor(m_alternate_id, this);
    }
    // The pop-up may still be open in a panel, so it is taken down before it is deleted.
    closeIfShown(m_value_popup);
    delete m_value_popup;
}

int BKnob::frameFromValue(float value) const
{
    // With 64 frames, 0.5 gives frame 32; 1.0 gives 64, which the clamp brings back to the last
    // frame, 63.
    const int count = m_style->m_frame_count;
    return std::clamp(static_cast<int>(value * static_cast<float>(count)), 0, count - 1);
}

void BKnob::setFrame(int frame)
{
    // The exchange stores and compares in one atomic step, since reports may come from several
    // threads; an unchanged frame costs no repaint.
    if (m_frame.exchange(frame) != frame)
        invalidate();
}

void BKnob::parameterChanged(int id, float value)
{
    if (m_value_popup != nullptr)
        m_value_popup->invalidate();
    if (id == m_id)
        setFrame(frameFromValue(value));
}

void BKnob::setHighlight(float state)
{
    updateHighlight(*this, m_highlight, state);
}

void BKnob::setStyle(KnobStyle* style)
{
    m_style = style;
    m_drag = KnobDrag(*style);
    setBounds(m_x, m_y, style->m_frame_width, style->m_frame_height);
    setFrame(frameFromValue(getValue()));
    // setFrame repaints only when the frame number changes, but the new strip needs a repaint even
    // at the same number.
    invalidate();
}

void BKnob::setValue(float value)
{
    m_instrument->setParameter(m_current_id, value);
}

float BKnob::getValue()
{
    return m_instrument->getParameter(m_current_id);
}

// Moves the registration of the main parameter from the old id to the new one; the alternate keeps
// its own. The frame is not set here and follows with the next report or refreshFromParameter.
void BKnob::setParameterId(int id)
{
    GuiInterface* gui = m_instrument->getGuiInterface();
    if (gui != nullptr)
        gui->unregisterReceptor(m_id, this);
    m_current_id = m_id = id;
    if (gui != nullptr)
        gui->registerReceptor(id, this);
}

void BKnob::refreshFromParameter()
{
    float value = 0.0f;
    bool shaded = false;
    m_instrument->getParameterState(m_current_id, value, shaded);
    // Goes through the virtual parameterChanged, so a value read while the alternate is being
    // dragged does not move this knob's frame.
    parameterChanged(m_current_id, value);
    if (shaded != m_shaded)
    {
        m_shaded = shaded;
        invalidate();
    }
}

void BKnob::setLinkedChoices(BChoice* first, BChoice* second)
{
    // Kept here as well as passed on, because showValuePopup needs them if it has to build the
    // pop-up itself.
    m_linked_first = first;
    m_linked_second = second;
    if (m_value_popup != nullptr)
        m_value_popup->setLinkedChoices(first, second);
}

void BKnob::draw(CDrawContext* context, int x, int y)
{
    const CRect rect(x, y, x + m_style->m_frame_width, y + m_style->m_frame_height);
    const int frame = m_frame.load();
    // A reversed strip is read from its far end: with 64 frames, frame 10 shows strip image 53.
    const int shown = m_style->m_reversed ? m_style->m_frame_count - 1 - frame : frame;
    const CPoint source(0, m_style->m_frame_height * shown);
    BPanel* parent = dynamic_cast<BPanel*>(m_parent);
    if (parent != nullptr)
        parent->drawBackground(context, rect, CPoint(m_x, m_y), 255);
    if (m_style->m_shadow_strip != nullptr && parent != nullptr)
    {
        m_style->m_shadow_strip->drawTransparent(context, rect, source);
        if (m_shaded)
            drawStrip(m_style->m_strip, m_style->m_transparent, context, rect, source);
        // The background goes over the shadow a second time, at 128 instead of 255. A shaded knob
        // was drawn before this and lies beneath it; a normal one is drawn afterwards and stays on
        // top.
        parent->drawBackground(context, rect, CPoint(m_x, m_y), 128);
    }
    if (!m_shaded)
        drawStrip(m_style->m_strip, m_style->m_transparent, context, rect, source);
    drawHighlight(context, m_highlight.load(), x, y, m_style->m_frame_width,
                  m_style->m_frame_height);
}

bool BKnob::isDoubleClick()
{
    if (m_style->m_double_click_time <= 0)
        return false;
    const int64_t now = currentTimeMs();
    const bool twice =
        elapsedLowMs(static_cast<uint32_t>(now), static_cast<uint32_t>(m_last_click_time)) <
        static_cast<uint32_t>(m_style->m_double_click_time);
    // Stored on each press, so a third quick press counts as a double click again.
    m_last_click_time = now;
    // Counts the press as moved, so that with a double-click time in the style mouseUp does not
    // also step the value.
    m_moved = true;
    return twice;
}

bool BKnob::mouseDown(int x, int y, int buttons)
{
    if (!m_enabled)
        return false;
    m_moved = false;
    m_hover_start = 0;
    const bool doubleClick = isDoubleClick();
    if (doubleClick)
    {
        // A complete edit of its own; the press then goes on and opens another one for a possible
        // drag.
        m_instrument->beginEdit(m_current_id);
        setValue(m_style->m_double_click_value);
        m_instrument->endEdit(m_current_id);
    }
    const int mode = m_drag.modeFor(m_instrument->getKnobMode(), buttons);
    if ((buttons & kBControl) != 0 && m_midi_assignable)
    {
        m_midi_window.open(*this, m_instrument, m_id, m_alternate_id, 160);
        // Returns before any edit is opened. m_moved keeps mouseUp from stepping the value, and
        // with no drag begun it ends no edit.
        m_moved = true;
        return true;
    }
    double range = m_drag_range_normal;
    // With an alternate parameter, shift or the right button selects it at the normal range.
    // Without one, the same parameter is dragged over a range of 2000 instead of 128.
    const bool second = (buttons & (kBShift | kBRightButton)) != 0;
    if (m_alternate_id >= 0 && second)
    {
        m_current_id = m_alternate_id;
    }
    else
    {
        m_current_id = m_id;
        if (second)
            range = m_drag_range_fine;
    }
    const float start = m_instrument->getParameter(m_current_id);
    m_instrument->beginEdit(m_current_id);
    // Stops a glide still running from the last release, which would otherwise overwrite the
    // dragged value at each idle.
    m_spring_running = false;
    m_dragging = true;
    m_drag.begin(mode, start, y, range);
    // A double click keeps its value: the press does not jump to the pointer.
    if (mode == KnobDrag::kCircular && !doubleClick)
        setValue(m_drag.valueFromAngle(x, y, getValue()));
    if (m_instrument->valuePopupWhileEditing())
        showValuePopup();
    return true;
}

bool BKnob::mouseDragged(int x, int y)
{
    if (!m_enabled)
        return false;
    // Reached after a press that only opened the controller window: the movement is taken but
    // changes nothing.
    if (!m_dragging)
        return true;
    m_shaded = false;
    setValue(m_drag.dragTo(x, y, getValue()));
    m_moved = true;
    return true;
}

bool BKnob::mouseUp(int, int)
{
    if (!m_moved && m_style->m_step_on_click)
    {
        // One frame further per click, wrapping to 0 at the top: with 4 frames the values run 0,
        // 0.25, 0.5, 0.75 and back to 0. It happens before endEdit, so the step belongs to the
        // edit of the press.
        float value = getValue() + 1.0f / static_cast<float>(m_style->m_frame_count);
        if (value >= 1.0f)
            value = 0.0f;
        setValue(value);
    }
    hideValuePopup();
    if (m_dragging)
        m_instrument->endEdit(m_current_id);
    m_dragging = false;
    if (m_spring_back)
    {
        m_spring_running = true;
        m_spring_start_time = currentTimeMs();
        m_spring_start_value = getValue();
    }
    // Must follow endEdit, which has to name the same parameter that beginEdit did, possibly the
    // alternate.
    m_current_id = m_id;
    return true;
}

void BKnob::idle()
{
    if (m_spring_back && m_spring_running)
    {
        // The glide's own constants: back to 0.5 over 200 ms.
        const int64_t elapsed = currentTimeMs() - m_spring_start_time;
        // Used once the time is up, so a late idle still lands on exactly 0.5. Before that the
        // value is interpolated: from 0.9, after 100 ms, it is 0.7.
        float value = 0.5f;
        if (elapsed > 200)
            m_spring_running = false;
        else
            value = (0.5f - m_spring_start_value) * static_cast<float>(elapsed) / 200.0f +
                    m_spring_start_value;
        setValue(value);
    }
    if (hoverDue(m_hover_start))
    {
        showValuePopup();
        m_hover_start = 0;
    }
}

bool BKnob::mouseMoved(int, int)
{
    if (!m_enabled)
        return false;
    // A running timer is left alone, so small movements over the knob do not put the pop-up off.
    if (m_hover_start != 0)
        return true;
    if (m_instrument->hintsEnabled())
        m_hover_start = currentTimeMs();
    return true;
}

bool BKnob::mouseLeft()
{
    hideValuePopup();
    return true;
}

bool BKnob::mouseWheel(int, int, float distance)
{
    m_instrument->beginEdit(m_current_id);
    // One unit of distance is a sixteenth of the range; from 0.97 a step up stops at 1.0.
    setValue(std::clamp(getValue() + distance * 0.0625f, 0.0f, 1.0f));
    m_instrument->endEdit(m_current_id);
    return true;
}

void BKnob::openBeside(BWindow* window)
{
    // Without a panel as parent there is nowhere to open the window, and the call does nothing.
    BPanel* parent = dynamic_cast<BPanel*>(m_parent);
    if (parent == nullptr)
        return;
    const CPoint at = placeBeside(*this, window->getWidth(), window->getHeight(), 500, 400);
    window->setPosition(static_cast<int>(at.x), static_cast<int>(at.y));
    parent->openPopup(window);
}

void BKnob::closeShown(BWindow* window)
{
    BPanel* parent = dynamic_cast<BPanel*>(m_parent);
    if (window != nullptr && parent != nullptr)
        parent->closePopup(window);
}

void BKnob::showValuePopup()
{
    if (m_parent == nullptr)
        return;
    if (m_value_popup == nullptr)
        m_value_popup =
            new BControlPopup(m_instrument, m_id, m_alternate_id, m_linked_first, m_linked_second);
    openBeside(m_value_popup);
}

void BKnob::hideValuePopup()
{
    // Also cancels a wait in progress, or idle would open the pop-up after the pointer has left.
    m_hover_start = 0;
    closeShown(m_value_popup);
}
