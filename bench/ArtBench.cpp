// The art as the editor meets it: every bitmap decoded from the embedded pictures on its first
// request, and what a page's bitmaps hold once decoded.

#include "BitmapCache.h"
#include "BitmapTable.h"
#include "CBitmap.h"
#include "EmbeddedArt.h"

#include <benchmark/benchmark.h>

namespace
{
// Decoded bitmaps are 32-bit words.
double decodedBytes(int pages)
{
    double bytes = 0;
    for (int i = 0; i < layout::kBitmapCount; ++i)
        if (layout::pagesShowing(layout::kBitmaps[i]) & pages)
            bytes += 4.0 * layout::kBitmaps[i].width * layout::kBitmaps[i].height();
    return bytes;
}

void decodeEveryBitmap(benchmark::State& state)
{
    installEmbeddedArt();
    long pixels = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < layout::kBitmapCount; ++i)
            pixels += getBitmap(layout::kBitmaps[i].id)->getWidth();
        state.PauseTiming();
        clearBitmapCache();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(pixels);
    state.counters["bitmaps"] = layout::kBitmapCount;
    state.counters["MB_all"] = decodedBytes(~0) / 1e6;
    state.counters["MB_closed"] = decodedBytes(layout::kClosedPage) / 1e6;
    state.counters["MB_open"] = decodedBytes(layout::kOpenPage) / 1e6;
}
BENCHMARK(decodeEveryBitmap)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
