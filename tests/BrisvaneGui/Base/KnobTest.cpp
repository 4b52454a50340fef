/*
 * Tests the knobs, and with them the sliders' and switches' controller windows, by pressing,
 * dragging and idling widgets on a WidgetRig, which supplies a fake instrument, a settable clock
 * and a drawing surface. A press picks circular or linear dragging, KnobDrag turns the pointer
 * into a value, and the value reaches the instrument between a begin and an end of the edit. The
 * tests read back the parameters, the logged brackets, the frame index and the root's pop-up.
 * Widgets refer to the rig and to a style, so both are declared first, and a widget added to the
 * root is removed before it is destroyed.
 */
#include "BChoice.h"
#include "BControlPopup.h"
#include "BDoubleKnob.h"
#include "BKnob.h"
#include "BSlider.h"
#include "BSwitch.h"
#include "ChoiceStyle.h"
#include "KnobDrag.h"
#include "KnobStyle.h"
#include "RecordingContext.h"
#include "SliderStyle.h"
#include "SwitchStyle.h"
#include "WidgetRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

using Heard = std::vector<std::string>;

namespace
{
// A knob of 64 frames, 44 x 39, pivot (22, 19), the default angles.
KnobStyle knobStyle()
{
    return KnobStyle(nullptr, 44, 39, 64, false, nullptr);
}

// A style over the given texts.
ChoiceStyle namesStyle(std::vector<const char*> names)
{
    ChoiceStyle style(static_cast<int>(names.size()), 3, 12, 0, kBlackCColor,
                      CColor{127, 127, 127, 255}, nullptr);
    // At most kNameSize - 1 characters are copied, so the last byte of a slot stays as the
    // constructor left it; shorter texts are padded with zeros.
    for (size_t i = 0; i < names.size(); ++i)
        std::strncpy(style.m_names[i], names[i], ChoiceStyle::kNameSize - 1);
    return style;
}
} // namespace

TEST(Knob, ShowsTheFrameOfItsOwnParameterOnly)
{
    WidgetRig rig;
    KnobStyle style = knobStyle();
    BKnob knob(&style, &rig.instrument, 4, 5);
    // The numbers fit trunc(64 x value) held to the last frame: 0.5 gives 32, 0.999 gives 63.9 and
    // so 63, and 1.0 would give 64 but stays at 63.
    const std::vector<std::pair<float, int>> cases = {
        {0.0f, 0}, {0.5f, 32}, {0.999f, 63}, {1.0f, 63}};
    for (const auto& [value, frame] : cases)
    {
        rig.gui.parameterChanged(4, value);
        EXPECT_EQ(knob.getFrameIndex(), frame) << value;
    }
    // The knob stands at frame 63 from the last case, so a 0 that wrongly counted would show as
    // frame 0.
    rig.gui.parameterChanged(5, 0.0f);
    EXPECT_EQ(knob.getFrameIndex(), 63) << "the second parameter moves no frame";
}

// A quarter turn is worth about 0.3, so the range spans about 300 degrees and leaves a gap of 60
// around straight down. Straight left is 90 degrees clockwise from down, 60 past the gap's edge,
// and 60 / 300 gives 0.2. Inside the gap the value is 0 on the left half and 1 on the right.
TEST(KnobDrag, CircularValueFollowsTheAngleAndKeepsAcrossTheGap)
{
    KnobStyle plain = knobStyle();
    KnobStyle stepped = knobStyle();
    stepped.m_stepped = true;
    struct Case
    {
        const char* name;
        // Held by reference: plain and stepped must live as long as the table.
        const KnobStyle& style;
        int x, y;
        float current;
        float value;
    };
    // With current at 0.5 the pointer may move the value to either end, but a leap over most of
    // the range is refused: from 0.95 to 0.2, or from 0.05 to 0.8, the current value stays. This
    // stops a drag through the gap from flipping between the ends. A stepped style takes the leap.
    // At the pivot there is no angle, so the value stays as well.
    const std::vector<Case> cases = {
        {"straight left", plain, 0, 19, 0.5f, 0.2002f},
        {"straight up", plain, 22, 0, 0.5f, 0.5003f},
        {"straight right", plain, 44, 19, 0.5f, 0.8005f},
        {"straight down", plain, 22, 39, 0.5f, 0.0f},
        {"just right of down", plain, 23, 39, 0.5f, 1.0f},
        {"the pivot", plain, 22, 19, 0.37f, 0.37f},
        {"high, pointer low", plain, 0, 19, 0.95f, 0.95f},
        {"low, pointer high", plain, 44, 19, 0.05f, 0.05f},
        {"high, crossing below", plain, 21, 39, 0.95f, 0.95f},
        {"stepped jumps", stepped, 0, 19, 0.95f, 0.2002f},
    };
    for (const Case& test : cases)
        EXPECT_NEAR(KnobDrag(test.style).valueFromAngle(test.x, test.y, test.current), test.value,
                    1e-4)
            << test.name;
}

