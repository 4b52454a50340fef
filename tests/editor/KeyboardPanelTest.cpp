/*
 * Tests the keyboard panel through a headless editor: the two wheels, the lit keys, the logo's
 * version box and the highlight outline. Each test builds its own PanelFixture, acts through the
 * pointer, MIDI or instrument parameters, then compares parameter values, recorded dialogs or
 * single pixels. Positions come from the layout table's rows, turned into window coordinates, so a
 * moved widget is still found. Where a change reaches the screen through the editor, idle() has to
 * run before the pixels are read.
 */
#include "PanelFixture.h"

#include "BTessaphonKeyboard.h"
#include "InstrumentHarness.h"
#include "StyleRows.h"
#include "Tessaphon.h"
#include "TessaphonKeyboardPanel.h"
#include "Tessaphonpanel.h"
#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <regex>

using layout::WidgetRow;

namespace
{
const layout::PanelLayout& kKeys = layout::kKeyboardPanelLayout;

const WidgetRow& rowOf(layout::WidgetKind kind, int parameter = -1)
{
    // Kind and parameter must both match, and the first such row wins; the default of -1 finds
    // widgets whose row has -1 as its parameter.
    for (int i = 0; i < kKeys.count; ++i)
        if (kKeys.rows[i].kind == kind && kKeys.rows[i].parameter == parameter)
            return kKeys.rows[i];
    ADD_FAILURE() << "no such row";
    // ADD_FAILURE does not stop the test, so a valid reference is still needed here.
    return kKeys.rows[0];
}

// A point of the keyboard widget in window coordinates.
CPoint onKeyboard(int x, int y)
{
    const WidgetRow& keyboard = rowOf(layout::WidgetKind::Keyboard);
    return PanelFixture::toWindow(kKeys, keyboard.x + x, keyboard.y + y);
}

// The lower part of a white key, where only that key plays: the key's left edge on the
// keyboard.
int whiteKeyLeft(int note)
{
    // keyAt counts from the lowest note, hence the subtraction. Scanning from the left makes the
    // first hit the key's left edge.
    for (int x = 0; x < 860; ++x)
        if (BTessaphonKeyboard::keyAt(x, 185) == note - BTessaphonKeyboard::kLowestNote)
            return x;
    return -1;
}

constexpr int kCAndF = 7000; // the strip of the C and F keys: up, down, down beside

uint32_t keyPixel(PanelFixture& editor, int note)
{
    // Only C and F notes may be passed, since the probe point belongs to their strip; the tests
    // use 60 and 72, both C.
    return editor.pixel(editor.probePoint(kCAndF, onKeyboard(whiteKeyLeft(note), 0)));
}

TEST(KeyboardPanel, ThePitchWheelSpringsBackAndTheModulationWheelStays)
{
    PanelFixture editor;
    Tessaphon& synth = editor.instrument();
    for (const int id : {Param::PITCH_BEND, Param::MODULATION_WHEEL_CONTROL})
    {
        SCOPED_TRACE(testing::Message() << "parameter " << id);
        synth.setParameter(id, 0.5f);
        const CPoint wheel = PanelFixture::centre(kKeys, rowOf(layout::WidgetKind::Knob, id));
        // 128 pixels cover the range: 51 up from the middle is 0.9.
        editor.press(1, wheel, {CPoint(wheel.x, wheel.y - 51)});
        EXPECT_NEAR(synth.getParameter(id), 0.9f, 0.01f);
        float last = synth.getParameter(id);
        for (int ms = 50; ms <= 200; ms += 50)
        {
            // Each pass moves the clock before idling, so the value read belongs to 50, 100, 150
            // and then 200 ms after the release. The pitch wheel must fall strictly at the first
            // three; the modulation wheel passes here unconditionally and is checked after the
            // loop.
            editor.advance(50);
            editor.idle();
            const float now = synth.getParameter(id);
            EXPECT_TRUE(id != Param::PITCH_BEND || ms == 200 || now < last)
                << ms << " ms after the release: " << now;
            last = now;
        }
        // One more millisecond puts the clock at 201 ms, past the end of the return, before the
        // final value is compared.
        editor.advance(1);
        editor.idle();
        if (id == Param::PITCH_BEND)
        {
            EXPECT_FLOAT_EQ(synth.getParameter(id), 0.5f) << "back by 200 ms";
        }
        else
        {
            EXPECT_NEAR(synth.getParameter(id), 0.9f, 0.01f) << "where it was released";
        }
    }
}

// Notes the instrument plays light their keys; after an all-notes-off (the instrument tells
// the editor key -1) every key is drawn up.
TEST(KeyboardPanel, PlayedKeysShowDownAndAnAllNotesOffLiftsThemAll)
{
    PanelFixture editor;
    BTessaphonKeyboard* keyboard = editor.root().getKeyboardPanel()->getKeyboard();
    const uint32_t up = editor.probeColour(kCAndF, 0);
    const uint32_t down = editor.probeColour(kCAndF, 1);
    EXPECT_EQ(keyPixel(editor, 60), up);

    // This key is lit directly in the editor, with no note played, while 72 below arrives as MIDI
    // and needs a rendered block before the idle.
    editor.root().keyOn(60);
    editor.idle();
    EXPECT_TRUE(keyboard->isKeyDown(60));
    EXPECT_EQ(keyPixel(editor, 60), down);

    MidiBlock midi;
    midi.noteOn(72, 100, 0);
    editor.instrument().processEvents(midi.events());
    editor.render(256);
    editor.idle();
    EXPECT_TRUE(keyboard->isKeyDown(72)) << "a note from MIDI";
    EXPECT_EQ(keyPixel(editor, 72), down);

    MidiBlock allOff;
    // Controller 123 is MIDI's all-notes-off. It must also lift key 60, which never had a note of
    // its own.
    allOff.controller(123, 0);
    editor.instrument().processEvents(allOff.events());
    editor.render(256);
    editor.idle();
    EXPECT_FALSE(keyboard->isKeyDown(60));
    EXPECT_FALSE(keyboard->isKeyDown(72));
    EXPECT_EQ(keyPixel(editor, 60), up);
    EXPECT_EQ(keyPixel(editor, 72), up);
}

TEST(KeyboardPanel, TheLogoShowsTheVersionBoxOncePerPress)
{
    const WidgetRow& logo = rowOf(layout::WidgetKind::HitZone);
    struct Case
    {
        int x, y; // in the keyboard panel
        bool shows;
    };
    // The zone includes its left and top edges and excludes x + width and y + height, so the last
    // pixel inside is one less on each axis.
    const Case cases[] = {{logo.x, logo.y, true},
                          {logo.x + logo.width - 1, logo.y + logo.height - 1, true},
                          {logo.x - 1, logo.y, false},
                          {logo.x + logo.width, logo.y, false},
                          {logo.x, logo.y + logo.height, false}};
    PanelFixture editor;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "press at " << c.x << ", " << c.y);
        // One editor serves all the cases and its dialog list keeps growing, so each press is
        // judged by the increase: one inside the zone, none outside.
        const std::size_t before = editor.dialogs().size();
        editor.click(PanelFixture::toWindow(kKeys, c.x, c.y));
        ASSERT_EQ(editor.dialogs().size(), before + (c.shows ? 1 : 0));
        if (!c.shows)
            continue;
        const DialogCall& call = editor.dialogs().back();
        EXPECT_EQ(call.kind, 2);
        EXPECT_EQ(call.title, "tessaphon");
        // The pattern follows the formats of __DATE__ and __TIME__, where a one-digit day is
        // padded with a blank: both " 5" and "25" match.
        EXPECT_TRUE(std::regex_match(
            call.text, std::regex(R"(Version 1\.6 \([A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4} / )"
                                  R"([0-9]{2}:[0-9]{2}:[0-9]{2}\))")))
            << call.text;
        EXPECT_EQ(call.button, "OK");
        EXPECT_EQ(call.extra, 0);
    }
}

TEST(KeyboardPanel, AHighlightOutlinesThePitchWheelInYellow)
{
    PanelFixture editor;
    const WidgetRow& wheel = rowOf(layout::WidgetKind::Knob, Param::PITCH_BEND);
    const CPoint corner = PanelFixture::toWindow(kKeys, wheel.x, wheel.y);
    // Adding 100000 to a parameter's number addresses its highlight instead of its value: 1 draws
    // the outline, -1 removes it.
    editor.instrument().setParameter(100000 + Param::PITCH_BEND, 1.0f);
    editor.idle();
    EXPECT_EQ(editor.pixel(corner), 0xFFFF00u);
    EXPECT_EQ(editor.pixel(CPoint(corner.x + wheel.width - 1, corner.y + wheel.height - 1)),
              0xFFFF00u);
    editor.instrument().setParameter(100000 + Param::PITCH_BEND, -1.0f);
    editor.idle();
    EXPECT_NE(editor.pixel(corner), 0xFFFF00u);
}
} // namespace
