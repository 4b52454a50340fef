/*
 * Composes each pop-up's lines anew on every draw from the instrument's names and display texts,
 * using member buffers as scratch space. Helpers bound each copy, turn a missing text into an
 * empty one and place a line by its index, so the two pop-ups differ mainly in which texts they
 * fetch.
 */
#include "BControlPopup.h"

#include "BChoice.h"
#include "InstrumentInterface.h"

#include <cstdarg>
#include <cstdio>

namespace
{
constexpr CColor kPopupFill = {224, 208, 160, 255};

// The filled and outlined box; text black in the small font from then on.
void drawBox(CDrawContext* context, const CRect& box)
{
    context->setFillColor(kPopupFill);
    context->fillRect(box);
    context->setFrameColor(kBlackCColor);
    context->drawRect(box);
    context->setFontColor(kBlackCColor);
}

// Line 0, 1 or 2 of a pop-up at (x, y) of the given width, left-aligned.
void drawLine(CDrawContext* context, int x, int y, int width, int line, bool bold, const char* text)
{
    context->setFont(kNormalFontSmall, 12, bold ? kBoldFace : kPlainFace);
    const int top = y + 2 + 13 * line;
    context->drawString(text, CRect(x + 4, top, x + width - 8, top + 13), false, kLeftText);
}

// Formatted into size bytes, cut to fit.
void format(char* out, size_t size, const char* pattern, ...)
{
    va_list arguments;
    va_start(arguments, pattern);
    // The result is always terminated: 256 bytes hold at most 255 characters.
    std::vsnprintf(out, size, pattern, arguments);
    va_end(arguments);
}

// A text of the instrument copied into size bytes; a missing one is empty.
void copyText(char* out, size_t size, const char* text)
{
    // Passing the text as an argument keeps a percent sign in it from being read as a conversion.
    format(out, size, "%s", text != nullptr ? text : "");
}
} // namespace

BControlPopup::BControlPopup(InstrumentInterface* instrument, int id, int secondId, BChoice* first,
                             BChoice* second)
    : m_id(id), m_second_id(secondId), m_first(first), m_second(second)
{
    m_instrument = instrument;
    setBounds(0, 0, 192, secondId >= 0 ? 43 : 30);
}

void BControlPopup::setLinkedChoices(BChoice* first, BChoice* second)
{
    // The lists are borrowed and read on every draw, so they must outlive this pop-up or be
    // replaced here first.
    m_first = first;
    m_second = second;
    invalidate();
}

void BControlPopup::draw(CDrawContext* context, int x, int y)
{
    drawBox(context, CRect(x, y, x + 191, y + m_height - 1));
    if (m_second_id < 0 && m_first != nullptr && m_second != nullptr)
        format(m_text, sizeof m_text, "%s -> %s", m_first->getSelectedName(),
               m_second->getSelectedName());
    else
        copyText(m_text, sizeof m_name, m_instrument->getParameterLongName(m_id));
    drawLine(context, x, y, m_width, 0, true, m_text);
    copyText(m_value, sizeof m_value, m_instrument->getParameterDisplayText(m_id));
    drawLine(context, x, y, m_width, 1, false, m_value);
    if (m_second_id < 0)
        return;
    copyText(m_name, sizeof m_name, m_instrument->getParameterLongName(m_second_id));
    // Reusing m_value is fine at this point, because the first parameter's value has already been
    // drawn from it.
    copyText(m_value, sizeof m_value, m_instrument->getParameterDisplayText(m_second_id));
    format(m_text, sizeof m_text, "%s : %s (right click)", m_name, m_value);
    drawLine(context, x, y, m_width, 2, false, m_text);
}

BOscFreqPopup::BOscFreqPopup(const char* name, InstrumentInterface* instrument, int fineId,
                             int coarseId)
    : m_name(name), m_fine_id(fineId), m_coarse_id(coarseId)
{
    m_instrument = instrument;
    setBounds(0, 0, 256, 43);
}

void BOscFreqPopup::draw(CDrawContext* context, int x, int y)
{
    drawBox(context, CRect(x, y, x + 255, y + 42));
    drawLine(context, x, y, m_width, 0, true, m_name);
    // The coarse text is formatted and drawn before the fine one is fetched, so one buffer serves
    // both lines and the first pointer need not stay valid.
    const char* coarse = m_instrument->getParameterDisplayText(m_coarse_id);
    format(m_text, sizeof m_text, "Coarse tune : %s (right click)",
           coarse != nullptr ? coarse : "");
    drawLine(context, x, y, m_width, 1, false, m_text);
    const char* fine = m_instrument->getParameterDisplayText(m_fine_id);
    format(m_text, sizeof m_text, "Fine tune : %s", fine != nullptr ? fine : "");
    drawLine(context, x, y, m_width, 2, false, m_text);
}
