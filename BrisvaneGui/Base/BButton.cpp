/*
 * Turns pointer events into button states, listener calls and a delayed hint. A movement starts a
 * hover timer, idle opens the hint when the timer is due, and leaving the button resets both. The
 * closing time of the last hint is shared by all buttons, so moving from one to its neighbour can
 * skip the wait. The two derived boxes pass neither style nor instrument, so they draw themselves
 * and start no timer.
 */
#include "BButton.h"

#include "ButtonStyle.h"
#include "CBitmap.h"
#include "Clock.h"
#include "InstrumentInterface.h"
#include "WidgetParts.h"

namespace
{
// When the last hint closed; 0 after a hint opens and at start.
int64_t lastHintClosed = 0;

void drawLine(CDrawContext* context, int x0, int y0, int x1, int y1)
{
    context->moveTo(CPoint(x0, y0));
    context->lineTo(CPoint(x1, y1));
}
} // namespace

BNamePopup::BNamePopup(const std::string& text) : m_text(text)
{
    setBounds(0, 0, 100, 20);
}

void BNamePopup::draw(CDrawContext* context, int x, int y)
{
    drawOutlinedBox(context, x, y, 100, 20, CColor{224, 208, 160, 255});
    context->setFontColor(kBlackCColor);
    context->setFont(kNormalFontSmall, 12, kPlainFace);
    context->drawString(m_text.c_str(), CRect(x + 4, y + 3, x + m_width - 8, y + 17), false,
                        kLeftText);
}

BButton::BButton(ButtonStyle* style, InstrumentInterface* instrument)
    : m_style(style), m_instrument(instrument)
{
    if (style != nullptr)
        setBounds(0, 0, style->m_width, style->m_height);
}

BButton::~BButton()
{
    // Members are destroyed after this body, so the popup still exists while it is closed.
    closeIfShown(m_hint_popup.get());
}

void BButton::draw(CDrawContext* context, int x, int y)
{
    if (m_style == nullptr)
        return;
    const CRect rect(x, y, x + m_width, y + m_height);
    BPanel* parent = dynamic_cast<BPanel*>(m_parent);
    // The shadow lies between two passes of the parent's background, 255 below it and 128 above,
    // so the order matters.
    if (m_style->m_shadow != nullptr && parent != nullptr)
    {
        parent->drawBackground(context, rect, CPoint(m_x, m_y), 255);
        m_style->m_shadow->drawTransparent(context, rect, CPoint(0, m_height * m_state));
        parent->drawBackground(context, rect, CPoint(m_x, m_y), 128);
    }
    if (!m_enabled && m_style->m_disabled_bitmap != nullptr)
    {
        m_style->m_disabled_bitmap->drawTransparent(context, rect, CPoint(0, 0));
        return;
    }
    if (m_style->m_bitmap == nullptr)
        return;
    // Frames are stacked downwards. Variant 1 in state 1 gives frame 1 + 2 = 3, which at height 20
    // starts at row 60.
    const int frame = m_variant >= 0 ? m_variant + 2 * m_state : m_state;
    m_style->m_bitmap->drawTransparent(context, rect, CPoint(0, frame * m_height));
}

void BButton::setState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    invalidate();
}

void BButton::idle()
{
    if (hoverDue(m_hover_start))
        showHint();
}

bool BButton::mouseMoved(int, int)
{
    if (!m_enabled)
        return false;
    // A running timer is not restarted, so the wait counts from the first movement, not the last.
    if (m_hover_start != 0 || m_instrument == nullptr || !m_instrument->hintsEnabled())
        return true;
    const int64_t now = currentTimeMs();
    m_hover_start = now;
    // A hint closed at 10000 opens this one at once for a movement at 10030, but not at 10050.
    if (elapsedLowMs(static_cast<uint32_t>(now), static_cast<uint32_t>(lastHintClosed)) < 50)
        showHint();
    return true;
}

bool BButton::mouseDown(int, int, int buttons)
{
    if (!m_enabled)
        return false;
    // Set before the listener is called, and cleared after it in mouseUp, so a momentary button
    // still reads 1 when its release is reported.
    if (m_momentary)
        setState(1);
    if (m_listener != nullptr)
        m_listener->buttonPressed(this, buttons);
    return true;
}

bool BButton::mouseUp(int, int)
{
    if (m_listener != nullptr)
        m_listener->buttonReleased(this);
    if (m_momentary)
        setState(0);
    return true;
}

bool BButton::mouseLeft()
{
    hideHint();
    return true;
}

void BButton::showHint()
{
    m_hover_start = 0;
    lastHintClosed = 0;
    BPanel* parent = dynamic_cast<BPanel*>(m_parent);
    if (parent == nullptr || m_hint.empty())
        return;
    if (m_hint_popup == nullptr)
        m_hint_popup = std::make_unique<BNamePopup>(m_hint);
    const int width = m_hint_popup->getWidth();
    const int height = m_hint_popup->getHeight();
    // The side is chosen by window position, the result is in parent coordinates. With m_x 40 and
    // width 30, a button at window x 650 puts the hint at 70; at 710 it goes to 40 - 100 = -60.
    const int x = getAbsoluteX(true) <= 700 ? m_x + m_width : m_x - width;
    const int y = getAbsoluteY(true) <= 400 ? m_y + m_height : m_y - height;
    m_hint_popup->setPosition(x, y);
    // A refused popup is dropped, so hideHint does not record a closing time for a hint that never
    // opened.
    if (!parent->openPopup(m_hint_popup.get()))
        m_hint_popup.reset();
}

void BButton::hideHint()
{
    m_hover_start = 0;
    if (m_hint_popup == nullptr)
        return;
    lastHintClosed = currentTimeMs();
    closeIfShown(m_hint_popup.get());
    m_hint_popup.reset();
}

BCloseButton::BCloseButton() : BButton(nullptr, nullptr)
{
    setBounds(0, 0, 12, 12);
}

void BCloseButton::draw(CDrawContext* context, int x, int y)
{
    drawOutlinedBox(context, x, y, m_width, m_height, kWhiteCColor);
    drawLine(context, x, y, x + m_width - 1, y + m_height - 1);
    drawLine(context, x + m_width - 1, y, x, y + m_height - 1);
}

BLearnButton::BLearnButton() : BButton(nullptr, nullptr)
{
    setBounds(0, 0, 128, 16);
}

void BLearnButton::draw(CDrawContext* context, int x, int y)
{
    const CRect box = drawOutlinedBox(context, x, y, m_width, m_height, kWhiteCColor);
    const char* text = m_state == 0 ? "Learn" : m_state == 1 ? "Learning..." : nullptr;
    if (text == nullptr)
        return;
    context->setFontColor(kBlackCColor);
    context->setFont(kNormalFontSmall, 12, kPlainFace);
    context->drawString(text, box, false, kCenterText);
}
