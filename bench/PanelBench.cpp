// The panels' redraws over a real instrument: the whole root panel at one step of the fold
// between the pages, and what one knob's change repaints; each with the number of widgets it
// drew (the strips, keys and handles blitted).

#include "BitmapTable.h"
#include "PanelFixture.h"
#include "RecordingContext.h"
#include "Tessaphon.h"
#include "Tessaphonpanel.h"
#include "parameters/ParameterTable.h"

#include <benchmark/benchmark.h>

namespace
{
bool isWidgetBlit(const CBlitRecord& blit)
{
    return blit.resourceId != layout::kClosedBackground &&
           blit.resourceId != layout::kOpenBackground &&
           (blit.resourceId < layout::kFirstFoldFrame ||
            blit.resourceId >= layout::kFirstFoldFrame + layout::kFoldFrameCount) &&
           blit.resourceId > 0;
}

int widgetsDrawn(const RecordingContext& log)
{
    int count = 0;
    for (const CBlitRecord& blit : log.blits)
        count += isWidgetBlit(blit) ? 1 : 0;
    return count;
}

void foldStepRedraw(benchmark::State& state)
{
    PanelFixture editor(0);
    editor.registry().setPage(1);
    editor.idle();
    editor.advance(100);
    editor.idle(); // the first frame of the fold shows
    RecordingContext log;
    for (auto _ : state)
    {
        state.PauseTiming();
        log.clear();
        editor.hostFrame().setDrawObserver(&log);
        editor.root().invalidate();
        state.ResumeTiming();
        editor.frame().redraw();
        state.PauseTiming();
        editor.hostFrame().setDrawObserver(nullptr);
        state.ResumeTiming();
    }
    state.counters["frame_index"] = editor.root().getFrameIndex();
    state.counters["widgets_drawn"] = widgetsDrawn(log);
}
BENCHMARK(foldStepRedraw)->Unit(benchmark::kMicrosecond);

void knobChangeRedraw(benchmark::State& state)
{
    PanelFixture editor(0);
    RecordingContext log;
    float value = 0.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        value = value < 0.5f ? 0.75f : 0.25f;
        editor.instrument().setParameter(Param::CUT_OFF, value);
        log.clear();
        editor.hostFrame().setDrawObserver(&log);
        state.ResumeTiming();
        editor.idle();
        state.PauseTiming();
        editor.hostFrame().setDrawObserver(nullptr);
        state.ResumeTiming();
    }
    state.counters["widgets_drawn"] = widgetsDrawn(log);
}
BENCHMARK(knobChangeRedraw)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
