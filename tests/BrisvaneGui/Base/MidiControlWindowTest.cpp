/*
 * Checks the pop-up windows that bind MIDI controllers to parameters, by pressing their controls
 * through the root and reading the bindings back from the fake instrument. The single-panel tests
 * share a rig that opens one window at a fixed place, so clicks can be fixed root coordinates. A
 * binding can come from the list, the check box or learning, and a learned one shows in the panel
 * once the root has idled. The window tests start from a Control-click on a knob, and the knob
 * then owns the window it opened.
 */
#include "BKnob.h"
#include "BMidiControlWindow.h"
#include "KnobStyle.h"
#include "WidgetRig.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
constexpr int kId = 4;

// A controller window for parameter 4 shown by the root at (300, 200). The panel's controls in
// root coordinates: the check box at (322, 246), the list at (320, 266), the learn button at
// (320, 286); the close box at (484, 202).
struct WindowRig
{
    // A negative number leaves parameter 4 with no controller. The binding goes into the fake
    // instrument before the window is made and opened, because the panel takes its starting state
    // from it.
    explicit WindowRig(int assigned)
    {
        if (assigned >= 0)
            rig.vst.controllers[kId] = assigned;
        rig.vst.longNames[kId] = "Cutoff";
        window = std::make_unique<BMidiControlWindow>(&rig.instrument, kId);
        window->setPosition(300, 200);
        rig.surface.root->openPopup(window.get());
        rig.vst.calls.clear();
    }
    // Takes the window off the root while it still exists. The members then go in reverse order,
    // window, menu script, rig, so the instrument outlives the window that was given its address.
    // This also runs when a test has already closed the window.
    ~WindowRig() { rig.surface.root->closePopup(nullptr); }

    BMidiControlPanel& panel() { return *window->getPanel(); }
    std::string shown() { return panel().getChoice()->getSelectedName(); }
    bool active() { return panel().getCheckBox()->isChecked(); }
    // 0 at rest, 1 while learning.
    int learnState() { return panel().getLearnButton()->getState(); }
    int bound() { return rig.instrument.getAssignedController(kId); }
    // The answer is set first, because the press shows the menu and collects the answer before it
    // returns. An item's position is also its controller number, so item 12 binds controller 12.
    void choose(long item)
    {
        menu.answer = item;
        rig.press(kBLeftButton, 325, 270);
    }
    void clickActive() { rig.press(kBLeftButton, 324, 248); }
    void clickLearn() { rig.press(kBLeftButton, 330, 290); }

    WidgetRig rig;
    MenuScript menu;
    std::unique_ptr<BMidiControlWindow> window;
};
} // namespace

TEST(MidiControlPanel, OpensOnTheBoundControllerClampedToTheList)
{
    struct Case
    {
        int assigned;
        const char* shown;
        bool active;
    };
    // The list holds controllers 0 to 119, so 125 lands on the last entry. An unbound parameter
    // shows entry 0, the same text as one bound to controller 0; the check box tells them apart.
    const std::vector<Case> cases = {
        {7, "Control #7", true}, {-1, "Control #0", false}, {125, "Control #119", true}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.assigned);
        WindowRig w(test.assigned);
        EXPECT_EQ(w.shown(), test.shown);
        EXPECT_EQ(w.active(), test.active);
        EXPECT_EQ(w.learnState(), 0);
        EXPECT_STREQ(w.panel().getName(), "Cutoff");
        EXPECT_EQ(w.window->getRect(), CRect(300, 200, 500, 314));
        EXPECT_TRUE(w.rig.vst.calls.empty()) << "opening binds nothing";
    }
}

