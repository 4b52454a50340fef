/*
 * Tests the frame that joins the host window to the component tree: it turns a press into down,
 * drag and up calls by polling the pointer, keeps the offscreen buffer, idles and redraws the
 * tree, and shows option menus in the host. A scripted pointer plays a list of states, so a whole
 * press runs within one call of mouse. On the shared surface the frame takes host coordinates,
 * whose y is 27 more than the root's, and probes log positions relative to themselves.
 */
#include "ScriptedPointer.h"
#include "Surface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Events = std::vector<std::string>;

namespace
{
// A probe at (100, 100) of the root; a press at host-frame (150, 177) is (50, 50) on it.
struct PressRig
{
    PressRig() : probe("probe", 100, 100, 200, 200) { surface.root->addChild(&probe); }
    void press(long buttons, std::vector<ScriptedPointer::State> states)
    {
        // Kept in a member and not in a local, so that a test can still ask for the steps after
        // the press.
        pointer = ScriptedPointer(std::move(states), 1000);
        surface.host.setPointer(&pointer);
        CPoint where(150, 177);
        // Drags and release happen inside this call, so the scripts end with a state that has no
        // button held.
        surface.frame->mouse(surface.host.getContext(), where, buttons);
        // Taken out again at once: the host holds only a pointer to the script.
        surface.host.setPointer(nullptr);
    }
    Surface surface;
    ProbeComponent probe;
    ScriptedPointer pointer;
};
} // namespace

