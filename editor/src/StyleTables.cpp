/*
 * Turns the constant style rows into shared style objects, one table per kind of control. Each
 * table is built whole when its first style is asked for, and later calls return pointers into the
 * same table. The tables own the styles, so callers must not delete them or keep them past
 * releaseStyles, which the last registry calls as it goes. Building and releasing work on plain
 * globals, so they must not run on two threads at once.
 */
#include "StyleTables.h"

#include "BitmapCache.h"
#include "ChoiceStyle.h"
#include "KnobStyle.h"
#include "SliderStyle.h"
#include "StyleRows.h"
#include "SwitchStyle.h"

#include <cstring>
#include <iterator>

namespace
{
SliderStyle** g_sliders = nullptr;
KnobStyle** g_knobs = nullptr;
SwitchStyle** g_switches = nullptr;
ChoiceStyle** g_choices = nullptr;

// Used for both building and releasing, so that the two loops cover the same entries.
constexpr int kSliderStyleCount = int(std::size(layout::kSliderStyles));

void buildSliderStyles()
{
    g_sliders = new SliderStyle*[kSliderStyleCount];
    for (int i = 0; i < kSliderStyleCount; ++i)
    {
        const layout::SliderStyleRow& row = layout::kSliderStyles[i];
        g_sliders[i] = new SliderStyle(nullptr, getBitmap(row.handleBitmap), row.width, row.height,
                                       row.handleWidth, row.handleHeight, 0, 0, row.travel,
                                       row.steps, nullptr);
    }
}

KnobStyle* makeKnob(int index)
{
    const layout::KnobStyleRow& row = layout::kKnobStyles[index];
    return new KnobStyle(getBitmap(row.bitmap), row.frameWidth, row.frameHeight, row.frameCount,
                         row.transparent, nullptr);
}

// The last entry, the one transparent strip, is made after the stepped and straight-line flags
// of the others are set, and before the double clicks.
void buildKnobStyles()
{
    constexpr int kLast = layout::kKnobStyleCount - 1;
    g_knobs = new KnobStyle*[layout::kKnobStyleCount];
    // Stops before kLast, and so do the two flag loops below: that slot holds no valid pointer
    // until it is made further down.
    for (int i = 0; i < kLast; ++i)
        g_knobs[i] = makeKnob(i);
    for (int i = 0; i < kLast; ++i)
        if (layout::kKnobStyles[i].stepped)
            g_knobs[i]->m_stepped = true;
    // Written only when the row says false; otherwise the constructor's value stays.
    for (int i = 0; i < kLast; ++i)
        if (!layout::kKnobStyles[i].circularAllowed)
            g_knobs[i]->m_circular_allowed = false;
    g_knobs[kLast] = makeKnob(kLast);
    for (int i = 0; i <= kLast; ++i)
        if (layout::kKnobStyles[i].doubleClickTimeMs != layout::kKeepDefault)
            g_knobs[i]->m_double_click_time = layout::kKnobStyles[i].doubleClickTimeMs;
    // Tests the time, not the value, so a row's double-click value counts only together with its
    // time.
    for (int i = 0; i <= kLast; ++i)
        if (layout::kKnobStyles[i].doubleClickTimeMs != layout::kKeepDefault)
            g_knobs[i]->m_double_click_value = layout::kKnobStyles[i].doubleClickValue;
}

void buildSwitchStyles()
{
    g_switches = new SwitchStyle*[layout::kSwitchStyleCount];
    for (int i = 0; i < layout::kSwitchStyleCount; ++i)
    {
        const layout::SwitchStyleRow& row = layout::kSwitchStyles[i];
        g_switches[i] = new SwitchStyle(getBitmap(row.bitmap), row.width, row.height, row.states,
                                        true, nullptr);
        // Reversal and click mode are written only when a row asks for them, which leaves the
        // constructor's values for the rest.
        if (row.reversed)
            g_switches[i]->m_reversed = true;
        if (row.clickMode != 0)
            g_switches[i]->m_click_mode = row.clickMode;
    }
}

void buildChoiceStyles()
{
    constexpr CColor kText = {0, 230, 0, 255};
    constexpr CColor kDisabledText = {0, 128, 0, 255};
    g_choices = new ChoiceStyle*[layout::kChoiceStyleCount];
    for (int i = 0; i < layout::kChoiceStyleCount; ++i)
    {
        const layout::ChoiceStyleRow& row = layout::kChoiceStyles[i];
        g_choices[i] =
            new ChoiceStyle(row.count, 3, row.fontSize, 0, kText, kDisabledText, nullptr);
        // The same count sizes the style and bounds this loop, so the labels copied match the
        // entries announced.
        for (int item = 0; item < row.count; ++item)
        {
            // strncpy adds no terminator when the label fills the space, so the last byte is set
            // by hand. A label of kNameSize characters or more is cut to kNameSize - 1.
            std::strncpy(g_choices[i]->m_names[item], row.items[item], ChoiceStyle::kNameSize - 1);
            g_choices[i]->m_names[item][ChoiceStyle::kNameSize - 1] = '\0';
        }
    }
}

// Takes the table pointer by reference so that the global itself becomes null. Otherwise the next
// request would return a deleted style instead of building anew. The count has to be the one the
// table was built with.
template <typename Style> void release(Style**& table, int count)
{
    if (table == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        delete table[i];
        table[i] = nullptr;
    }
    delete[] table;
    table = nullptr;
}
} // namespace

// The index is not checked here or in the other three lookups: it has to be from 0 to the table's
// count - 1.
SliderStyle* sliderStyle(int index)
{
    if (g_sliders == nullptr)
        buildSliderStyles();
    return g_sliders[index];
}

KnobStyle* knobStyle(int index)
{
    if (g_knobs == nullptr)
        buildKnobStyles();
    return g_knobs[index];
}

SwitchStyle* switchStyle(int index)
{
    if (g_switches == nullptr)
        buildSwitchStyles();
    return g_switches[index];
}

ChoiceStyle* choiceStyle(int index)
{
    if (g_choices == nullptr)
        buildChoiceStyles();
    return g_choices[index];
}

// Tables nobody asked for are still null and are skipped. A style requested after this builds its
// table again.
void releaseStyles()
{
    release(g_sliders, kSliderStyleCount);
    release(g_knobs, layout::kKnobStyleCount);
    release(g_switches, layout::kSwitchStyleCount);
    release(g_choices, layout::kChoiceStyleCount);
}

// True as soon as one of the four tables exists, since each is built on its own.
bool stylesBuilt()
{
    return g_sliders != nullptr || g_knobs != nullptr || g_switches != nullptr ||
           g_choices != nullptr;
}
