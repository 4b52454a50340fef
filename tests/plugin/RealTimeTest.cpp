// Rendering never touches the heap: the busiest playing situation renders, takes notes and
// automation, and no allocation is counted.

#include "AllocationTracker.h"
#include "Scenarios.h"

#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

TEST(RealTime, TheBusiestScenarioRendersWithoutAllocating)
{
    InstrumentHarness harness;
    startScenario(harness, Scenario::FullDriven, 44100.0f);
    Tessaphon& instrument = harness.instrument();
    const int block = harness.engine().blockLength();
    for (int b = 0; b < 200; ++b)
        harness.process(block); // every path has run once

    // The events are built before counting: building them is the host's business.
    MidiBlock release;
    MidiBlock strike;
    for (int key = 36; key < 52; ++key)
    {
        release.noteOff(key, 10);
        strike.noteOn(key, 90, 20);
    }
    release.events();
    strike.events();

    const allocation::Counter counter;
    for (int b = 0; b < 2000; ++b)
    {
        if (b % 250 == 0)
            harness.process(b % 500 == 0 ? release : strike, block);
        else
            harness.process(block);
        const float sweep = static_cast<float>(b % 100) / 100.0f;
        instrument.setParameter(Param::CUT_OFF, sweep);
        instrument.setParameter(Param::EMPHASIS, 0.5f + 0.4f * sweep);
        instrument.setParameter(Param::TEMPS_DECAY_VCA, sweep);
        if (b % 400 == 0)
        {
            instrument.setParameter(Param::WAVE_OSC2, sweep);
            instrument.setParameter(Param::MODULATION01_OUTPUT, 0.3f);
        }
    }
    EXPECT_EQ(counter.allocations(), 0u);
}
