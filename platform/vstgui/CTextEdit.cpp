/*
 * Keeps a fixed buffer of text and runs an edit on it as a small state machine around the editing
 * flag. A press or simulateEdit() enters through takeFocus(), which saves a copy of the text and
 * claims the frame's focus. Keys then change the text in place. An edit normally leaves through
 * endEdit(), which gives the focus back and either keeps the text and tells the listener or
 * restores the copy.
 */
#include "CTextEdit.h"

#include "CBitmap.h"
#include "CFrame.h"

#include <cstring>

namespace
{
void copyText(char* out, long capacity, const char* text)
{
    if (capacity <= 0)
        return;
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    // One byte is set aside for the terminator: with capacity 4, "hello" keeps 3 characters and
    // becomes "hel".
    const size_t kept = length < size_t(capacity - 1) ? length : size_t(capacity - 1);
    if (kept > 0)
        std::memcpy(out, text, kept);
    out[kept] = '\0';
}
} // namespace

CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, long tag, const char* initial,
                     CBitmap* background, long style)
    : CControl(size, listener, tag, background), style(style)
{
    setText(initial);
}

CTextEdit::~CTextEdit()
{
    // The frame must not go on holding a focus pointer to a destroyed field.
    if (editing && parentFrame != nullptr && parentFrame->getFocusView() == this)
        parentFrame->setFocusView(nullptr);
}

void CTextEdit::attached(CViewContainer* parent, CFrame* frame)
{
    // The comparison needs the old parentFrame, so it comes before the base call overwrites it.
    if (editing && frame != parentFrame)
        editing = false; // the old frame's focus is that frame's own business
    CControl::attached(parent, frame);
}

void CTextEdit::setText(const char* newText)
{
    copyText(text, sizeof text, newText);
    setDirty(true);
}

void CTextEdit::getText(char* out, long capacity) const
{
    copyText(out, capacity, text);
}

void CTextEdit::setFont(long id, long size)
{
    fontId = id;
    fontSize = size;
    setDirty(true);
}

void CTextEdit::setFontColor(const CColor& color)
{
    fontColor = color;
    setDirty(true);
}

void CTextEdit::draw(CDrawContext* context)
{
    if (background != nullptr)
        background->draw(context, size);
    context->setFont(fontId, fontSize);
    context->setFontColor(fontColor);
    context->drawString(text, size, false, kCenterText);
    if (editing)
    {
        // The caret after the text.
        const CCoord width = context->getStringWidth(text);
        // Centred text ends half its width past the middle. With left 10, a field 100 wide and
        // text 40 wide, the caret stands at 10 + 70 + 1 = 81.
        const CCoord x = size.left + (size.width() + width) / 2 + 1;
        context->setFrameColor(fontColor);
        context->moveTo(CPoint(x, size.top + 2));
        context->lineTo(CPoint(x, size.bottom - 3));
    }
}

void CTextEdit::takeFocus()
{
    // A second press during an edit must not reach the copy below, or Escape would bring back
    // half-typed text.
    if (editing)
        return;
    editing = true;
    std::memcpy(textBeforeEdit, text, sizeof text);
    if (parentFrame != nullptr)
        parentFrame->setFocusView(this);
    setDirty(true);
}

void CTextEdit::looseFocus()
{
    endEdit(true);
}

void CTextEdit::endEdit(bool keep)
{
    if (!editing)
        return;
    // Cleared before the focus is given up, so a looseFocus() arriving from that call returns at
    // the check above and the listener is told once.
    editing = false;
    if (parentFrame != nullptr && parentFrame->getFocusView() == this)
        parentFrame->setFocusView(nullptr);
    if (!keep)
        std::memcpy(text, textBeforeEdit, sizeof text);
    setDirty(true);
    if (keep && listener != nullptr)
        listener->valueChanged(parentFrame != nullptr ? parentFrame->getContext() : nullptr, this);
}

void CTextEdit::mouse(CDrawContext*, CPoint&, long buttons)
{
    if (buttons != -1 && !(buttons & 1))
        return;
    takeFocus();
}

bool CTextEdit::onKeyDown(VstKeyCode& key)
{
    if (!editing)
        return false;
    const size_t length = std::strlen(text);
    switch (key.virt)
    {
    case VKEY_RETURN:
    case VKEY_ENTER:
        endEdit(true);
        return true;
    case VKEY_ESCAPE:
        endEdit(false);
        return true;
    case VKEY_BACK:
        if (length > 0)
            text[length - 1] = '\0';
        setDirty(true);
        return true;
    case VKEY_SPACE:
    case 0:
    {
        // The space bar comes as its virtual key, without a character.
        const unsigned char typed = key.virt == VKEY_SPACE ? ' ' : key.character;
        // At 254 characters one more still fits: it goes to index 254 and the terminator to 255,
        // the buffer's last byte.
        if (typed >= 32 && typed < 127 && length < size_t(kMaxTextLength))
        {
            text[length] = static_cast<char>(typed);
            text[length + 1] = '\0';
            setDirty(true);
        }
        return true;
    }
    default:
        return true; // the field keeps every key while it edits
    }
}

void CTextEdit::removed()
{
    // Must precede the base call, which clears the parentFrame that endEdit() needs to release the
    // focus.
    endEdit(false);
    CControl::removed();
}

void CTextEdit::simulateEdit(const char* newText)
{
    takeFocus();
    setText(newText);
    looseFocus();
}
