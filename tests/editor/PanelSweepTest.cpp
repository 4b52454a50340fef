#include "PanelFixture.h"

#include "BitmapTable.h"
#include "ImageTools.h"
#include "StyleRows.h"
#include "Tessaphon.h"
#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

using layout::PanelLayout;
using layout::WidgetKind;
using layout::WidgetRow;

namespace
{
struct PageOfPanel
{
    const PanelLayout* panel;
    int page;
    const char* name;
};

const PageOfPanel kPanels[] = {{&layout::kClosedControlPanel, 0, "closed"},
                               {&layout::kOpenControlPanel, 1, "open"},
                               {&layout::kKeyboardPanelLayout, 0, "keyboard"}};

bool isValueWidget(const WidgetRow& row)
{
    return row.parameter >= 0;
}

// Every parameter the instrument holds.
std::map<int, float> parameters(Tessaphon& synth)
{
    std::map<int, float> values;
    for (int id = 0; id < kNumParameters; ++id)
        values[id] = synth.getParameter(id);
    for (int id = kFirstInternalParameter; id <= kLastParameter; ++id)
        values[id] = synth.getParameter(id);
    return values;
}

// The parameters a widget's input may change: its own, and a waveform's pulse width.
bool mayChange(const WidgetRow& row, int id)
{
    return id == row.parameter || id == row.secondParameter;
}

// The value a widget starts from in the sweep.
float startValue(const WidgetRow& row)
{
    const bool knob = row.kind == WidgetKind::Knob || row.kind == WidgetKind::DoubleKnob;
    return knob ? 0.25f : 0.0f;
}

// Drives the widget as its style says and answers the value its parameter must have
// afterwards (NaN: another than the start, for values the instrument steps).
float drive(PanelFixture& editor, const PanelLayout& panel, const WidgetRow& row)
{
    const CPoint centre = PanelFixture::centre(panel, row);
    switch (row.kind)
    {
    case WidgetKind::Knob:
    case WidgetKind::DoubleKnob:
        // Linear dragging: 128 pixels cover the range.
        editor.press(1, centre, {CPoint(centre.x, centre.y - 32), CPoint(centre.x, centre.y - 64)});
        return layout::kKnobStyles[row.style].stepped ? NAN : startValue(row) + 0.5f;
    case WidgetKind::Switch:
    {
        const layout::SwitchStyleRow& style = layout::kSwitchStyles[row.style];
        editor.click(centre);
        if (style.clickMode == 1)
            return float(row.height / 2) / float(row.height);
        return (1.0f + 0.5f) / float(style.states); // the middle of the next state
    }
    case WidgetKind::Slider:
        // A stepped slider's drag covers the range over its height.
        editor.press(1, centre, {CPoint(centre.x, centre.y - row.height)});
        return 1.0f;
    case WidgetKind::Choice:
        editor.answerMenu(2);
        editor.click(centre);
        return 2.0f;
    default:
        return NAN;
    }
}

// A scripted press in window coordinates moves each value widget's parameter as its style
// says and no other, reaches the host's automation only for its own parameters, and brackets
// each knob and slider edit.
TEST(PanelSweep, EveryValueWidgetChangesItsOwnParameter)
{
    for (const PageOfPanel& page : kPanels)
    {
        PanelFixture editor(page.page);
        editor.instrument().setParameter(Param::TRAPPE_MODUL, 1.0f);
        for (int i = 0; i < page.panel->count; ++i)
        {
            const WidgetRow& row = page.panel->rows[i];
            if (!isValueWidget(row))
                continue;
            SCOPED_TRACE(testing::Message()
                         << page.name << " row " << i + 1 << " parameter " << row.parameter);
            // No press is a double click of the one before, and the pitch wheel's glide back
            // from the last press is over.
            editor.advance(1000);
            editor.idle();
            editor.instrument().setParameter(row.parameter, startValue(row));
            const std::map<int, float> before = parameters(editor.instrument());
            editor.clearHostLog();
            const float expected = drive(editor, *page.panel, row);
            const std::map<int, float> after = parameters(editor.instrument());
            const float value = after.at(row.parameter);
            if (std::isnan(expected))
            {
                EXPECT_NE(value, startValue(row));
            }
            else
            {
                EXPECT_NEAR(value, expected, 1e-4f);
            }
            for (const auto& [id, was] : before)
            {
                EXPECT_TRUE(mayChange(row, id) || after.at(id) == was)
                    << "parameter " << id << " moved too";
            }

            const HostLog host = editor.hostLog();
            for (const auto& [id, sent] : host.automated)
            {
                EXPECT_LT(id, kNumParameters);
                EXPECT_EQ(id, row.parameter);
            }
            if (row.parameter < kNumParameters)
            {
                EXPECT_FALSE(host.automated.empty());
            }
            // Knobs and sliders bracket their edits for the host, only for its parameters.
            const bool bracketed = row.kind == WidgetKind::Knob ||
                                   row.kind == WidgetKind::DoubleKnob ||
                                   row.kind == WidgetKind::Slider;
            const std::vector<int> brackets = bracketed && row.parameter < kNumParameters
                                                  ? std::vector<int>{row.parameter}
                                                  : std::vector<int>{};
            EXPECT_EQ(host.begins, brackets);
            EXPECT_EQ(host.ends, brackets);

            // Shift turns a knob's second parameter: a double knob's coarse tuning, a
            // waveform knob's pulse width.
            if (row.secondParameter < 0)
                continue;
            editor.advance(1000);
            editor.instrument().setParameter(row.secondParameter, 0.25f);
            const float first = editor.instrument().getParameter(row.parameter);
            const CPoint centre = PanelFixture::centre(*page.panel, row);
            editor.press(kBLeftButton | kBShift, centre, {CPoint(centre.x, centre.y - 64)});
            EXPECT_NEAR(editor.instrument().getParameter(row.secondParameter), 0.75f, 1e-4f)
                << "shift";
            EXPECT_EQ(editor.instrument().getParameter(row.parameter), first);
        }
    }
}

// Two presses within half a second set the volume to 0.6 and the tune to the middle, on both
// pages.
TEST(PanelSweep, ADoubleClickSetsTheStylesValue)
{
    struct Case
    {
        int page;
        int parameter;
        float value;
    };
    const Case cases[] = {{0, Param::VOLUME, 0.6f},
                          {0, Param::TUNE, 0.5f},
                          {1, Param::VOLUME, 0.6f},
                          {1, Param::TUNE, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " parameter " << c.parameter);
        PanelFixture editor(c.page);
        const PanelLayout& panel =
            c.page == 0 ? layout::kClosedControlPanel : layout::kOpenControlPanel;
        const WidgetRow* row =
            std::find_if(panel.rows, panel.rows + panel.count,
                         [&](const WidgetRow& r) { return r.parameter == c.parameter; });
        ASSERT_NE(row, panel.rows + panel.count);
        editor.instrument().setParameter(c.parameter, 0.1f);
        editor.click(PanelFixture::centre(panel, *row));
        EXPECT_EQ(editor.instrument().getParameter(c.parameter), 0.1f) << "one click";
        editor.advance(400);
        editor.click(PanelFixture::centre(panel, *row));
        EXPECT_FLOAT_EQ(editor.instrument().getParameter(c.parameter), c.value);
    }
}

// The frame of its strip a widget shows for a value.
int frameShown(const WidgetRow& row, float value)
{
    if (row.table == layout::StyleTable::Switch)
    {
        const layout::SwitchStyleRow& style = layout::kSwitchStyles[row.style];
        const int state = std::clamp(int(value * float(style.states)), 0, style.states - 1);
        return style.reversed ? style.states - 1 - state : state;
    }
    const int count = layout::kKnobStyles[row.style].frameCount;
    if (row.kind == WidgetKind::DoubleKnob)
        return int(float(count - 1) * value);
    return std::clamp(int(value * float(count)), 0, count - 1);
}

int bitmapOf(const WidgetRow& row)
{
    switch (row.table)
    {
    case layout::StyleTable::Switch:
        return layout::kSwitchStyles[row.style].bitmap;
    case layout::StyleTable::Slider:
        return layout::kSliderStyles[row.style].handleBitmap;
    default:
        return layout::kKnobStyles[row.style].bitmap;
    }
}

// How far below the slot's top a stepped slider's handle stands: the steps spread over the
// travel, the highest at the top.
int handleOffset(float value)
{
    const layout::SliderStyleRow& style = layout::kSliderStyles[0];
    const int step = std::min(int(value * float(style.steps)), style.steps - 1);
    return int((1.0f - float(step) / float(style.steps - 1)) * float(style.travel));
}

// After each value reaches the instrument, every knob, switch and slider of the page shows, at
// its strip's probe point, the colour the art gives the frame its value implies (a slider's
// handle where its value puts it).
TEST(PanelPixels, EveryKnobSwitchAndSliderShowsItsValue)
{
    for (int page = 0; page < 2; ++page)
    {
        PanelFixture editor(page);
        const PanelLayout* panels[] = {page == 0 ? &layout::kClosedControlPanel
                                                 : &layout::kOpenControlPanel,
                                       &layout::kKeyboardPanelLayout};
        for (const float value : {0.0f, 0.3f, 0.5f, 1.0f})
        {
            for (const PanelLayout* panel : panels)
                for (int i = 0; i < panel->count; ++i)
                    if (panel->rows[i].table != layout::StyleTable::Choice &&
                        panel->rows[i].parameter >= 0)
                        editor.instrument().setParameter(panel->rows[i].parameter, value);
            editor.idle();
            for (const PanelLayout* panel : panels)
            {
                for (int i = 0; i < panel->count; ++i)
                {
                    const WidgetRow& row = panel->rows[i];
                    if (row.table == layout::StyleTable::None ||
                        row.table == layout::StyleTable::Choice || row.kind == WidgetKind::Lamp)
                        continue;
                    SCOPED_TRACE(testing::Message()
                                 << "page " << page << " row " << i + 1 << " parameter "
                                 << row.parameter << " value " << value);
                    const float shown = editor.instrument().getParameter(row.parameter);
                    const int frame = row.kind == WidgetKind::Slider ? 0 : frameShown(row, shown);
                    const int bitmap = bitmapOf(row);
                    const int handleTop = row.kind == WidgetKind::Slider ? handleOffset(shown) : 0;
                    const CPoint probe = editor.probePoint(
                        bitmap, PanelFixture::toWindow(*panel, row.x, row.y + handleTop));
                    EXPECT_EQ(editor.pixel(probe), editor.probeColour(bitmap, frame))
                        << "frame " << frame << " of " << bitmap;
                }
            }
            if (HasFailure())
            {
                dumpPng(*editor.hostFrame().getContext(), "panel-pixels");
                return;
            }
        }
    }
}
} // namespace