TEST(MidiControlPanel, ChoosingBindsAndActiveSwitchesTheBindingOffAndOn)
{
    WindowRig w(-1);
    w.choose(12);
    EXPECT_EQ(w.menu.entries, 120) << "controllers 120 to 127 cannot be chosen";
    EXPECT_EQ(w.bound(), 12);
    EXPECT_TRUE(w.active());
    EXPECT_EQ(w.shown(), "Control #12");
    // Switching off shows entry 0, but the panel still remembers item 12, which is what the next
    // click binds.
    w.clickActive();
    EXPECT_EQ(w.bound(), -1);
    EXPECT_FALSE(w.active());
    EXPECT_EQ(w.shown(), "Control #0");
    w.clickActive();
    EXPECT_EQ(w.bound(), 12);
    EXPECT_EQ(w.shown(), "Control #12");
}

// Learning unbinds first; the next idle after the instrument binds shows the learned controller,
// while Active goes on binding the item chosen before.
TEST(MidiControlPanel, LearningShowsTheLearnedControllerAtTheNextIdle)
{
    WindowRig w(12);
    w.clickLearn();
    EXPECT_EQ(w.bound(), -1) << "unbound first";
    EXPECT_EQ(w.rig.vst.learnQueue, std::vector<int>{kId});
    EXPECT_EQ(w.learnState(), 1);
    w.rig.surface.root->idle();
    EXPECT_EQ(w.learnState(), 1) << "nothing learned yet";
    w.rig.vst.bindLearnQueueTo(21);
    w.rig.surface.root->idle();
    EXPECT_EQ(w.shown(), "Control #21");
    EXPECT_EQ(w.learnState(), 0);
    EXPECT_TRUE(w.active());
    EXPECT_EQ(w.bound(), 21);
    // The first click drops 21 and the second binds 12. Learning changed the entry shown, not the
    // remembered item, which here is the controller the window opened on.
    w.clickActive();
    w.clickActive();
    EXPECT_EQ(w.bound(), 12) << "the earlier item";
}

TEST(MidiControlPanel, PressingLearningCancelsAndLeavesTheParameterUnbound)
{
    WindowRig w(7);
    w.clickLearn();
    w.clickLearn();
    EXPECT_EQ(w.learnState(), 0);
    EXPECT_TRUE(w.rig.vst.learnQueue.empty());
    // With the queue empty, an arriving controller binds nothing. The old controller 7 does not
    // come back either, since starting to learn had already dropped it.
    w.rig.vst.bindLearnQueueTo(21);
    w.rig.surface.root->idle();
    EXPECT_EQ(w.bound(), -1);
    EXPECT_EQ(w.rig.vst.calls.back().kind, FakeVstCall::clearLearnQueue);
}

TEST(MidiControlPanel, ClosingWhileLearningLeavesTheIdQueued)
{
    WindowRig w(-1);
    w.clickLearn();
    // Local (186, 4), just inside the close box. Closing takes the window down without clearing
    // the learn queue.
    w.rig.press(kBLeftButton, 486, 204);
    EXPECT_EQ(w.rig.surface.root->getPopup(), nullptr);
    EXPECT_EQ(w.rig.vst.learnQueue, std::vector<int>{kId});
}

