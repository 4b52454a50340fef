// The preset bar hearing another thread: changes of the sound and of its parameters arrive
// while the bar idles and draws on the user-interface thread (run under ThreadSanitizer).

#include "BarFixture.h"
#include "CFrame.h"
#include "CTextEdit.h"
#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

TEST(PresetBarThreads, ChangesFromAnotherThreadReachTheBarOnlyThroughItsIdle)
{
    BarFixture fixture;
    fixture.menus.choose({3, 0, 1}); // U2, Pads, Soft
    fixture.clickControl(120);
    fixture.idle();

    std::atomic<bool> done{false};
    std::thread automation(
        [&]
        {
            for (int i = 0; i < 2000; ++i)
            {
                fixture.instrument().setParameter(Param::CUT_OFF, float(i % 100) / 100.0f);
                fixture.instrument().setParameter(Param::ON_CHORUS, float(i % 2));
                fixture.bar().presetModified();
                if (i % 200 == 0)
                    fixture.bar().presetSelectionChanged();
            }
            done.store(true);
        });
    int idles = 0;
    while (!done.load() || idles < 10)
    {
        fixture.idle();
        fixture.frame().draw();
        ++idles;
    }
    automation.join();
    fixture.instrument().setParameter(Param::CUT_OFF, 0.5f);
    fixture.idle();
    auto* preset = static_cast<CTextEdit*>(fixture.bar().findControl(5003));
    EXPECT_EQ(std::string(preset->getText()), "* Soft");
    EXPECT_FLOAT_EQ(fixture.bar().findControl(Param::ON_CHORUS)->getValue(),
                    fixture.instrument().getParameter(Param::ON_CHORUS) > 0.5f ? 1.0f : 0.0f);
}
