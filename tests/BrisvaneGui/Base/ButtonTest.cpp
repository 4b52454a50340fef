/*
 * Exercises the button, lamp, check box and hit zone through direct calls and through presses on a
 * rig that supplies a surface and an instrument. A log turns listener calls into strings, so their
 * order and number can be compared. Hint and lamp timing run on a fake clock that the tests move
 * by hand, with idle calls where a widget has to notice the time. Widgets live on the test's
 * stack, so those added to the root are removed again before they are destroyed.
 */
#include "BButton.h"
#include "BCheckBox.h"
#include "BHitZone.h"
#include "BLamp.h"
#include "ButtonStyle.h"
#include "CBitmap.h"
#include "ImageTools.h"
#include "SwitchStyle.h"
#include "WidgetRig.h"

#include <gtest/gtest.h>

using Heard = std::vector<std::string>;

namespace
{
// One listener for three kinds of widget, so that a single list keeps the order of their calls.
struct Log : BButtonListener, BCheckBoxListener, BHitZoneListener
{
    void buttonPressed(BButton*, int buttons) override
    {
        heard.push_back("pressed " + std::to_string(buttons));
    }
    void buttonReleased(BButton*) override { heard.push_back("released"); }
    void checkBoxChanged(BCheckBox*, bool checked) override
    {
        heard.push_back(checked ? "checked" : "unchecked");
    }
    void hitZoneClicked(int id) override { heard.push_back("zone " + std::to_string(id)); }
    Heard heard;
};
} // namespace

// The frame a state shows, from the pixels of an id-coded strip of eight frames.
TEST(Button, TheVariantPicksTheFrameOfEachState)
{
    IdSkin skin;
    skin.add(3001, 20, 10, 8);
    CBitmap* strip = new CBitmap(3001);
    ButtonStyle style(strip, 20, 10, nullptr, nullptr);
    struct Case
    {
        int variant, state, frame;
    };
    // The rows fit variant + 2 * state for a variant of 0 or more, and the bare state for -1.
    // Variant 1 in state 1 gives 1 + 2 = 3, variant 0 in state 1 gives 0 + 2 = 2, and variant -1
    // in state 1 gives 1.
    const std::vector<Case> cases = {{1, 1, 3}, {-1, 1, 1}, {-1, 0, 0}, {2, 0, 2}, {0, 1, 2}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.variant) + " " + std::to_string(test.state));
        WidgetRig rig;
        BButton button(&style, &rig.instrument);
        button.setVariant(test.variant);
        button.setState(test.state);
        rig.add(button, 100, 100);
        rig.surface.draw();
        // Five pixels in from the button's corner at (100, 100), well inside its 20 by 10 area.
        const IdSkin::Decoded shown = IdSkin::decode(rig.surface.pixel(105, 105));
        EXPECT_EQ(shown.id, 3001);
        EXPECT_EQ(shown.frame, test.frame);
        // The button is destroyed before the rig at the end of this pass, so the root must let go
        // of it first.
        rig.surface.root->removeChild(&button);
    }
    // Gives back the reference that new left with the test.
    strip->forget();
}

TEST(Button, ANegativeStyleSizeTakesTheBitmapsWidthAndHalfItsHeight)
{
    IdSkin skin;
    skin.add(3002, 20, 40, 1);
    CBitmap* bitmap = new CBitmap(3002);
    // A size of -1 is taken from the bitmap: 20 wide, and 40 / 2 = 20 high.
    ButtonStyle style(bitmap, -1, -1, nullptr, nullptr);
    BButton button(&style, nullptr);
    EXPECT_EQ(button.getWidth(), 20);
    EXPECT_EQ(button.getHeight(), 20);
    ButtonStyle invisible(nullptr, -1, -1, nullptr, nullptr);
    EXPECT_EQ(BButton(&invisible, nullptr).getWidth(), 0) << "no bitmap, no size";
    bitmap->forget();
}

