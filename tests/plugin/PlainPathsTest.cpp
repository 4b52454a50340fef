// Every fast path of the engine against its plain path: each render scenario played with the
// engine's plain paths (the oscillators' full evaluation of every sample and their triangles a
// voice at a time, the filter's plain loops and sample-by-sample table readings, the contours'
// decays a voice at a time, the saturators' one-voice kernel, the voice sum sample by sample)
// and with its fast ones gives the same output to the last bit.

#include "RenderScenarios.h"

#include <gtest/gtest.h>

TEST(PlainPaths, EveryScenarioRendersAsTheFastPathsDo)
{
    for (const RenderScenario& s : renderScenarios())
    {
        const StereoBlock fast = renderScenarioInProcess(s, false);
        const StereoBlock plain = renderScenarioInProcess(s, true);
        ASSERT_EQ(fast.left.size(), static_cast<std::size_t>(s.frames)) << s.name;
        EXPECT_EQ(firstDifference(fast, plain), -1) << s.name;
    }
}

// The instance linked into a test and tessaphon.so played through a host render alike, so
// that the comparison above holds for the module hosts load.
TEST(PlainPaths, TheLinkedInstrumentRendersAsTheModuleDoes)
{
    for (const RenderScenario& s : renderScenarios())
        EXPECT_EQ(firstDifference(renderScenarioInProcess(s, false),
                                  renderScenario(tessaphonModulePath(), s)),
                  -1)
            << s.name;
}