TEST(KnobDrag, LinearDragCoversTheRangeOverItsPixelsAndStopsAtTheEnds)
{
    struct Case
    {
        float start;
        int dy; // positive: down
        double range;
        float value;
    };
    // The value is start - dy / range, held to 0..1. Moving 64 up over 128 adds 0.5 and gives
    // 0.75; over 2000 it adds only 0.032. Moving 64 down from 0.25 would give -0.25 and stops at
    // 0.
    const std::vector<Case> cases = {
        {0.25f, -64, 128, 0.75f},
        {0.25f, -64, 2000, 0.282f},
        {0.25f, 64, 128, 0.0f},
        {0.25f, -500, 128, 1.0f},
    };
    for (const Case& test : cases)
        EXPECT_NEAR(KnobDrag::linearValue(test.start, 100, 100 + test.dy, test.range), test.value,
                    1e-6)
            << test.dy << " over " << test.range;
}

TEST(KnobDrag, ModeFromTheHostsKnobModeTheAltKeyAndTheStyle)
{
    struct Case
    {
        int knobMode;
        int buttons;
        bool circularAllowed;
        int mode;
    };
    // Knob modes 0 and 1 start circular and 2 starts linear, with Alt swapping the two. A style
    // that does not allow circular dragging overrules both, so that mode 2 with Alt stays linear
    // there.
    const std::vector<Case> cases = {
        {0, kBLeftButton, true, KnobDrag::kCircular},
        {0, kBLeftButton | kBAlt, true, KnobDrag::kLinear},
        {2, kBLeftButton, true, KnobDrag::kLinear},
        {2, kBLeftButton | kBAlt, true, KnobDrag::kCircular},
        {1, kBLeftButton, true, KnobDrag::kCircular},
        {0, kBLeftButton, false, KnobDrag::kLinear},
        {2, kBLeftButton | kBAlt, false, KnobDrag::kLinear},
    };
    for (const Case& test : cases)
    {
        KnobStyle style = knobStyle();
        style.m_circular_allowed = test.circularAllowed;
        EXPECT_EQ(KnobDrag(style).modeFor(test.knobMode, test.buttons), test.mode)
            << "knob mode " << test.knobMode << ", buttons " << test.buttons << ", circular "
            << test.circularAllowed;
    }
}

TEST(Knob, ACircularPressJumpsToThePointerALinearOneDoesNot)
{
    for (int knobMode : {0, 2})
    {
        WidgetRig rig;
        rig.instrument.knobMode = knobMode;
        KnobStyle style = knobStyle();
        rig.vst.parameters[4] = 0.6f;
        BKnob knob(&style, &rig.instrument, 4, -1);
        knob.mouseDown(0, 19, kBLeftButton); // straight left of the pivot
        // The circular press sets the value of straight left before any movement. The linear press
        // only remembers where the drag starts, so 0.6 survives a click.
        EXPECT_NEAR(rig.vst.parameters[4], knobMode == 0 ? 0.2002f : 0.6f, 1e-4) << knobMode;
        knob.mouseUp(0, 19);
    }
}