TEST(Button, ADisabledButtonIgnoresThePressButStillTellsTheRelease)
{
    ButtonStyle style(nullptr, 20, 20, nullptr, nullptr);
    Log log;
    BButton button(&style, nullptr);
    button.setListener(&log);
    button.setMomentary(true);
    EXPECT_TRUE(button.mouseDown(1, 1, kBLeftButton));
    EXPECT_EQ(button.getState(), 1) << "momentary: pressed while held";
    EXPECT_TRUE(button.mouseUp(1, 1));
    EXPECT_EQ(button.getState(), 0);
    button.setEnabled(false);
    EXPECT_FALSE(button.mouseDown(1, 1, kBLeftButton));
    EXPECT_TRUE(button.mouseUp(1, 1));
    // The refused press adds no "pressed", yet its release is still told, hence two releases after
    // one press.
    EXPECT_EQ(log.heard, (Heard{"pressed 1", "released", "released"}));
}

// A second's rest shows the hint right of and below the button; leaving closes it; the next
// button shows its own at once within 50 ms of that closing, and after that only after a rest.
TEST(Button, HintsShowAfterARestAndAtOnceFromButtonToButton)
{
    WidgetRig rig;
    ButtonStyle style(nullptr, 20, 20, nullptr, nullptr);
    BButton first(&style, &rig.instrument);
    BButton second(&style, &rig.instrument);
    BButton third(&style, &rig.instrument);
    BButton silent(&style, &rig.instrument);
    first.setHint("Alpha");
    second.setHint("Beta");
    third.setHint("Gamma");
    rig.add(first, 100, 100);
    rig.add(second, 130, 100);
    rig.add(third, 160, 100);
    rig.add(silent, 190, 100);
    BPanel& root = *rig.surface.root;

    first.mouseMoved(1, 1);
    // The limit is strict: at exactly 1000 ms the hint stays away, at 1001 it opens. The idle call
    // is what notices the time that has passed.
    rig.clock.advance(1000);
    first.idle();
    EXPECT_EQ(root.getPopup(), nullptr) << "not before 1000 ms have passed";
    rig.clock.advance(1);
    first.idle();
    ASSERT_NE(first.getHintPopup(), nullptr);
    EXPECT_EQ(root.getPopup(), first.getHintPopup());
    EXPECT_EQ(first.getHintPopup()->getText(), "Alpha");
    // The 20 by 20 button at (100, 100) ends at (120, 120), and the hint's corner lies there.
    EXPECT_EQ(first.getHintPopup()->getRect(), CRect(120, 120, 220, 140));

    first.mouseLeft();
    EXPECT_EQ(root.getPopup(), nullptr);
    EXPECT_EQ(first.getHintPopup(), nullptr);
    // 30 ms after the closing is still within the 50 ms, so the pointer's move alone opens the
    // next hint, without an idle call.
    rig.clock.advance(30);
    second.mouseMoved(1, 1);
    ASSERT_NE(second.getHintPopup(), nullptr) << "at once";
    EXPECT_EQ(root.getPopup(), second.getHintPopup());
    second.mouseLeft();
    // This limit is strict as well: exactly 50 ms after the closing is already too late.
    rig.clock.advance(50);
    third.mouseMoved(1, 1);
    EXPECT_EQ(root.getPopup(), nullptr) << "50 ms later it waits again";
    third.mouseLeft();

    silent.mouseMoved(1, 1);
    rig.clock.advance(1001);
    silent.idle();
    EXPECT_EQ(root.getPopup(), nullptr) << "an empty hint opens nothing";
    EXPECT_EQ(silent.getHintPopup(), nullptr);
    for (BComponent* button : std::vector<BComponent*>{&first, &second, &third, &silent})
        root.removeChild(button);
}

TEST(Button, AHintNearTheRightAndBottomEdgesOpensLeftAndAbove)
{
    WidgetRig rig;
    ButtonStyle style(nullptr, 20, 20, nullptr, nullptr);
    BButton button(&style, &rig.instrument);
    button.setHint("Delta");
    rig.add(button, 701, 374); // window y 401
    // Called directly, so the placement is tested without a rest or an idle call.
    button.showHint();
    ASSERT_EQ(rig.surface.root->getPopup(), button.getHintPopup());
    // The hint is mirrored about the button's corner at (701, 374): its right edge is the button's
    // left, 701 - 100 = 601, and its bottom edge the button's top, 374 - 20 = 354.
    EXPECT_EQ(button.getHintPopup()->getRect(), CRect(601, 354, 701, 374));
    rig.surface.root->removeChild(&button);
}

