#include "PanelFixture.h"

#include "Tessaphon.h"
#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Parameter 119 switched on another thread (a host's automation) while the user-interface
// thread draws the open page and clicks the matrix: the enabled flags it sets are read by the
// drawing and the clicks.
TEST(PanelConcurrency, TheMatrixSwitchesWhileThePanelDrawsAndIsClicked)
{
    PanelFixture editor(1);
    Tessaphon& synth = editor.instrument();
    const layout::WidgetRow& list = layout::kOpenPanel[70]; // slot 1's source list
    ASSERT_EQ(list.parameter, 153);
    std::atomic<bool> done{false};
    std::thread automation(
        [&]
        {
            for (int i = 0; i < 2000 && !done.load(); ++i)
                synth.setParameter(Param::TRAPPE_MODUL, i % 2 == 0 ? 0.0f : 1.0f);
        });
    for (int i = 0; i < 50; ++i)
    {
        editor.answerMenu(1);
        editor.click(PanelFixture::centre(layout::kOpenControlPanel, list));
        editor.drawAll();
    }
    done.store(true);
    automation.join();
    synth.setParameter(Param::TRAPPE_MODUL, 1.0f);
    editor.answerMenu(4);
    editor.click(PanelFixture::centre(layout::kOpenControlPanel, list));
    EXPECT_EQ(synth.getParameter(153), 4.0f);
}
} // namespace