TEST(Knob, EveryDragIsOneEditBracketOfTheParameterItEdits)
{
    struct Case
    {
        const char* name;
        long buttons;
        // With a second parameter, the right button or Shift edits that one at normal speed. With
        // -1 there is none, and the same buttons give a fine drag of the first.
        int alternate;
        Heard brackets;
        int changed;
        float value;
        int frame;
    };
    // The drag goes up 64 pixels in all. The normal range of 128 adds 0.5: 0.25 becomes 0.75,
    // frame 48, and 0.4 becomes 0.9. The fine range of 2000 adds 0.032: 0.282, frame 18. When
    // parameter 5 is edited, the frame stays at 16, which is 0.25 x 64 of parameter 4.
    const std::vector<Case> cases = {
        {"left", kBLeftButton, 5, {"begin 4", "end 4"}, 4, 0.75f, 48},
        {"right, with a second parameter", kBRightButton, 5, {"begin 5", "end 5"}, 5, 0.9f, 16},
        {"shift, with a second parameter",
         kBLeftButton | kBShift,
         5,
         {"begin 5", "end 5"},
         5,
         0.9f,
         16},
        {"shift, fine", kBLeftButton | kBShift, -1, {"begin 4", "end 4"}, 4, 0.282f, 18},
        {"right, fine", kBRightButton, -1, {"begin 4", "end 4"}, 4, 0.282f, 18},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        WidgetRig rig;
        rig.instrument.knobMode = InstrumentInterface::kLinearMode;
        rig.vst.parameters[4] = 0.25f;
        rig.vst.parameters[5] = 0.4f;
        KnobStyle style = knobStyle();
        BKnob knob(&style, &rig.instrument, 4, test.alternate);
        rig.add(knob, 100, 100);
        // Two moves in one press: the expected brackets show that a bracket spans the press and
        // not the single move.
        rig.press(test.buttons, 122, 119, {{122, 90}, {122, 55}});
        EXPECT_EQ(rig.brackets(), test.brackets);
        EXPECT_NEAR(rig.vst.parameters[static_cast<size_t>(test.changed)], test.value, 1e-6);
        EXPECT_EQ(knob.getFrameIndex(), test.frame);
        EXPECT_EQ(knob.getCurrentId(), 4) << "the release goes back to the knob's parameter";
        // The knob is destroyed before the rig, so the root must let go of it first.
        rig.surface.root->removeChild(&knob);
    }
}