// The lamp's timeline: each row lights or darkens it, or idles, at a time after t.
TEST(Lamp, StaysLitAHundredMillisecondsAfterTheLastLighting)
{
    struct Step
    {
        int at;
        char what; // '1' setLit(1), '0' setLit(0), 'i' idle
        int state; // afterwards
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    // A switch-off waits until more than 100 ms have passed since the last lighting. In the second
    // row the lighting at 50 moves the limit from 100 to 150, so the idle at 101 leaves the lamp
    // lit and the one at 151 darkens it. In the third the switch-off comes at 150, past the limit,
    // and needs no idle.
    const std::vector<Case> cases = {
        {"lit for one idle",
         {{0, '1', 1}, {10, '0', 1}, {99, 'i', 1}, {100, 'i', 1}, {101, 'i', 0}}},
        {"lit again within 100 ms",
         {{0, '1', 1}, {10, '0', 1}, {50, '1', 1}, {60, '0', 1}, {101, 'i', 1}, {151, 'i', 0}}},
        {"switched off late goes dark at once", {{0, '1', 1}, {150, '0', 0}}},
        {"no idle without a pending switch-off", {{0, '1', 1}, {500, 'i', 1}}},
    };
    SwitchStyle style(nullptr, 10, 10, 2, false);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        FakeClock clock;
        // Steps are counted from the fake clock's own reading, so the rows hold whatever time it
        // starts at.
        const int64_t start = clock.read();
        BLamp lamp(&style);
        for (const Step& step : test.steps)
        {
            clock.set(start + step.at);
            // The character doubles as the argument: '1' - '0' is 1 and '0' - '0' is 0.
            if (step.what == 'i')
                lamp.idle();
            else
                lamp.setLit(step.what - '0');
            EXPECT_EQ(lamp.getState(), step.state) << "at t + " << step.at;
        }
    }
}

TEST(CheckBox, ClicksFlipItAndTellTheListenerWhileSetCheckedTellsNobody)
{
    WidgetRig rig;
    Log log;
    BCheckBox box(&log);
    box.setBounds(0, 0, 12, 12);
    rig.add(box, 100, 100);
    rig.press(kBLeftButton, 105, 105);
    rig.press(kBLeftButton, 105, 105);
    EXPECT_FALSE(box.isChecked());
    // Marked up to date by hand, so that the check below passes only if setChecked clears the
    // flag.
    box.setUpToDate(true);
    box.setChecked(true);
    EXPECT_TRUE(box.isChecked());
    EXPECT_FALSE(box.isUpToDate());
    // Two entries from the two presses. A call from setChecked would have added a third.
    EXPECT_EQ(log.heard, (Heard{"checked", "unchecked"}));

    // Checked, the cross lies on the diagonal; the centre of an edge stays white.
    rig.surface.draw();
    // The box's corner is (100, 100), so these pixels are (5, 5), on a diagonal, and (5, 2), off
    // both.
    EXPECT_EQ(rig.surface.pixel(105, 105), kBlackCColor);
    EXPECT_EQ(rig.surface.pixel(105, 102), kWhiteCColor);
    rig.surface.root->removeChild(&box);
}

TEST(HitZone, APressTellsItsIdEvenWhenDisabled)
{
    WidgetRig rig;
    Log log;
    BHitZone zone(7, &log);
    zone.setBounds(0, 0, 30, 30);
    zone.setEnabled(false);
    rig.add(zone, 100, 100);
    rig.press(kBLeftButton, 110, 110);
    EXPECT_EQ(log.heard, (Heard{"zone 7"}));
    // Without a listener the press is still taken. This zone never joins the root, so it needs no
    // removal.
    BHitZone quiet(8, nullptr);
    EXPECT_TRUE(quiet.mouseDown(0, 0, kBLeftButton));
    rig.surface.root->removeChild(&zone);
}
