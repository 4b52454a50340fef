/*
 * Checks the layout tables themselves, with no editor built. One test walks the rows of the
 * closed, open and keyboard panels: a widget must have the size its style gives, lie inside its
 * panel and share no area with another widget of that panel. The other puts the bar's control rows
 * through the same bounds and overlap checks. Both turn a row into corner form for Rect, whose
 * overlap test they share.
 */
#include "BarLayout.h"
#include "BitmapTable.h"
#include "PanelLayout.h"
#include "StyleRows.h"

#include <gtest/gtest.h>

namespace
{
struct Rect
{
    int x0, y0, x1, y1;
    // The comparisons are strict, so widgets that only touch pass: spans 0 to 10 and 10 to 20 fail
    // on 10 < 10. Both axes must overlap for the rectangles to do so.
    bool overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// The size a widget's style gives it, or none for widgets sized by their bounds.
bool styleSize(const layout::WidgetRow& w, int& width, int& height)
{
    switch (w.table)
    {
    case layout::StyleTable::Knob:
        width = layout::kKnobStyles[w.style].frameWidth;
        height = layout::kKnobStyles[w.style].frameHeight;
        return true;
    case layout::StyleTable::Switch:
        width = layout::kSwitchStyles[w.style].width;
        height = layout::kSwitchStyles[w.style].height;
        return true;
    case layout::StyleTable::Slider:
        width = layout::kSliderStyles[w.style].width;
        height = layout::kSliderStyles[w.style].height;
        return true;
    default:
        return false;
    }
}
} // namespace

TEST(Layout, EveryWidgetHasItsStyleSizeLiesInsideItsPanelAndOverlapsNoOther)
{
    const struct
    {
        const char* name;
        const layout::PanelLayout& panel;
    } panels[] = {{"closed", layout::kClosedControlPanel},
                  {"open", layout::kOpenControlPanel},
                  {"keyboard", layout::kKeyboardPanelLayout}};
    for (const auto& p : panels)
    {
        for (int i = 0; i < p.panel.count; ++i)
        {
            const layout::WidgetRow& w = p.panel.rows[i];
            SCOPED_TRACE(testing::Message() << p.name << " #" << i + 1);
            int width = 0, height = 0;
            // A false return leaves width and height at 0, so the size checks must stay inside
            // this branch.
            if (styleSize(w, width, height))
            {
                EXPECT_EQ(w.width, width);
                EXPECT_EQ(w.height, height);
            }
            EXPECT_GE(w.x, 0);
            EXPECT_GE(w.y, 0);
            EXPECT_LE(w.x + w.width, p.panel.width);
            EXPECT_LE(w.y + w.height, p.panel.height);
            const Rect a{w.x, w.y, w.x + w.width, w.y + w.height};
            // Starting at i + 1 compares each pair once and never a widget with itself.
            for (int j = i + 1; j < p.panel.count; ++j)
            {
                const layout::WidgetRow& v = p.panel.rows[j];
                EXPECT_FALSE(a.overlaps(Rect{v.x, v.y, v.x + v.width, v.y + v.height}))
                    << "overlaps #" << j + 1;
            }
        }
    }
}

TEST(Layout, BarControlsLieInsideTheBarApartFromEachOther)
{
    for (int i = 0; i < layout::kBarControlCount; ++i)
    {
        const layout::BarControlRow& c = layout::kBarControls[i];
        SCOPED_TRACE(c.name);
        EXPECT_GE(c.left, 0);
        EXPECT_GE(c.top, 0);
        // Right and bottom are edges, not sizes, so they are compared with the window's limits as
        // they stand.
        EXPECT_LE(c.right, layout::kWindowWidth);
        EXPECT_LE(c.bottom, layout::kBarHeight);
        for (int j = i + 1; j < layout::kBarControlCount; ++j)
        {
            const layout::BarControlRow& d = layout::kBarControls[j];
            EXPECT_FALSE((Rect{c.left, c.top, c.right, c.bottom}.overlaps(
                Rect{d.left, d.top, d.right, d.bottom})))
                << "overlaps " << d.name;
        }
    }
}