// A knob with a second parameter opens both panels; the close box takes the window down and the
// root repaints what it covered.
TEST(MidiControlWindow, AKnobWithASecondParameterOpensADoubleWindowThatItsCloseBoxCloses)
{
    WidgetRig rig;
    // Listing only the knob's first parameter is enough for the Control-click to open a window for
    // both.
    rig.vst.assignable = {4};
    rig.vst.longNames = {{4, "Waveform"}, {5, "Pulse width"}};
    KnobStyle style(nullptr, 44, 39, 64, false, nullptr);
    BKnob knob(&style, &rig.instrument, 4, 5);
    rig.add(knob, 100, 100);
    rig.press(kBLeftButton | kBControl, 110, 110);
    auto* window = dynamic_cast<BDoubleControlWindow*>(rig.surface.root->getPopup());
    ASSERT_NE(window, nullptr);
    // The knob is 44 x 39 at (100, 100), so the window's corner meets the knob's far corner at
    // (144, 139). Its height of 212 is 16 above the first panel, two panels of 94, a gap of 4
    // between them and 4 below.
    EXPECT_EQ(window->getRect(), CRect(144, 139, 344, 351)) << "right of and below the knob";
    EXPECT_STREQ(window->getFirstPanel()->getName(), "Waveform");
    EXPECT_STREQ(window->getSecondPanel()->getName(), "Pulse width");
    EXPECT_EQ(window->getFirstPanel()->getRect(), CRect(4, 16, 196, 110));
    EXPECT_EQ(window->getSecondPanel()->getRect(), CRect(4, 114, 196, 208));
    EXPECT_EQ(window->getCloseButton()->getRect(), CRect(184, 2, 196, 14));

    rig.surface.draw();
    // Local (2, 2) lies on the window's own border, and local (6, 21) inside the first panel.
    EXPECT_EQ(rig.surface.pixel(146, 141), (CColor{192, 192, 192, 255}));
    EXPECT_EQ(rig.surface.pixel(150, 160), (CColor{224, 224, 224, 255}));
    rig.press(kBLeftButton, 144 + 190, 139 + 8);
    EXPECT_EQ(rig.surface.root->getPopup(), nullptr);
    rig.surface.draw();
    EXPECT_EQ(rig.surface.pixel(146, 141), kGrey) << "the covered area repainted";
    EXPECT_EQ(rig.surface.pixel(150, 300), kGrey);
    // The knob is destroyed before the rig, so it must leave the root first or the root would keep
    // a pointer to a dead child.
    rig.surface.root->removeChild(&knob);
}

// Each window, its panels, names and menus go when the knob opens the next or goes itself (a
// leak or a double free fails this under the sanitizers).
TEST(MidiControlWindow, ControlClickAndCloseCyclesFreeEveryWindow)
{
    WidgetRig rig;
    rig.vst.assignable = {4};
    KnobStyle style(nullptr, 44, 39, 64, false, nullptr);
    auto knob = std::make_unique<BKnob>(&style, &rig.instrument, 4, 5);
    rig.add(*knob, 100, 100);
    for (int cycle = 0; cycle < 100; ++cycle)
    {
        rig.press(kBLeftButton | kBControl, 110, 110);
        ASSERT_NE(rig.surface.root->getPopup(), nullptr);
        rig.press(kBLeftButton, 144 + 190, 139 + 8);
        ASSERT_EQ(rig.surface.root->getPopup(), nullptr) << cycle;
        rig.surface.root->idle();
    }
    // This last window stays open, so the knob's removal and destruction must also take it off the
    // root.
    rig.press(kBLeftButton | kBControl, 110, 110);
    rig.surface.root->removeChild(knob.get());
    knob.reset();
    EXPECT_EQ(rig.surface.root->getPopup(), nullptr);
}

// Cancelling one panel's learning empties the instrument's whole queue: the other panel still
// shows "Learning..." and learns nothing.
TEST(MidiControlPanel, InADoubleWindowOnePanelsCancelClearsTheWholeQueue)
{
    WidgetRig rig;
    BDoubleControlWindow window(&rig.instrument, 4, 5);
    window.setPosition(300, 200);
    rig.surface.root->openPopup(&window);
    rig.press(kBLeftButton, 330, 290);
    // The second panel sits 98 below the first (114 - 16), and so does its learn button.
    rig.press(kBLeftButton, 330, 388);
    EXPECT_EQ(rig.vst.learnQueue, (std::vector<int>{4, 5}));
    rig.press(kBLeftButton, 330, 290);
    EXPECT_TRUE(rig.vst.learnQueue.empty());
    rig.vst.bindLearnQueueTo(21);
    rig.surface.root->idle();
    EXPECT_EQ(window.getFirstPanel()->getLearnButton()->getState(), 0);
    EXPECT_EQ(window.getSecondPanel()->getLearnButton()->getState(), 1);
    EXPECT_EQ(rig.instrument.getAssignedController(5), -1);
    // The window is a local that dies before the rig, so the root has to let go of it here.
    rig.surface.root->closePopup(nullptr);
}
