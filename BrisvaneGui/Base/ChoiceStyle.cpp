/*
 * Builds, moves and frees a table of item names, and reads names from it or from the item list. A
 * non-null table takes precedence, and m_count must match its number of names because release
 * frees that many. A move leaves null behind in the source, so the table is freed once.
 */
#include "ChoiceStyle.h"

#include <utility>

ChoiceStyle::ChoiceStyle(char** names, int count, int fontId, int fontSize, int fontStyle,
                         CColor text, CColor disabledText, CBitmap* background)
    : m_names(names), m_count(count), m_font_id(fontId), m_font_size(fontSize),
      m_font_style(fontStyle), m_text_color(text), m_disabled_text_color(disabledText),
      m_background(background)
{
}

// A negative count becomes 0, which still allocates a table, so count() is then 0 rather than the
// size of m_items.
ChoiceStyle::ChoiceStyle(int count, int fontId, int fontSize, int fontStyle, CColor text,
                         CColor disabledText, CBitmap* background)
    : ChoiceStyle(new char*[count > 0 ? count : 0], count > 0 ? count : 0, fontId, fontSize,
                  fontStyle, text, disabledText, background)
{
    for (int i = 0; i < m_count; ++i)
        m_names[i] = new char[kNameSize]();
}

ChoiceStyle::~ChoiceStyle()
{
    release();
}

// The member defaults are set first, so the release inside the assignment finds a null table and
// frees nothing.
ChoiceStyle::ChoiceStyle(ChoiceStyle&& other) noexcept
{
    *this = std::move(other);
}

ChoiceStyle& ChoiceStyle::operator=(ChoiceStyle&& other) noexcept
{
    // Without this test, release would free the very names about to be taken.
    if (this == &other)
        return *this;
    release();
    m_names = std::exchange(other.m_names, nullptr);
    m_count = std::exchange(other.m_count, 0);
    m_font_id = other.m_font_id;
    m_font_size = other.m_font_size;
    m_font_style = other.m_font_style;
    m_text_color = other.m_text_color;
    m_disabled_text_color = other.m_disabled_text_color;
    m_background = other.m_background;
    m_items = std::move(other.m_items);
    return *this;
}

void ChoiceStyle::release()
{
    if (m_names != nullptr)
    {
        for (int i = 0; i < m_count; ++i)
            delete[] m_names[i];
        delete[] m_names;
    }
    m_names = nullptr;
    m_count = 0;
    m_items.clear();
}

int ChoiceStyle::count() const
{
    return m_names != nullptr ? m_count : static_cast<int>(m_items.size());
}

const char* ChoiceStyle::name(int index) const
{
    return m_names != nullptr ? m_names[index] : m_items[static_cast<size_t>(index)].c_str();
}