TEST(FramePress, DragsComeWhileTheButtonsAreThoseOfThePressAndTheReleaseAtTheLastLocation)
{
    struct Case
    {
        const char* name;
        long buttons;
        std::vector<ScriptedPointer::State> states;
        Events events; // after "probe gain"
    };
    // A drag is sent when the position changes and the buttons equal those of the press. In the
    // first row the repeated (160, 177) adds none, and (170, 187) is (70, 60) on the probe: 170 -
    // 100 and 187 - 27 - 100. With shift the state is 9 and not 1, so nothing moves and the
    // release stays at (50, 50). In the fourth row the 5 ends the drag for good: the later 1 is
    // ignored, and the release comes at (60, 50), the last drag.
    const std::vector<Case> cases = {
        {"a left drag",
         1,
         {{1, 150, 177}, {1, 160, 177}, {1, 160, 177}, {1, 170, 187}, {0, 170, 187}},
         {"probe down 50 50 1", "probe drag 60 50", "probe drag 70 60", "probe up 70 60"}},
        {"a right drag",
         4,
         {{4, 150, 177}, {4, 160, 177}, {0, 160, 177}},
         {"probe down 50 50 4", "probe drag 60 50", "probe up 60 50"}},
        {"shift pressed after the press: no drag",
         1,
         {{9, 150, 177}, {9, 170, 187}, {0, 170, 187}},
         {"probe down 50 50 1", "probe up 50 50"}},
        {"a second button ends the drag",
         1,
         {{1, 150, 177}, {1, 160, 177}, {5, 180, 197}, {1, 190, 197}, {0, 190, 197}},
         {"probe down 50 50 1", "probe drag 60 50", "probe up 60 50"}},
        {"a quick click releases at the press point, the pointer elsewhere",
         1,
         {{0, 400, 400}},
         {"probe down 50 50 1", "probe up 50 50"}},
        {"the middle button goes straight to the release",
         2,
         {{2, 150, 177}, {2, 170, 187}, {0, 170, 187}},
         {"probe down 50 50 2", "probe up 50 50"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        PressRig rig;
        rig.press(test.buttons, test.states);
        // The gain of focus comes first in every case, so it is added here and left out of the
        // rows.
        Events expected = {"probe gain"};
        expected.insert(expected.end(), test.events.begin(), test.events.end());
        EXPECT_EQ(rig.probe.events, expected);
        EXPECT_FALSE(rig.surface.frame->isTracking());
        if (test.buttons == 2)
        {
            EXPECT_EQ(rig.pointer.steps(), 0) << "no polling for the middle button";
        }
    }
}

TEST(FramePress, AWindowClosedByAPressThenAValuePopupOpenedAndClosedBothRepaint)
{
    // The press closes a controller window; the knob pressed opens its value pop-up, and the
    // quick release closes that again before any draw.
    Surface surface;
    ProbeWindow window("window", false, 192, 43);
    window.setPosition(600, 400);
    ProbeWindow value("value", true);
    ProbeComponent knob("knob", 100, 100, 50, 50, kGreen);
    surface.root->addChild(&knob);
    ASSERT_TRUE(surface.root->openPopup(&window));
    surface.draw();
    surface.draw();
    // The window lies at (600, 400) and is 192 by 43, so this pixel is (50, 20) on it.
    ASSERT_EQ(surface.pixel(650, 420), kBlue);

    // The knob's press and release, as a widget drives its pop-up.
    class PopupKnob : public ProbeComponent
    {
    public:
        PopupKnob(ProbeWindow& popup) : ProbeComponent("popupKnob", 300, 100, 50, 50), popup(popup)
        {
        }
        bool mouseDown(int, int, int) override
        {
            popup.setPosition(200, 300);
            // The press counts as taken only if the pop-up opened, and only then does the release
            // reach this knob and close it.
            return getRootPopupOwner()->openPopup(&popup);
        }
        bool mouseUp(int, int) override
        {
            getRootPopupOwner()->closePopup(&popup);
            return true;
        }
        // The knob is added straight to the root, so its parent is the panel that shows the
        // pop-ups. The cast gives null for a parent that is not a panel.
        BPanel* getRootPopupOwner() { return dynamic_cast<BPanel*>(getParent()); }
        ProbeWindow& popup;
    };
    PopupKnob popupKnob(value);
    surface.root->addChild(&popupKnob);
    surface.draw();

    // The single state has no button held, so the release follows the press at once with no draw
    // between. Host (325, 152) is root (325, 125), inside the knob at (300, 100).
    ScriptedPointer pointer({{0, 325, 152}});
    surface.host.setPointer(&pointer);
    CPoint where(325, 152);
    surface.frame->mouse(surface.host.getContext(), where, 1);
    surface.host.setPointer(nullptr);
    EXPECT_EQ(value.opened, 1);
    EXPECT_EQ(value.closed, 1);
    EXPECT_EQ(window.closed, 1);

    // One draw has to repaint both places. If the pop-up's closing replaced the pending area
    // instead of adding to it, the window's pixels would stay blue.
    surface.draw();
    EXPECT_EQ(surface.pixel(650, 420), kGrey) << "the window's area";
    EXPECT_EQ(surface.pixel(210, 310), kGrey) << "the value pop-up's area";
    EXPECT_EQ(surface.pixel(110, 110), kGreen);
}

TEST(FrameDraw, CloseThenADrawRebuildsTheBufferAndDrawsEverything)
{
    Surface surface;
    ProbeComponent a("a", 0, 0, 20, 20);
    ProbeComponent b("b", 500, 300, 20, 20, kGreen);
    surface.root->addChild(&a);
    surface.root->addChild(&b);
    surface.draw();
    surface.draw();
    ASSERT_TRUE(surface.root->isUpToDate());
    COffscreenContext* first = surface.frame->getOffscreen();
    ASSERT_NE(first, nullptr);
    a.reset();
    b.reset();
    surface.draw();
    EXPECT_EQ(a.draws + b.draws, 0) << "an up-to-date tree draws nothing";

    // Closing drops the buffer and ends the children's live state, but keeps the tree, so a later
    // draw can start again from it.
    surface.frame->close();
    EXPECT_EQ(surface.frame->getOffscreen(), nullptr);
    EXPECT_FALSE(a.isLive());
    EXPECT_FALSE(b.isLive());

    // Counted from here to show that the first draw after closing paints the background once and
    // each child once.
    surface.root->backgrounds = 0;
    surface.draw();
    EXPECT_NE(surface.frame->getOffscreen(), nullptr);
    EXPECT_EQ(surface.root->backgrounds, 1);
    EXPECT_EQ(a.draws, 1);
    EXPECT_EQ(b.draws, 1);
    EXPECT_EQ(surface.pixel(5, 5), kRed);
    EXPECT_EQ(surface.pixel(505, 305), kGreen);
    EXPECT_EQ(surface.pixel(100, 100), kGrey);
}

TEST(FrameIdle, TheIdleHoversRunsTheTreeAndRedrawsOnlyWhenOutOfDate)
{
    Surface surface;
    ProbeComponent probe("probe", 100, 100, 50, 50);
    surface.root->addChild(&probe);
    surface.draw();
    surface.draw();
    probe.reset();

    surface.frame->mouseMoved(110, 137); // host-frame coordinates: (10, 10) on the probe
    surface.frame->mouseMoved(110, 137); // unchanged: no movement, but an idle
    EXPECT_EQ(probe.events, (Events{"probe move 10 10"}));
    // Both calls idled the tree, though only the first was a movement.
    EXPECT_EQ(probe.idles, 2);
    EXPECT_EQ(probe.draws, 0);

    probe.invalidate();
    // The position is still the same, so the redraw comes from the idle and not from a movement.
    surface.frame->mouseMoved(110, 137);
    EXPECT_EQ(probe.draws, 1) << "drawn at once by the idle";
    EXPECT_TRUE(surface.root->isUpToDate());
}

TEST(FrameEntries, WithoutARootNothingHappensAndTheWheelIsSwallowedWithOne)
{
    CFrame host(CRect(0, 0, 200, 100), nullptr, nullptr);
    auto* frame = new BFrame(CRect(0, 10, 200, 100), nullptr, 0, CPoint(0, 0), &host);
    host.addView(frame);
    VstKeyCode key{'a', 0, 0};
    CPoint where(10, 20);
    // Each entry point is tried while there is no root. None may build the buffer, and those that
    // return an answer must say false.
    frame->redraw();
    frame->mouse(host.getContext(), where, 1);
    frame->mouseMoved(5, 5);
    EXPECT_EQ(frame->getOffscreen(), nullptr);
    EXPECT_FALSE(frame->onWheel(host.getContext(), where, 1.0f));
    EXPECT_FALSE(frame->keyDown(key));
    EXPECT_FALSE(frame->keyUp(key));

    auto* root = new GreyPanel(0, 0, 200, 90);
    ProbeComponent first("first", 0, 0, 100, 90);
    ProbeComponent second("second", 100, 0, 100, 90);
    second.takesKeys = true;
    root->addChild(&first);
    root->addChild(&second);
    frame->setRootPanel(root);
    // The wheel is reported as handled, yet neither probe logs it, as the event lists below show.
    EXPECT_TRUE(frame->onWheel(host.getContext(), where, 1.0f));
    EXPECT_TRUE(frame->keyDown(key));
    // The children are asked in the order they were added until one takes the key: the first
    // refuses, the second accepts. 97 is the character code of 'a'.
    EXPECT_EQ(first.events, (Events{"first key 97"}));
    EXPECT_EQ(second.events, (Events{"second key 97"}));
}

namespace
{
struct MenuScript
{
    int shown = 0;
    long answer = 2;
    static long present(void* user, COptionMenu&, CDrawContext*)
    {
        // The presenter is a plain function without an object of its own, so the script comes back
        // through the user pointer.
        auto* script = static_cast<MenuScript*>(user);
        ++script->shown;
        return script->answer;
    }
};
} // namespace

TEST(FrameMenus, AMenuIsShownInTheHostFrameAndTakenDownWithoutBeingReleased)
{
    MenuScript script;
    // The global presenter points at a local script, so it is unset at the end of the test.
    setOptionMenuPresenter(MenuScript::present, &script);
    Surface surface;
    auto* first = new COptionMenu(CRect(10, 40, 110, 60), nullptr, 0);
    auto* second = new COptionMenu(CRect(10, 40, 110, 60), nullptr, 0);
    for (COptionMenu* menu : {first, second})
        for (const char* entry : {"Saw", "Square", "Triangle"})
            menu->addEntry(entry);

    surface.frame->openOptionMenu(first);
    EXPECT_EQ(script.shown, 1);
    // The presenter's answer, 2, has become the menu's current entry by the time the call returns.
    EXPECT_EQ(first->getCurrentIndex(), 2);
    // The menu stays in the host after it has been answered, until another opens or the frame
    // closes.
    EXPECT_TRUE(surface.host.isChild(first));

    surface.frame->openOptionMenu(second);
    EXPECT_FALSE(surface.host.isChild(first));
    EXPECT_EQ(first->getNbReference(), 1) << "the first is still its owner's";
    EXPECT_TRUE(surface.host.isChild(second));

    surface.frame->close();
    EXPECT_FALSE(surface.host.isChild(second));
    EXPECT_EQ(surface.frame->getOptionMenu(), nullptr);
    EXPECT_EQ(second->getNbReference(), 1);
    // The count of 1 is the test's own reference from new. Had the frame released the menu on
    // taking it down, this call would touch a destroyed object.
    first->forget();
    second->forget();
    setOptionMenuPresenter(nullptr, nullptr);
}