TEST(Knob, ADoubleClickSetsItsValueInBothDragModesWithinItsTime)
{
    struct Case
    {
        const char* name;
        int knobMode;
        int doubleClickTime;
        float doubleClickValue;
        int64_t clockStart;
        int64_t gap; // -1: one press only
        bool set;
    };
    // One past the largest signed 32-bit number, so the ordinary cases already run on times that
    // do not fit an int.
    const int64_t start = int64_t(1) << 31;
    // 100 ms before the low 32 bits return to 0. A second press 300 ms later has 200 in those
    // bits, smaller than the first, and must still count as 300 ms apart.
    const int64_t nearWrap = (int64_t(1) << 32) - 100;
    // The limit is exclusive: with 500 allowed, 499 ms sets the value and 500 does not. A time of
    // 0 turns double clicks off, and a lone first press is not taken for a second one.
    const std::vector<Case> cases = {
        {"circular, 100 ms", 0, 500, 0.5f, start, 100, true},
        {"linear, 100 ms", 2, 500, 0.6f, start, 100, true},
        {"circular, 499 ms", 0, 500, 0.6f, start, 499, true},
        {"circular, 500 ms", 0, 500, 0.5f, start, 500, false},
        {"linear, 600 ms", 2, 500, 0.5f, start, 600, false},
        {"no double-click time", 0, 0, 0.5f, start, 10, false},
        {"first press after construction", 2, 500, 0.5f, start, -1, false},
        {"across the 32-bit wrap", 0, 500, 0.5f, nearWrap, 300, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        WidgetRig rig;
        rig.clock.set(test.clockStart);
        rig.instrument.knobMode = test.knobMode;
        rig.vst.parameters[4] = 0.3f;
        KnobStyle style = knobStyle();
        style.m_double_click_time = test.doubleClickTime;
        style.m_double_click_value = test.doubleClickValue;
        BKnob knob(&style, &rig.instrument, 4, -1);
        if (test.gap >= 0)
        {
            knob.mouseDown(0, 19, kBLeftButton);
            knob.mouseUp(0, 19);
            rig.clock.advance(test.gap);
            // A circular first press has already moved the value to 0.2002; putting 0.3 back lets
            // the second press start from a known value in both modes.
            rig.vst.parameters[4] = 0.3f;
        }
        // Drops the first press from the log, so the brackets compared below come from the second
        // press alone.
        rig.vst.calls.clear();
        knob.mouseDown(0, 19, kBLeftButton); // straight left: 0.2002 in circular mode
        knob.mouseUp(0, 19);
        const float unset = test.knobMode == 0 ? 0.2002f : 0.3f;
        EXPECT_NEAR(rig.vst.parameters[4], test.set ? test.doubleClickValue : unset, 1e-4);
        // Setting the double-click value has a complete bracket of its own besides that of the
        // press, hence two pairs. In circular mode the pointer at straight left must not overwrite
        // the value just set.
        const Heard brackets =
            test.set ? Heard{"begin 4", "end 4", "begin 4", "end 4"} : Heard{"begin 4", "end 4"};
        EXPECT_EQ(rig.brackets(), brackets);
    }
}

TEST(DoubleKnob, ADoubleClickSetsBothTuningsEvenInCircularMode)
{
    WidgetRig rig;
    KnobStyle style = knobStyle();
    // Only the time is set here; the 0.5 expected for both tunings is the style's default
    // double-click value.
    style.m_double_click_time = 500;
    rig.vst.parameters[6] = 0.3f;
    rig.vst.parameters[7] = 0.8f;
    BDoubleKnob knob(&style, &rig.instrument, 6, 7);
    knob.mouseDown(0, 19, kBLeftButton);
    knob.mouseUp(0, 19);
    rig.clock.advance(200);
    rig.vst.calls.clear();
    knob.mouseDown(0, 19, kBLeftButton);
    knob.mouseUp(0, 19);
    EXPECT_FLOAT_EQ(rig.vst.parameters[6], 0.5f);
    EXPECT_FLOAT_EQ(rig.vst.parameters[7], 0.5f);
    // The brackets of the two tunings overlap, both being opened before either is closed. The
    // press then adds a bracket for its current parameter, 6 alone.
    EXPECT_EQ(rig.brackets(), (Heard{"begin 6", "begin 7", "end 6", "end 7", "begin 6", "end 6"}));
}

// Where a control-click opens the controller window: the knob's limit is 160 in window y, the
// other widgets' 400; x flips above 500 for all. Window coordinates are the root's plus 27 in y.
TEST(MidiControlWindow, AControlClickOpensItBesideTheWidgetWithNoEditBracket)
{
    KnobStyle knob = knobStyle();
    SliderStyle slider(nullptr, nullptr, 20, 47, 19, 10, 0, 0, 37, 5);
    SwitchStyle toggle(nullptr, 38, 18, 2, true);
    using Make = std::function<std::unique_ptr<BComponent>(WidgetRig&)>;
    const Make makeKnob = [&](WidgetRig& rig)
    { return std::make_unique<BKnob>(&knob, &rig.instrument, 4, -1); };
    const Make makeWaveKnob = [&](WidgetRig& rig)
    { return std::make_unique<BKnob>(&knob, &rig.instrument, 4, 5); };
    const Make makeDoubleKnob = [&](WidgetRig& rig)
    { return std::make_unique<BDoubleKnob>(&knob, &rig.instrument, 4, 5); };
    const Make makeSlider = [&](WidgetRig& rig)
    { return std::make_unique<BSlider>(&slider, &rig.instrument, 4); };
    const Make makeSwitch = [&](WidgetRig& rig)
    { return std::make_unique<BSwitch>(&toggle, &rig.instrument, 4); };
    struct Case
    {
        const char* name;
        Make make;
        int x, y; // in the root
        CRect window;
    };
    // The window is 200 wide and opens at the widget's right edge and below it. Past a limit it
    // ends at the left or top edge instead. The knob at root (600, 273) is 300 in window y, over
    // 160, so it gets x 400 to 600 and y 159 to 273. The knob at exactly (500, 160) does not flip.
    // A second parameter makes the window 212 high instead of 114, and the double knob goes by the
    // 400 limit.
    const std::vector<Case> cases = {
        {"knob at window (600, 300)", makeKnob, 600, 273, CRect(400, 159, 600, 273)},
        {"knob at window (100, 100)", makeKnob, 100, 73, CRect(144, 112, 344, 226)},
        {"knob at window (500, 160)", makeKnob, 500, 133, CRect(544, 172, 744, 286)},
        {"knob with a second parameter", makeWaveKnob, 600, 273, CRect(400, 61, 600, 273)},
        {"double knob at window (600, 300)", makeDoubleKnob, 600, 273, CRect(400, 312, 600, 524)},
        {"double knob at window (600, 401)", makeDoubleKnob, 600, 374, CRect(400, 162, 600, 374)},
        {"slider at window (600, 300)", makeSlider, 600, 273, CRect(400, 320, 600, 434)},
        {"slider at window (100, 401)", makeSlider, 100, 374, CRect(120, 260, 320, 374)},
        {"switch at window (501, 300)", makeSwitch, 501, 273, CRect(301, 291, 501, 405)},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        WidgetRig rig;
        // Without this the parameter takes no controller and the control-click would turn the knob
        // instead of opening a window.
        rig.vst.assignable = {4};
        std::unique_ptr<BComponent> widget = test.make(rig);
        rig.add(*widget, test.x, test.y);
        rig.press(kBLeftButton | kBControl, test.x + 5, test.y + 5);
        BWindow* shown = rig.surface.root->getPopup();
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(shown->isHint());
        EXPECT_EQ(shown->getRect(), test.window);
        EXPECT_TRUE(rig.heard().empty()) << "no edit, no value";
        // The widget is freed at the end of the iteration, ahead of the rig, so it has to leave
        // the root here.
        rig.surface.root->removeChild(widget.get());
    }
}

TEST(MidiControlWindow, AControlClickOnAParameterWithoutControllersTurnsTheKnob)
{
    WidgetRig rig;
    rig.instrument.knobMode = InstrumentInterface::kLinearMode;
    KnobStyle style = knobStyle();
    BKnob knob(&style, &rig.instrument, 4, -1);
    rig.add(knob, 100, 100);
    // No parameter was made assignable in this rig, so the control-click falls through to an
    // ordinary drag with its bracket.
    rig.press(kBLeftButton | kBControl, 110, 110, {{110, 100}});
    EXPECT_EQ(rig.surface.root->getPopup(), nullptr);
    EXPECT_EQ(rig.brackets(), (Heard{"begin 4", "end 4"}));
    rig.surface.root->removeChild(&knob);
}

TEST(Knob, SpringsBackToTheMiddleOver200MsWithoutAnEditBracket)
{
    WidgetRig rig;
    rig.instrument.knobMode = InstrumentInterface::kLinearMode;
    KnobStyle style = knobStyle();
    style.m_spring_back = true;
    rig.vst.parameters[12] = 0.9f;
    BKnob knob(&style, &rig.instrument, 12, -1);
    // A linear press without movement leaves 0.9 in place, so the way back starts from there when
    // the button is released.
    knob.mouseDown(10, 10, kBLeftButton);
    knob.mouseUp(10, 10);
    rig.vst.calls.clear();
    // The numbers are clock steps, not times since the release. After 100 ms half of the way from
    // 0.9 to 0.5 is done, which gives 0.7; the next step reaches 250 ms, past the end, and lands
    // on 0.5 exactly.
    const std::vector<std::pair<int64_t, float>> idles = {{0, 0.9f}, {100, 0.7f}, {150, 0.5f}};
    for (const auto& [advance, value] : idles)
    {
        rig.clock.advance(advance);
        knob.idle();
        EXPECT_NEAR(rig.vst.parameters[12], value, 1e-6);
    }
    // One more idle after the end checks that the movement has stopped: a fourth "set 12" would
    // mean that it goes on sending values to the host.
    rig.clock.advance(50);
    knob.idle();
    EXPECT_EQ(rig.heard(), (Heard{"set 12", "set 12", "set 12"}))
        << "one value per idle, none after the end, no edit bracket";
}

TEST(Knob, AHighlightDrawsItsOutlineAndItsRemovalRepaintsThePanel)
{
    WidgetRig rig;
    KnobStyle style = knobStyle();
    BKnob knob(&style, &rig.instrument, 4, -1);
    rig.add(knob, 100, 100);
    // Drawing first brings the panel up to date, so that the flags read below show only what the
    // highlight itself invalidates.
    rig.surface.draw();
    rig.gui.highlightParameter(4, 2.0f);
    // The qualified call skips an override in the root's class and asks the base version about the
    // root itself.
    EXPECT_TRUE(rig.surface.root->BComponent::isUpToDate()) << "the knob alone";
    rig.surface.draw();
    EXPECT_EQ(rig.surface.pixel(100, 100), kGreen);
    // A negative number takes the outline away. The knob alone is not enough to repaint here; the
    // root itself must be marked as out of date.
    rig.gui.highlightParameter(4, -1.0f);
    EXPECT_FALSE(rig.surface.root->BComponent::isUpToDate()) << "the whole panel";
    rig.surface.draw();
    EXPECT_EQ(rig.surface.pixel(100, 100), kGrey);
    rig.surface.root->removeChild(&knob);
}

// The constructor counts with 64 frames and a later change with 63, so the same 0.5 shows as 32
// and then 31. A plain knob gives 32 for that change, so sharing one formula between the two
// classes would shift frames.
TEST(DoubleKnob, TheFirstFrameAndTheLaterOnesComeFromTwoFormulas)
{
    WidgetRig rig;
    KnobStyle style = knobStyle();
    rig.vst.parameters[6] = 0.5f;
    BDoubleKnob knob(&style, &rig.instrument, 6, 7);
    EXPECT_EQ(knob.getFrameIndex(), 32) << "trunc(0.5 x 64)";
    rig.gui.parameterChanged(6, 0.5f);
    EXPECT_EQ(knob.getFrameIndex(), 31) << "trunc(63 x 0.5)";
}

// The texts of the pop-ups, from the log of the drawing.
TEST(ValuePopup, NamesTheParameterAndItsValue)
{
    WidgetRig rig;
    RecordingContext log;
    rig.surface.host.setDrawObserver(&log);
    rig.instrument.knobMode = InstrumentInterface::kLinearMode;
    rig.instrument.valueTexts = true;
    rig.vst.longNames = {
        {4, "Waveform"}, {5, "Pulse width"}, {36, "Mod 1 amount"}, {6, "Osc 2 fine"}};
    rig.vst.parameters[36] = 0.25f;
    rig.vst.parameters[5] = 0.4f;
    rig.vst.parameters[6] = 0.25f;
    rig.vst.parameters[7] = 0.5f;
    ChoiceStyle sources = namesStyle({"VCO 3", "Lfo"});
    ChoiceStyle destinations = namesStyle({"CutOff", "Glide"});
    BChoice source(&sources, nullptr);
    BChoice destination(&destinations, nullptr);
    // Selects "Lfo"; the destination is left alone and shows its first text, "CutOff".
    source.setSelected(1);
    KnobStyle style = knobStyle();
    BKnob amount(&style, &rig.instrument, 36, -1);
    BKnob wave(&style, &rig.instrument, 4, 5);
    BDoubleKnob tune(&style, &rig.instrument, 6, 7);
    rig.add(amount, 100, 100);
    rig.add(wave, 300, 100);
    rig.add(tune, 500, 100);
    // The texts the knob's pop-up shows, one per line.
    auto shown = [&](BKnob& knob)
    {
        // Clearing first limits the log to this one pop-up. The log then keeps its texts until the
        // next call, which lets findText look at the font afterwards.
        log.clear();
        knob.showValuePopup();
        rig.surface.draw();
        knob.hideValuePopup();
        return log.allText();
    };

    // The linked choices replace the parameter's own name: "Mod 1 amount" does not appear in the
    // pop-up.
    amount.setLinkedChoices(&source, &destination);
    EXPECT_EQ(shown(amount), "Lfo -> CutOff\n0.250\n");
    EXPECT_EQ(log.findText("Lfo -> CutOff")->fontStyle, kBoldFace);

    // Parameter 4 was given no value and reads as 0.000. The second line of values appears because
    // this knob has a second parameter.
    EXPECT_EQ(shown(wave), "Waveform\n0.000\nPulse width : 0.400 (right click)\n");
    const int frame = wave.getFrameIndex();
    // Ten pixels up over a range of 128 add 0.078, which takes the pulse width from 0.400 to the
    // 0.478 shown below.
    rig.press(kBRightButton, 310, 110, {{310, 100}});
    EXPECT_EQ(rig.brackets(), (Heard{"begin 5", "end 5"}));
    EXPECT_EQ(wave.getFrameIndex(), frame) << "the pulse width moves no frame";
    EXPECT_EQ(shown(wave), "Waveform\n0.000\nPulse width : 0.478 (right click)\n");

    // The brackets are read from the call log, so the pair for parameter 5 must go before the next
    // press.
    rig.vst.calls.clear();
    rig.press(kBRightButton, 510, 110, {{510, 100}});
    EXPECT_EQ(rig.brackets(), (Heard{"begin 7", "end 7"})) << "the right button edits coarse";
    EXPECT_EQ(shown(tune), "Osc 2 fine\nCoarse tune : 0.578 (right click)\nFine tune : 0.250\n");
    // Unlike the knob with a second parameter, this one turns with parameter 7: 0.5 + 10 / 128 is
    // 0.578, and 63 times that is 36.4.
    EXPECT_EQ(tune.getFrameIndex(), 36) << "trunc(63 x 0.578)";
    for (BComponent* widget : std::vector<BComponent*>{&amount, &wave, &tune})
        rig.surface.root->removeChild(widget);
}

TEST(MidiControlWindow, TheWidgetFreesItsWindowWhenItOpensTheNextAndWhenItGoes)
{
    WidgetRig rig;
    rig.vst.assignable = {4};
    KnobStyle style = knobStyle();
    // Kept on the heap so that the test can destroy the knob while the root lives on.
    auto knob = std::make_unique<BKnob>(&style, &rig.instrument, 4, -1);
    rig.add(*knob, 100, 100);
    rig.press(kBLeftButton | kBControl, 110, 110);
    BWindow* first = rig.surface.root->getPopup();
    ASSERT_EQ(first, knob->getMidiWindow());
    rig.press(kBLeftButton | kBControl, 110, 110);
    ASSERT_NE(rig.surface.root->getPopup(), nullptr);
    // Compared with the knob's current window and not with first, which may be freed by now and
    // whose address a new window could reuse.
    EXPECT_EQ(rig.surface.root->getPopup(), knob->getMidiWindow());
    rig.surface.root->removeChild(knob.get());
    // Destroying the knob while its window is still open must not leave the root with a pointer to
    // a freed window.
    knob.reset();
    EXPECT_EQ(rig.surface.root->getPopup(), nullptr) << "taken down with its widget";
}

TEST(Knob, ARestOfASecondShowsTheValuePopupAndLeavingHidesIt)
{
    WidgetRig rig;
    KnobStyle style = knobStyle();
    BKnob knob(&style, &rig.instrument, 4, -1);
    rig.add(knob, 100, 100);
    // The time of rest runs from this move; idle then compares the clock with it.
    EXPECT_TRUE(knob.mouseMoved(5, 5));
    rig.clock.advance(1000);
    knob.idle();
    EXPECT_EQ(rig.surface.root->getPopup(), nullptr) << "not before 1000 ms have passed";
    // The limit is exclusive: 1000 ms show nothing, 1001 ms open the pop-up.
    rig.clock.advance(1);
    knob.idle();
    ASSERT_EQ(rig.surface.root->getPopup(), knob.getValuePopup());
    // The knob is 44 x 39 at (100, 100), so the corner at (144, 139) touches its lower right
    // corner.
    EXPECT_EQ(knob.getValuePopup()->getRect(), CRect(144, 139, 336, 169)) << "right, below";
    knob.mouseLeft();
    EXPECT_EQ(rig.surface.root->getPopup(), nullptr);
    rig.surface.root->removeChild(&knob);
}

TEST(Knob, AClickWithoutADragStepsOneFrameUpAndWraps)
{
    struct Case
    {
        float value;
        float result;
    };
    // Six frames make a step of 1/6. From 0.9 the step would reach 1.067, and a result past 1
    // starts again at 0 instead of stopping at the end.
    const std::vector<Case> cases = {{0.0f, 1.0f / 6}, {0.5f, 0.5f + 1.0f / 6}, {0.9f, 0.0f}};
    for (const Case& test : cases)
    {
        WidgetRig rig;
        rig.instrument.knobMode = InstrumentInterface::kLinearMode;
        KnobStyle style(nullptr, 45, 40, 6, false, nullptr);
        style.m_step_on_click = true;
        rig.vst.parameters[4] = test.value;
        BKnob knob(&style, &rig.instrument, 4, -1);
        rig.add(knob, 100, 100);
        rig.press(kBLeftButton, 110, 110);
        EXPECT_NEAR(rig.vst.parameters[4], test.result, 1e-6) << test.value;
        // The second press starts from the stepped value and moves 10 pixels, adding 10 / 128. The
        // movement makes it a drag, so the release adds no further sixth.
        rig.press(kBLeftButton, 110, 110, {{110, 100}});
        EXPECT_NEAR(rig.vst.parameters[4], std::min(1.0f, test.result + 10.0f / 128), 1e-6)
            << "a drag does not step";
        rig.surface.root->removeChild(&knob);
    }
}
