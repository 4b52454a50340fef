/*
 * Checks how sliders and switches turn values into positions and clicks into values. Values reach
 * a widget either as a registry notification or straight from the fake instrument, and results are
 * read back from the handle offset or the instrument's parameters. Some tests call the mouse
 * methods directly with the widget's own coordinates, while the drag goes through the root and a
 * scripted pointer.
 */
#include "BSlider.h"
#include "BSwitch.h"
#include "SliderStyle.h"
#include "SwitchStyle.h"
#include "WidgetRig.h"

#include <gtest/gtest.h>

using Heard = std::vector<std::string>;

namespace
{
// The product's slider: 20 x 47, handle 19 x 10, travel 37.
SliderStyle sliderStyle(int steps)
{
    return SliderStyle(nullptr, nullptr, 20, 47, 19, 10, 0, 0, 37, steps);
}
} // namespace

TEST(Slider, PutsTheHandleAtTheOffsetOfTheValue)
{
    WidgetRig rig;
    SliderStyle stepped = sliderStyle(5);
    SliderStyle continuous = sliderStyle(0);
    BSlider five(&stepped, &rig.instrument, 4);
    BSlider smooth(&continuous, &rig.instrument, 5);
    // Offset 0 is the top, so the offset falls as the value rises. Five steps give positions 0 to
    // 4: 0.2 is position 1, a quarter of the way up, and 37 - 9.25 = 27.75 is cut to 27. Both 0.8
    // and 1.0 are position 4, at the top.
    const std::vector<std::pair<float, int>> cases = {{0.0f, 37}, {0.2f, 27}, {0.4f, 18},
                                                      {0.6f, 9},  {0.8f, 0},  {1.0f, 0}};
    for (const auto& [value, offset] : cases)
    {
        rig.gui.parameterChanged(4, value);
        EXPECT_EQ(five.getHandleOffset(), offset) << value;
    }
    rig.gui.parameterChanged(5, 0.5f);
    EXPECT_EQ(smooth.getHandleOffset(), 18);
}

TEST(Slider, AFullHeightDragOfASteppedSliderCoversTheRangeInOneEditBracket)
{
    WidgetRig rig;
    SliderStyle style = sliderStyle(5);
    BSlider slider(&style, &rig.instrument, 4);
    rig.add(slider, 100, 100);
    // Starts on the slider's bottom row, where the handle rests at value 0, and ends one pixel
    // above its top. Both moves belong to one press, so they share a single edit bracket.
    rig.press(kBLeftButton, 110, 146, {{110, 120}, {110, 99}});
    EXPECT_FLOAT_EQ(rig.vst.parameters[4], 1.0f);
    EXPECT_EQ(slider.getHandleOffset(), 0);
    const Heard brackets = rig.brackets();
    EXPECT_EQ(brackets, (Heard{"begin 4", "end 4"}));
    rig.surface.root->removeChild(&slider);
}

TEST(Slider, AClickStepMovesOnePositionTowardsTheClickAndWraps)
{
    struct Case
    {
        float value;
        int y;
        float result;
    };
    // One step is 0.2. At 0.8 the handle is at the top and a click there wraps to 0; at 0 it
    // covers y 37 to 46, so a click at 40 wraps to 1. A click at 20 is above the handle and moves
    // it one step up.
    const std::vector<Case> cases = {{0.8f, 0, 0.0f}, {0.0f, 40, 1.0f}, {0.0f, 20, 0.2f}};
    for (const Case& test : cases)
    {
        WidgetRig rig;
        SliderStyle style = sliderStyle(5);
        style.m_click_step = true;
        // Written straight into the fake instrument, so no notification brings this value to the
        // slider.
        rig.vst.parameters[4] = test.value;
        BSlider slider(&style, &rig.instrument, 4);
        slider.mouseDown(5, test.y, kBLeftButton);
        slider.mouseUp(5, test.y);
        EXPECT_NEAR(rig.vst.parameters[4], test.result, 1e-6)
            << "from " << test.value << " at y " << test.y;
    }
}

TEST(Switch, AClickStepsToTheNextStateOrTheOneAtItsHeight)
{
    struct Case
    {
        const char* name;
        int states;
        int clickMode;
        int height;
        bool assignable;
        int buttons;
        float value;
        int y;
        float result;
    };
    // Stepping sends the middle of the next state: two states give 0.25 and 0.75, and 0.9 in the
    // last of three wraps to 1/6. Click mode 1 goes by height instead, 11 of 33 giving 1/3.
    // Control steps as usual unless the parameter is assignable; then, as in click mode 2, the
    // value stays.
    const std::vector<Case> cases = {
        {"two states, from 0", 2, 0, 18, false, kBLeftButton, 0.0f, 5, 0.75f},
        {"two states, from 0.75", 2, 0, 18, false, kBLeftButton, 0.75f, 5, 0.25f},
        {"three states, from 0.9", 3, 0, 18, false, kBLeftButton, 0.9f, 5, 1.0f / 6},
        {"click mode 1", 3, 1, 33, false, kBLeftButton, 0.0f, 11, 1.0f / 3},
        {"control, no controllers", 2, 0, 18, false, kBLeftButton | kBControl, 0.0f, 5, 0.75f},
        {"control, assignable", 2, 0, 18, true, kBLeftButton | kBControl, 0.0f, 5, 0.0f},
        {"click mode 2", 2, 2, 18, false, kBLeftButton, 0.3f, 5, 0.3f},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        WidgetRig rig;
        if (test.assignable)
            rig.vst.assignable = {4};
        SwitchStyle style(nullptr, 38, test.height, test.states, true);
        style.m_click_mode = test.clickMode;
        rig.vst.parameters[4] = test.value;
        BSwitch toggle(&style, &rig.instrument, 4);
        rig.add(toggle, 100, 100);
        // The press alone changes the value; no release follows. It counts as handled even in the
        // rows where the value stays.
        EXPECT_TRUE(toggle.mouseDown(5, test.y, test.buttons));
        EXPECT_NEAR(rig.vst.parameters[4], test.result, 1e-6);
        EXPECT_EQ(rig.brackets(), Heard{}) << "a switch sends no edit bracket";
        rig.surface.root->removeChild(&toggle);
    }
}

TEST(Slider, ADisabledSliderSwallowsHoverAndADisabledSwitchDoesNot)
{
    WidgetRig rig;
    SliderStyle sliding = sliderStyle(5);
    SwitchStyle switching(nullptr, 38, 18, 2, true);
    BSlider slider(&sliding, &rig.instrument, 4);
    BSwitch toggle(&switching, &rig.instrument, 5);
    slider.setEnabled(false);
    toggle.setEnabled(false);
    // When disabled, both widgets refuse a press, and the instrument hears nothing from either.
    // Only their answers to hover differ.
    EXPECT_TRUE(slider.mouseMoved(5, 5));
    EXPECT_FALSE(slider.mouseDown(5, 5, kBLeftButton));
    EXPECT_FALSE(toggle.mouseMoved(5, 5));
    EXPECT_FALSE(toggle.mouseDown(5, 5, kBLeftButton));
    EXPECT_TRUE(rig.heard().empty());
}
