/*
 * Draws five widgets side by side and checks which bitmap and which frame end up on screen for a
 * few values. The skin's pixels encode their bitmap id and frame, so decoding a single pixel
 * identifies both. Values go in through the instrument interface, come back to the widgets as
 * notifications, and are then drawn by the frame. The skin and the bitmaps are declared before the
 * styles and widgets, so they outlive them.
 */
#include "BDoubleKnob.h"
#include "BKnob.h"
#include "BSlider.h"
#include "BSwitch.h"
#include "ImageTools.h"
#include "KnobStyle.h"
#include "SliderStyle.h"
#include "SwitchStyle.h"
#include "WidgetRig.h"

#include <gtest/gtest.h>

namespace
{
// One bitmap per id from the skin, released at the end.
struct Bitmaps
{
    CBitmap* operator()(long id)
    {
        held.push_back(new CBitmap(id));
        return held.back();
    }
    // Drops the reference each bitmap got from new; a bitmap goes when nobody else holds one.
    ~Bitmaps()
    {
        for (CBitmap* bitmap : held)
            bitmap->forget();
    }
    std::vector<CBitmap*> held;
};
} // namespace

// The pixels under each widget name the strip and the frame its value implies; a keyed strip
// lets the panel show through its key colour.
TEST(WidgetPixels, EachWidgetShowsTheFrameItsValueImplies)
{
    IdSkin skin;
    skin.add(2001, 44, 39, 64);
    skin.add(2002, 44, 39, 64, true);
    skin.add(2003, 38, 18, 2, true);
    skin.add(2004, 25, 72, 2, true);
    skin.add(200, 19, 10, 1, true);
    Bitmaps bitmap;
    WidgetRig rig;
    KnobStyle knobStyle(bitmap(2001), 44, 39, 64, false, nullptr);
    KnobStyle tuneStyle(bitmap(2002), 44, 39, 64, true, nullptr);
    SwitchStyle switchStyle(bitmap(2003), 38, 18, 2, true);
    SwitchStyle reversedStyle(bitmap(2004), 25, 72, 2, true);
    reversedStyle.m_reversed = true;
    SliderStyle sliderStyle(nullptr, bitmap(200), 20, 47, 19, 10, 0, 0, 37, 5);

    BKnob knob(&knobStyle, &rig.instrument, 1, -1);
    BDoubleKnob tune(&tuneStyle, &rig.instrument, 2, 3);
    BSwitch toggle(&switchStyle, &rig.instrument, 4);
    BSwitch reversed(&reversedStyle, &rig.instrument, 5);
    BSlider slider(&sliderStyle, &rig.instrument, 6);
    rig.add(knob, 100, 100);
    rig.add(tune, 200, 100);
    rig.add(toggle, 300, 100);
    rig.add(reversed, 400, 100);
    rig.add(slider, 500, 100);

    struct Case
    {
        float value;
        int knobFrame, tuneFrame, switchFrame, reversedFrame, handleTop;
    };
    // The plain knob's frames fit value x 64 cut to a whole number and held at 63: 0.8 gives 51.2,
    // so 51. The double knob's fit value x 63: 0.5 gives 31.5, so 31. The reversed switch shows
    // the other of its two frames.
    const std::vector<Case> cases = {
        {0.0f, 0, 0, 0, 1, 37},
        {0.5f, 32, 31, 1, 0, 18},
        {0.8f, 51, 50, 1, 0, 0},
        {1.0f, 63, 63, 1, 0, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.value);
        // Ids 2 and 3 both belong to the double knob, so five widgets take six ids.
        for (int id = 1; id <= 6; ++id)
            rig.instrument.setParameter(id, test.value);
        rig.surface.draw();
        const auto at = [&](int x, int y) { return IdSkin::decode(rig.surface.pixel(x, y)); };
        EXPECT_EQ(at(120, 120).id, 2001);
        EXPECT_EQ(at(120, 120).frame, test.knobFrame);
        EXPECT_EQ(at(220, 120).id, 2002);
        EXPECT_EQ(at(220, 120).frame, test.tuneFrame);
        EXPECT_EQ(rig.surface.pixel(200, 100), kGrey) << "the key shows the panel";
        EXPECT_EQ(at(310, 110).frame, test.switchFrame);
        EXPECT_EQ(at(410, 130).id, 2004);
        EXPECT_EQ(at(410, 130).frame, test.reversedFrame);
        // The handle is 10 high, so 5 below its top is inside it, and 10 below is the first row
        // past it.
        EXPECT_EQ(at(505, 100 + test.handleTop + 5).id, 200);
        // At offset 0 the row above the handle is already outside the slider, so it is not
        // checked.
        if (test.handleTop > 0)
        {
            EXPECT_EQ(rig.surface.pixel(505, 100 + test.handleTop - 1), kGrey) << "above";
        }
        EXPECT_EQ(rig.surface.pixel(505, 100 + test.handleTop + 10), kGrey) << "below";
        // Stays true once a check in this test has failed, so later values write the picture as
        // well.
        if (HasFailure())
            dumpPng(*rig.surface.host.getContext(), "widget-pixels");
    }
    // The widgets are destroyed before the rig, so the root must drop its pointers to them first.
    for (BComponent* widget : std::vector<BComponent*>{&knob, &tune, &toggle, &reversed, &slider})
        rig.surface.root->removeChild(widget);
}
