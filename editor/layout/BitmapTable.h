#pragma once

#include "BarLayout.h"
#include "PanelLayout.h"
#include "StyleRows.h"

#include <initializer_list>

// Every bitmap the toolkit and the editor load, by resource id: its size, its frames (stacked
// vertically, frame i at y = i x frame height) and whether it is drawn keyed on magenta. The strip
// rows come from the style rows and the bar's from its control rectangles, so no size is written
// twice. Ids 1000 + 100 k and 4000 + 100 k for k = 1, 2 (two skins no code selects) and the ids no
// widget names are not here: asking for them gives an empty bitmap.

namespace layout
{
enum class BitmapKind
{
    Background, // a page background, the whole window
    FoldFrame,  // a frame of the fold between the pages, over root rows 0 to 337
    KnobStrip,
    SwitchStrip,
    LampStrip,
    SliderHandle,
    Key, // a key of the on-screen keyboard
    BarControl
};

struct BitmapInfo
{
    int id;
    int width;
    int frameHeight;
    int frameCount;
    bool transparent; // exact magenta (255, 0, 255) outside the shape
    BitmapKind kind;
    const char* shows;
    int style; // the style row of a strip, -1 for the others

    constexpr int height() const { return frameHeight * frameCount; }
};

inline constexpr int kFoldFrameCount = 9;
inline constexpr int kFoldFrameHeight = 338;
inline constexpr int kClosedBackground = 1000;
inline constexpr int kOpenBackground = 1001;
inline constexpr int kFirstFoldFrame = 4000;

// White keys are 33 x 190 (the top C 32 wide), black keys 32 x 115; white-key frames show up,
// down, and down while the white key to their left is down too.
inline constexpr BitmapInfo kFixedBitmaps[] = {
    {1000, kWindowWidth, kWindowHeight, 1, false, BitmapKind::Background,
     "the closed page: bar, closed control panel, keyboard panel", -1},
    {1001, kWindowWidth, kWindowHeight, 1, false, BitmapKind::Background,
     "the open page: bar, open control panel, keyboard panel", -1},
    {4000, kWindowWidth, kFoldFrameHeight, 1, false, BitmapKind::FoldFrame, "folded 1/10", -1},
    {4001, kWindowWidth, kFoldFrameHeight, 1, false, BitmapKind::FoldFrame, "folded 2/10", -1},
    {4002, kWindowWidth, kFoldFrameHeight, 1, false, BitmapKind::FoldFrame, "folded 3/10", -1},
    {4003, kWindowWidth, kFoldFrameHeight, 1, false, BitmapKind::FoldFrame, "folded 4/10", -1},
    {4004, kWindowWidth, kFoldFrameHeight, 1, false, BitmapKind::FoldFrame, "folded 5/10", -1},
    {4005, kWindowWidth, kFoldFrameHeight, 1, false, BitmapKind::FoldFrame, "folded 6/10", -1},
    {4006, kWindowWidth, kFoldFrameHeight, 1, false, BitmapKind::FoldFrame, "folded 7/10", -1},
    {4007, kWindowWidth, kFoldFrameHeight, 1, false, BitmapKind::FoldFrame, "folded 8/10", -1},
    {4008, kWindowWidth, kFoldFrameHeight, 1, false, BitmapKind::FoldFrame, "folded 9/10", -1},
    {200, 19, 10, 1, true, BitmapKind::SliderHandle, "the arpeggiator sliders' handle", -1},
    {7005, 33, 190, 2, true, BitmapKind::Key, "the lowest F: up, down", -1},
    {7000, 33, 190, 3, true, BitmapKind::Key, "C and F", -1},
    {7002, 32, 190, 3, true, BitmapKind::Key, "the top C", -1},
    {7003, 33, 190, 3, true, BitmapKind::Key, "D", -1},
    {7004, 33, 190, 3, true, BitmapKind::Key, "E and B", -1},
    {7006, 33, 190, 3, true, BitmapKind::Key, "G", -1},
    {7007, 33, 190, 3, true, BitmapKind::Key, "A", -1},
    {7009, 32, 115, 2, true, BitmapKind::Key, "a black key: up, down", -1},
};

inline constexpr int kFixedBitmapCount = int(sizeof kFixedBitmaps / sizeof kFixedBitmaps[0]);

namespace detail
{
struct BitmapList
{
    BitmapInfo rows[200];
    int count;
};

constexpr bool listed(const BitmapList& list, int id)
{
    for (int i = 0; i < list.count; ++i)
        if (list.rows[i].id == id)
            return true;
    return false;
}

constexpr void addBarBitmap(BitmapList& list, const BarControlRow& c, int id)
{
    if (id < 0 || listed(list, id))
        return;
    const int height = c.bottom - c.top;
    const int frameHeight = c.frameHeight > 0 ? c.frameHeight : height;
    const int frames = c.frameHeight > 0 ? 2 : 1;
    list.rows[list.count++] = {id,    c.right - c.left,       frameHeight, frames,
                               false, BitmapKind::BarControl, c.shows,     -1};
}

constexpr BitmapList buildBitmapList()
{
    BitmapList list{};
    for (const BitmapInfo& b : kFixedBitmaps)
        list.rows[list.count++] = b;
    for (int i = 0; i < kKnobStyleCount; ++i)
    {
        const KnobStyleRow& k = kKnobStyles[i];
        list.rows[list.count++] = {k.bitmap,
                                   k.frameWidth,
                                   k.frameHeight,
                                   k.frameCount,
                                   k.transparent,
                                   BitmapKind::KnobStrip,
                                   k.frameCount > 7 ? "a knob, pointer sweeping"
                                                    : "a selector knob",
                                   i};
    }
    for (int i = 0; i < kSwitchStyleCount; ++i)
    {
        const SwitchStyleRow& s = kSwitchStyles[i];
        // Lamps draw only their frame over what was there: they carry their background whole.
        list.rows[list.count++] = {s.bitmap,
                                   s.width,
                                   s.height,
                                   s.states,
                                   !s.lamp,
                                   s.lamp ? BitmapKind::LampStrip : BitmapKind::SwitchStrip,
                                   s.lamp ? "an overload lamp: dark, lit"
                                          : "a switch, one frame a state",
                                   i};
    }
    for (const BarControlRow& c : kBarControls)
    {
        addBarBitmap(list, c, c.bitmap);
        addBarBitmap(list, c, c.secondBitmap);
    }
    return list;
}

inline constexpr BitmapList kBitmapList = buildBitmapList();
} // namespace detail

inline constexpr const BitmapInfo* kBitmaps = detail::kBitmapList.rows;
inline constexpr int kBitmapCount = detail::kBitmapList.count;
static_assert(kBitmapCount == 163, "the editor loads 163 bitmaps");

// The row of `id`, or null for an id no widget loads.
constexpr const BitmapInfo* findBitmap(int id)
{
    for (int i = 0; i < kBitmapCount; ++i)
        if (kBitmaps[i].id == id)
            return &kBitmaps[i];
    return nullptr;
}

// Where a strip is shown: its one widget, its panel; null for the strips no panel places.
struct Placement
{
    const PanelLayout* panel;
    const WidgetRow* widget;
};

constexpr Placement findPlacement(const BitmapInfo& b)
{
    if (b.style < 0)
        return {nullptr, nullptr};
    const StyleTable table =
        b.kind == BitmapKind::KnobStrip ? StyleTable::Knob : StyleTable::Switch;
    for (const PanelLayout* p : {&kClosedControlPanel, &kOpenControlPanel, &kKeyboardPanelLayout})
        for (int i = 0; i < p->count; ++i)
            if (p->rows[i].table == table && p->rows[i].style == b.style)
                return {p, &p->rows[i]};
    return {nullptr, nullptr};
}

// The pages a bitmap shows on, as bits: the keyboard panel's strips, the keys and the bar's
// bitmaps show on both, the fold frames only between them.
inline constexpr int kClosedPage = 1;
inline constexpr int kOpenPage = 2;
inline constexpr int kBetweenPages = 4;

constexpr int pagesShowing(const BitmapInfo& b)
{
    switch (b.kind)
    {
    case BitmapKind::Background:
        return b.id == kOpenBackground ? kOpenPage : kClosedPage;
    case BitmapKind::FoldFrame:
        return kBetweenPages;
    case BitmapKind::SliderHandle:
        return kOpenPage;
    case BitmapKind::Key:
    case BitmapKind::BarControl:
        return kClosedPage | kOpenPage;
    default:
        break;
    }
    const Placement p = findPlacement(b);
    if (p.panel == &kOpenControlPanel)
        return kOpenPage;
    if (p.panel == &kKeyboardPanelLayout)
        return kClosedPage | kOpenPage;
    return kClosedPage; // the closed panel's strips, and those no panel places
}
} // namespace layout
