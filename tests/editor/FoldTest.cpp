/*
 * Checks the animated fold between the closed and the open control page by moving a fake clock,
 * idling the editor and reading pixels. Setting a page stores it at once and removes both control
 * panels; later idles step through the fold frames, and the last step puts the new page's panel
 * in. The helpers recognise a frame or a widget by the colour at a probe point of its bitmap. Each
 * test builds an editor of its own, so no fold carries over.
 */
#include "PanelFixture.h"

#include "BitmapCache.h"
#include "BitmapTable.h"
#include "ImageTools.h"
#include "Tessaphon.h"
#include "TessaphonClosedControlPanel.h"
#include "TessaphonOpenControlPanel.h"
#include "Tessaphonpanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Which fold frame (1 to 9) the control area shows at the frames' probe point, 0 for none.
int foldFrameShown(PanelFixture& editor)
{
    // One point serves all nine frames: it is worked out from the first frame's bitmap, placed at
    // the control panel's corner.
    const CPoint probe = editor.probePoint(
        layout::kFirstFoldFrame, PanelFixture::toWindow(layout::kClosedControlPanel, 0, 0));
    for (int i = 0; i < layout::kFoldFrameCount; ++i)
        if (editor.pixel(probe) == editor.probeColour(layout::kFirstFoldFrame + i, 0))
            return i + 1;
    return 0;
}

bool isChild(Tessaphonpanel& root, BComponent* panel)
{
    // Compares pointers alone, so a panel that is not in the tree is never dereferenced.
    const std::vector<BComponent*>& children = root.getChildren();
    return std::find(children.begin(), children.end(), panel) != children.end();
}

bool anyControlPanel(Tessaphonpanel& root)
{
    return isChild(root, root.getOpenPanel()) || isChild(root, root.getClosedPanel());
}

// Whether the first widget of a control panel shows at its probe point (some frame of its
// strip, whatever its value).
bool showsFirstWidget(PanelFixture& editor, const layout::PanelLayout& panel)
{
    // Takes the first row unasked, so the layout must have at least one.
    const layout::WidgetRow& row = panel.rows[0];
    const int bitmap = layout::kKnobStyles[row.style].bitmap;
    const uint32_t seen =
        editor.pixel(editor.probePoint(bitmap, PanelFixture::toWindow(panel, row.x, row.y)));
    const int count = layout::kKnobStyles[row.style].frameCount;
    for (int frame = 0; frame < count; ++frame)
        if (seen == editor.probeColour(bitmap, frame))
            return true;
    return false;
}

// An idle `ms` after the last one; the fold frame then shown.
int idleAfter(PanelFixture& editor, int64_t ms)
{
    // The clock moves first, so that the idle sees the time as passed.
    editor.advance(ms);
    editor.idle();
    return foldFrameShown(editor);
}

TEST(Fold, OpensInTenStepsOfATenthOfASecondRounded)
{
    PanelFixture editor(0);
    Tessaphonpanel& root = editor.root();
    EXPECT_TRUE(showsFirstWidget(editor, layout::kClosedControlPanel));
    editor.registry().setPage(1);
    EXPECT_EQ(editor.instrument().getEditorPage(), 1) << "the page is stored at once";
    EXPECT_FALSE(anyControlPanel(root));

    EXPECT_EQ(idleAfter(editor, 500), 0) << "the first idle only starts the clock";
    EXPECT_EQ(root.getFrameIndex(), 0);
    // The steps due are (elapsed + 50) / 100 in whole numbers. 60 ms gives 110 / 100 = 1; a
    // further 40 ms gives 90 / 100 = 0, and the time is kept, so 20 ms more makes 60 and the next
    // step falls due.
    EXPECT_EQ(idleAfter(editor, 60), 1);
    EXPECT_EQ(idleAfter(editor, 40), 1) << "no step is due 40 ms after the last";
    EXPECT_EQ(idleAfter(editor, 20), 2) << "60 ms in all";
    EXPECT_EQ(idleAfter(editor, 260), 5) << "(260 + 50) / 100 steps";
    for (int frame = 6; frame <= 9; ++frame)
        EXPECT_EQ(idleAfter(editor, 100), frame);
    EXPECT_FALSE(anyControlPanel(root));
    EXPECT_EQ(root.getDirection(), 1);

    EXPECT_EQ(idleAfter(editor, 100), 0) << "the tenth step ends the fold";
    EXPECT_TRUE(isChild(root, root.getOpenPanel()));
    EXPECT_FALSE(isChild(root, root.getClosedPanel()));
    EXPECT_EQ(root.getFrameIndex(), 10);
    EXPECT_EQ(root.getDirection(), 0);
    EXPECT_EQ(root.getBackground(), getBitmap(layout::kOpenBackground));
    EXPECT_TRUE(showsFirstWidget(editor, layout::kOpenControlPanel));
    if (HasFailure())
        dumpPng(*editor.hostFrame().getContext(), "fold-open");

    // The page shown already: nothing moves.
    editor.registry().setPage(1);
    // Two idles are needed: the first one of a fold merely starts its clock, so a fold begun by
    // mistake would show at the second.
    EXPECT_EQ(idleAfter(editor, 100), 0);
    EXPECT_EQ(idleAfter(editor, 100), 0);
    EXPECT_TRUE(isChild(root, root.getOpenPanel()));
}

