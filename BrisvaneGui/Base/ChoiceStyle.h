#pragma once

// How a choice list looks and what it offers: the item texts, the font and the colours. The
// style owns its table of names in both forms and frees each name and the table when it goes;
// move-only for that reason. The background bitmap is the cache's.

#include "CRect.h"

#include <string>
#include <vector>

class CBitmap;

struct ChoiceStyle
{
    ChoiceStyle() = default;
    // Takes over names: count buffers and the table, each allocated with new[].
    ChoiceStyle(char** names, int count, int fontId, int fontSize, int fontStyle, CColor text,
                CColor disabledText, CBitmap* background);
    // A table of count zeroed buffers of kNameSize bytes, which the owner fills.
    ChoiceStyle(int count, int fontId, int fontSize, int fontStyle, CColor text,
                CColor disabledText, CBitmap* background);
    ~ChoiceStyle();
    ChoiceStyle(ChoiceStyle&& other) noexcept;
    ChoiceStyle& operator=(ChoiceStyle&& other) noexcept;
    ChoiceStyle(const ChoiceStyle&) = delete;
    ChoiceStyle& operator=(const ChoiceStyle&) = delete;

    static constexpr int kNameSize = 64;

    // The names' count, or the item list's size without names.
    int count() const;
    // The text of an item, index within count().
    const char* name(int index) const;

    char** m_names = nullptr;
    int m_count = 0;
    int m_font_id = 3;
    int m_font_size = 12;
    int m_font_style = 0;
    CColor m_text_color = kBlackCColor;
    CColor m_disabled_text_color = {127, 127, 127, 255};
    CBitmap* m_background = nullptr;
    // The texts used when there are no names.
    std::vector<std::string> m_items;

private:
    void release();
};
