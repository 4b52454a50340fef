/*
 * Tests the registry that carries parameter changes and page switches between the instrument and
 * the editor's widgets, using spies in place of real ones. The spies store what they are told, and
 * the fixture's bar counts preset modifications and lists the pages it hears of.
 */
#include "OrvexGuiInterface.h"

#include "BParameterReceptor.h"
#include "EditorFakes.h"
#include "FakeVstInstInterface.h"
#include "MainPanel.h"
#include "TessaphonInterface.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
struct SpyReceptor : BParameterReceptor
{
    void parameterChanged(int id, float value) override { changes.emplace_back(id, value); }
    void setHighlight(float state) override { highlights.push_back(state); }
    std::vector<std::pair<int, float>> changes;
    std::vector<float> highlights;
};

struct SpyPanel : MainPanel
{
    int getPage() const override { return page; }
    void switchPage(int p) override
    {
        page = p;
        // Counted even when the page stays the same, so that a repeated request can be seen.
        ++switches;
    }
    int page = 0;
    int switches = 0;
};

class OrvexGuiInterfaceTest : public testing::Test, protected LinkedInterfaces
{
};

TEST_F(OrvexGuiInterfaceTest, ChangesReachTheReceptorsAndMarkThePresetExceptThePitchBend)
{
    SpyReceptor bend, wheel, waveform;
    gui.registerReceptor(12, &bend);
    gui.registerReceptor(13, &wheel);
    gui.registerReceptor(126, &waveform);
    gui.startNotifying();

    gui.parameterChanged(12, 0.3f);
    EXPECT_EQ(bend.changes, (std::vector<std::pair<int, float>>{{12, 0.3f}}));
    // The pitch bend, parameter 12, reaches its receptor but leaves the modified count at 0; the
    // two changes after it raise the count to 1 and then 2.
    EXPECT_EQ(bar.modified, 0);
    gui.parameterChanged(13, 0.7f);
    EXPECT_EQ(wheel.changes, (std::vector<std::pair<int, float>>{{13, 0.7f}}));
    EXPECT_EQ(bar.modified, 1);
    gui.parameterChanged(126, 0.5f);
    EXPECT_EQ(waveform.changes, (std::vector<std::pair<int, float>>{{126, 0.5f}}));
    EXPECT_EQ(bar.modified, 2);

    gui.highlightParameter(126, 1.0f);
    EXPECT_EQ(waveform.highlights, std::vector<float>{1.0f});
    EXPECT_TRUE(bend.highlights.empty());
    // A highlight is display only, so the count stays at 2.
    EXPECT_EQ(bar.modified, 2);
}

TEST_F(OrvexGuiInterfaceTest, PageSwitchesAreToldEvenWithoutAPanelOrAChange)
{
    gui.setPage(1);
    // With no panel set the page reads as 0, yet the bar has already been told of page 1. That is
    // the first of the three entries checked at the end.
    EXPECT_EQ(gui.getPage(), 0);
    SpyPanel panel;
    gui.setMainPanel(&panel);
    gui.setPage(1);
    gui.setPage(1);
    EXPECT_EQ(gui.getPage(), 1);
    EXPECT_EQ(panel.switches, 2);
    EXPECT_EQ(bar.pages, (std::vector<int>{1, 1, 1}));
}

TEST_F(OrvexGuiInterfaceTest, CountsTheLiveRegistries)
{
    // Counted relative to the start, because other registries may be alive already. The inner
    // block destroys the second one before the last check.
    const int before = OrvexGuiInterface::liveCount();
    {
        OrvexGuiInterface second;
        EXPECT_EQ(OrvexGuiInterface::liveCount(), before + 1);
    }
    EXPECT_EQ(OrvexGuiInterface::liveCount(), before);
}
} // namespace