TEST(Fold, ASwitchBackFoldsBackFromTheFrameShown)
{
    PanelFixture editor(0);
    Tessaphonpanel& root = editor.root();
    editor.registry().setPage(1);
    // Starts the fold's clock without letting time pass; each 100 ms after it is then one step,
    // six in all.
    idleAfter(editor, 0);
    for (int step = 0; step < 6; ++step)
        idleAfter(editor, 100);
    ASSERT_EQ(foldFrameShown(editor), 6);

    editor.registry().setPage(0);
    EXPECT_EQ(editor.instrument().getEditorPage(), 0);
    EXPECT_EQ(idleAfter(editor, 100), 6) << "the clock starts again";
    for (int frame = 5; frame >= 1; --frame)
    {
        EXPECT_EQ(idleAfter(editor, 100), frame);
        EXPECT_FALSE(anyControlPanel(root));
    }
    // Five steps led from frame 6 down to 1; the sixth reaches 0, which is the closed page itself
    // and no longer a fold frame.
    EXPECT_EQ(idleAfter(editor, 100), 0);
    EXPECT_TRUE(isChild(root, root.getClosedPanel()));
    EXPECT_EQ(root.getBackground(), getBitmap(layout::kClosedBackground));
    EXPECT_TRUE(showsFirstWidget(editor, layout::kClosedControlPanel));
}

TEST(Fold, AnEditorClosedDuringAFoldReopensOnTheStoredPage)
{
    PanelFixture editor(0);
    editor.registry().setPage(1);
    idleAfter(editor, 0);
    // (300 + 50) / 100 = 3 steps in a single idle.
    idleAfter(editor, 300);
    ASSERT_EQ(foldFrameShown(editor), 3);

    editor.reopen();
    // Fetched after the reopening, not before, so that it is the root of the editor now open. The
    // fold is not resumed: the stored page 1 shows at once, at index 10 with no direction.
    Tessaphonpanel& root = editor.root();
    EXPECT_EQ(root.getFrameIndex(), 10);
    EXPECT_EQ(root.getDirection(), 0);
    EXPECT_TRUE(isChild(root, root.getOpenPanel()));
    EXPECT_EQ(root.getBackground(), getBitmap(layout::kOpenBackground));
    EXPECT_EQ(foldFrameShown(editor), 0);
    EXPECT_TRUE(showsFirstWidget(editor, layout::kOpenControlPanel));
    EXPECT_EQ(idleAfter(editor, 100), 0);
}

// The invisible strips: a press inside opens (closes) the page, one a row above or below does
// not.
TEST(Fold, TheStripsBetweenTheRowsSwitchThePage)
{
    struct Case
    {
        int page;
        int x, y; // in the control panel
        int pageAfter;
    };
    // Both edges count as inside: rows 69 to 112 on the closed page and 93 to 140 on the open one.
    // The rows just outside, 68 and 113 or 92 and 141, leave the page as it was.
    const Case cases[] = {{0, 10, 69, 1}, {0, 1006, 112, 1}, {0, 10, 68, 0}, {0, 10, 113, 0},
                          {1, 10, 93, 0}, {1, 1006, 140, 0}, {1, 10, 92, 1}, {1, 10, 141, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " at " << c.x << ", " << c.y);
        PanelFixture editor(c.page);
        editor.click(PanelFixture::toWindow(layout::kClosedControlPanel, c.x, c.y));
        EXPECT_EQ(editor.instrument().getEditorPage(), c.pageAfter);
        // No idle follows the click, so a switched page is still at the start of its fold with
        // neither panel in the tree, while an unswitched one keeps its panel.
        EXPECT_EQ(anyControlPanel(editor.root()), c.pageAfter == c.page);
    }
}
} // namespace
