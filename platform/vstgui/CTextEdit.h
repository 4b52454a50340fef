#pragma once

// A one-line text field: its text drawn centred over its background in a font and colour of
// its own. A left press starts an edit: typed characters are appended, Backspace takes the
// last one away, Return or Enter (or a press elsewhere in the frame) ends the edit and tells
// the listener, Escape ends it and puts the text back. Texts hold at most kMaxTextLength
// characters; longer ones are cut.

#include "CControl.h"

class CTextEdit : public CControl
{
public:
    static constexpr long kMaxTextLength = 255;

    CTextEdit(const CRect& size, CControlListener* listener, long tag, const char* text = nullptr,
              CBitmap* background = nullptr, long style = 0);
    ~CTextEdit() override; // an edit in progress ends unreported

    // Null clears the text.
    void setText(const char* text);
    const char* getText() const { return text; }
    // Copies the text into out, cut to capacity - 1 characters.
    void getText(char* out, long capacity) const;

    void setFont(long fontId, long fontSize = 0);
    long getFontId() const { return fontId; }
    long getFontSize() const { return fontSize; }
    void setFontColor(const CColor& color);
    CColor getFontColor() const { return fontColor; }
    long getStyle() const { return style; }

    bool isEditing() const { return editing; }
    void takeFocus() override;
    void looseFocus() override;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    bool onKeyDown(VstKeyCode& key) override;
    void removed() override;
    // Moved into another frame (a kept view reopened): an edit in progress ends unreported.
    void attached(CViewContainer* parent, CFrame* frame) override;

    // As a user typing text into the field and leaving it: the edit starts, the text replaces
    // the field's, and the edit ends with the listener's notice.
    void simulateEdit(const char* text);

private:
    void endEdit(bool keep);

    char text[kMaxTextLength + 1] = {};
    char textBeforeEdit[kMaxTextLength + 1] = {};
    long style;
    long fontId = kNormalFontSmall;
    long fontSize = 0;
    CColor fontColor = kWhiteCColor;
    bool editing = false;
};
