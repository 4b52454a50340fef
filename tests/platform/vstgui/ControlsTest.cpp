// The standard controls on a headless frame: what each hears from a scripted pointer, keys or
// a scripted menu, what it tells its listener, and which filmstrip frame it shows (read from
// id-coded pixels).

#include "CFrame.h"
#include "CKickButton.h"
#include "CMovieBitmap.h"
#include "COnOffButton.h"
#include "COptionMenu.h"
#include "CTextEdit.h"
#include "ImageTools.h"
#include "RecordingContext.h"
#include "ScriptedMenu.h"
#include "ScriptedPointer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr long kStrip = 300; // a two-frame strip, 20 x 10 per frame
constexpr long kThreeFrames = 301;

// Keeps the sender and its value as read during the call, so a later change of the control does
// not alter the record. Both lists grow together: the same index in each means the same call,
// unless a test clears only one.
struct Heard : CControlListener
{
    void valueChanged(CDrawContext*, CControl* control) override
    {
        controls.push_back(control);
        values.push_back(control->getValue());
    }
    std::vector<CControl*> controls;
    std::vector<float> values;
};

class ControlsTest : public testing::Test
{
protected:
    ControlsTest()
    {
        skin.add(kStrip, 20, 10, 2);
        skin.add(kThreeFrames, 20, 10, 3);
        frame.setPointer(&pointer);
    }
    // Members are destroyed in reverse order, so pointer goes before frame. Clearing it here keeps
    // the frame from holding the address of a dead object while it is torn down.
    ~ControlsTest() override { frame.setPointer(nullptr); }

    // The strip frame shown at a point of the frame's image.
    long frameAt(long x, long y) const
    {
        // A pixel that carries no skin id, such as plain background, gives -1, so it cannot be
        // mistaken for frame 0.
        const IdSkin::Decoded shown = IdSkin::decode(frame.getContext()->getPixel(x, y));
        return shown.id < 0 ? -1 : shown.frame;
    }
    void press(long x, long y, long buttons = 1)
    {
        CPoint where(x, y);
        frame.mouse(frame.getContext(), where, buttons);
    }

    // Stands before the frame so that it is also destroyed after it; its strips are added in the
    // constructor, before a test creates a bitmap from them.
    IdSkin skin;
    CFrame frame{CRect(0, 0, 200, 100), nullptr, nullptr};
    ScriptedPointer pointer;
    Heard heard;
};

TEST_F(ControlsTest, KickButtonTellsOnePressAndOneReleaseAndShowsItsPressedFrameWhileHeld)
{
    // The button keeps its own reference to the bitmap, so the forget() below gives up the one
    // from new. Without it the bitmap would outlive the button. The frame takes over the button
    // itself in addView.
    auto* button = new CKickButton(CRect(10, 10, 30, 20), &heard, 7, 10, new CBitmap(kStrip));
    button->getBackground()->forget();
    frame.addView(button);
    frame.draw();
    EXPECT_EQ(frameAt(15, 15), 0);

    // Held on the button, dragged off it, then back and released.
    pointer.add({1, 15, 15});
    // The whole hold is queued before the press, because frame.mouse() follows the script until
    // the release and only then returns. Both the 1 and the 0 have been heard by the time press()
    // comes back.
    pointer.add({1, 15, 15});
    pointer.add({1, 80, 50});
    pointer.add({1, 15, 15});
    pointer.add({0, 15, 15});
    press(15, 15);
    // Exactly two values: dragging off the button and back on tells the listener nothing.
    EXPECT_EQ(heard.values, (std::vector<float>{1.0f, 0.0f}));
    // The release changes the value; idle() then redraws the button, so the pixel can be read.
    frame.idle();
    EXPECT_EQ(frameAt(15, 15), 0);

    // A press with the right button alone is not a press of the button.
    heard.values.clear();
    press(15, 15, 4);
    EXPECT_TRUE(heard.values.empty());
}

TEST_F(ControlsTest, KickButtonShowsThePressedFrameOnlyWhileThePointerIsOnIt)
{
    struct Watcher : CControlListener
    {
        void valueChanged(CDrawContext*, CControl*) override {}
    } quiet;
    auto* button = new CKickButton(CRect(10, 10, 30, 20), &quiet, 7, 10, new CBitmap(kStrip));
    button->getBackground()->forget();
    frame.addView(button);
    frame.draw();
    // The frames shown at each step of the hold, read in the frame's idle (doIdleStuff).
    struct Stepper : CPointer
    {
        // Passes queries and waits on to the scripted pointer, and reads the button's pixel on the
        // way. The pixel is always at (15, 15), wherever the pointer is.
        ScriptedPointer& script;
        CFrame& frame;
        std::vector<long> seen;
        Stepper(ScriptedPointer& s, CFrame& f) : script(s), frame(f) {}
        void query(CPoint& where, long& buttons) override { script.query(where, buttons); }
        void wait() override
        {
            // Read before the script waits, so it shows what was drawn for the step just queried.
            // Three held steps give 1 on the button, 0 off it and 1 back on it; the release ends
            // the hold without another entry.
            seen.push_back(IdSkin::decode(frame.getContext()->getPixel(15, 15)).frame);
            script.wait();
        }
    } stepper(pointer, frame);
    frame.setPointer(&stepper);
    pointer.add({1, 15, 15});
    pointer.add({1, 80, 50});
    pointer.add({1, 16, 16});
    pointer.add({0, 16, 16});
    press(15, 15);
    EXPECT_EQ(stepper.seen, (std::vector<long>{1, 0, 1}));
    // The stepper dies with this test body, before the fixture's destructor runs, so the frame
    // must let go of it here.
    frame.setPointer(&pointer);
}

TEST_F(ControlsTest, OnOffButtonTurnsOverAtEachPress)
{
    auto* button = new COnOffButton(CRect(40, 10, 60, 20), &heard, 113, new CBitmap(kStrip));
    button->getBackground()->forget();
    frame.addView(button);
    button->setValue(0.7f); // above one half counts as on
    // Starting from 0.7, which counts as on, the first press gives 0, the next 1 and the third 0
    // again.
    for (float expected : {0.0f, 1.0f, 0.0f})
    {
        press(45, 15);
        EXPECT_EQ(button->getValue(), expected);
        frame.idle();
        EXPECT_EQ(frameAt(45, 15), expected > 0.5f ? 1 : 0);
    }
    // Three presses, three values: the setValue(0.7f) above did not reach the listener.
    EXPECT_EQ(heard.values, (std::vector<float>{0.0f, 1.0f, 0.0f}));
}

TEST_F(ControlsTest, MovieBitmapShowsTheFrameOfItsValueAndClampsTheRest)
{
    auto* lamp =
        new CMovieBitmap(CRect(70, 10, 90, 20), nullptr, 5012, 3, 10, new CBitmap(kThreeFrames));
    lamp->getBackground()->forget();
    frame.addView(lamp);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values beyond the range show the nearest end: 7 gives the last frame, 2, and -3 gives frame
    // 0. NaN has to be caught before it becomes a frame number, since converting it to an integer
    // is undefined; it shows frame 0.
    const struct
    {
        float value;
        long frame;
    } cases[] = {{0.0f, 0}, {0.2f, 0}, {0.5f, 1},  {0.8f, 2},
                 {1.0f, 2}, {7.0f, 2}, {-3.0f, 0}, {nan, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        lamp->setValue(c.value);
        frame.draw();
        // Checks the computed frame and the drawn one separately, as either could be wrong alone.
        EXPECT_EQ(lamp->getFrame(), c.frame);
        EXPECT_EQ(frameAt(75, 15), c.frame);
    }
}

TEST_F(ControlsTest, TextEditTakesTypedKeysAndTellsWhenLeft)
{
    RecordingContext log;
    frame.setDrawObserver(&log);
    auto* field = new CTextEdit(CRect(10, 40, 100, 57), &heard, 5003, "Preset");
    const CColor green = {0, 255, 0, 255};
    field->setFont(kNormalFontSmall, 11);
    field->setFontColor(green);
    frame.addView(field);
    frame.draw();
    const CTextRecord* drawn = log.findText("Preset");
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->fontId, kNormalFontSmall);
    EXPECT_EQ(drawn->fontSize, 11);
    EXPECT_EQ(drawn->color, green);
    EXPECT_EQ(drawn->align, kCenterText);

    // Sends one key through the frame, as a host would: a character, or 0 with a virtual key code.
    // The result tells whether the frame used the key.
    auto type = [&](VstInt32 character, unsigned char virt = 0)
    {
        VstKeyCode key{character, virt, 0};
        return frame.onKeyDown(key);
    };
    VstKeyCode stray{'x', 0, 0};
    EXPECT_FALSE(frame.onKeyDown(stray)); // not editing: keys pass by

    // Typed and ended with Return.
    press(20, 45);
    EXPECT_TRUE(field->isEditing());
    for (char c : std::string("Ab"))
        EXPECT_TRUE(type(c));
    // The press kept the old text, so typing made it "PresetAb". Three backspaces leave "Prese",
    // and "Lead_2" is added to that.
    type(0, VKEY_BACK);
    type(0, VKEY_BACK);
    type(0, VKEY_BACK);
    for (char c : std::string("Lead_2"))
        type(c);
    type(0, VKEY_RETURN);
    EXPECT_FALSE(field->isEditing());
    EXPECT_STREQ(field->getText(), "PreseLead_2");
    // The listener hears once for the whole edit, at its end, not once per key.
    ASSERT_EQ(heard.controls.size(), 1u);
    EXPECT_EQ(heard.controls[0], field);

    // Escape puts the text back and tells nothing.
    press(20, 45);
    type('z');
    type(0, VKEY_ESCAPE);
    EXPECT_STREQ(field->getText(), "PreseLead_2");
    EXPECT_EQ(heard.controls.size(), 1u);

    // A press elsewhere in the frame leaves the field, which tells.
    press(20, 45);
    type('!');
    press(150, 90);
    EXPECT_FALSE(field->isEditing());
    EXPECT_STREQ(field->getText(), "PreseLead_2!");
    EXPECT_EQ(heard.controls.size(), 2u);

    // The scripted edit of tests, and texts cut to their buffers.
    field->simulateEdit("my lead");
    EXPECT_STREQ(field->getText(), "my lead");
    EXPECT_EQ(heard.controls.size(), 3u);
    field->setText(std::string(300, 'a').c_str());
    EXPECT_EQ(std::string(field->getText()), std::string(CTextEdit::kMaxTextLength, 'a'));
    char small[8];
    // Eight bytes hold seven characters and the terminator.
    field->getText(small, sizeof small);
    EXPECT_STREQ(small, "aaaaaaa");
    field->setText(nullptr);
    EXPECT_STREQ(field->getText(), "");
    // The log is destroyed before the fixture's frame, so the frame must stop observing through it
    // first.
    frame.setDrawObserver(nullptr);
}

// A menu that counts its destruction.
class CountedMenu : public COptionMenu
{
public:
    CountedMenu(CControlListener* listener, long tag, int& destroyed)
        : COptionMenu(CRect(0, 0, 36, 21), listener, tag), destroyed(destroyed)
    {
    }
    ~CountedMenu() override { ++destroyed; }
    // Refers to the counter of the test, which all its menus share and which must outlive them.
    int& destroyed;
};

TEST(OptionMenu, SubMenusAreOwnedAndAChoiceInOneReachesItsOwnListener)
{
    // One listener per menu, so a test can see which menu did the telling.
    Heard top, banks, presets;
    int destroyed = 0;
    auto* menu = new CountedMenu(&top, 120, destroyed);
    auto* bank = new CountedMenu(&banks, 121, destroyed);
    auto* sub = new CountedMenu(&presets, 122, destroyed);
    sub->addEntry("Fat");
    sub->addEntry("Thin");
    bank->addEntry(sub, "Bass");
    menu->addEntry("Plain");
    menu->addEntry("-");
    menu->addEntry(bank, "Analog");
    EXPECT_TRUE(menu->isSeparator(1));
    EXPECT_FALSE(menu->isSeparator(0));
    EXPECT_EQ(menu->getSubMenu(2), bank);
    EXPECT_EQ(describeEntries(*menu), "Plain|-|Analog>");

    ScriptedMenu script;
    struct Case
    {
        COptionMenuPath path;
        Heard* listener;
        CControl* control;
        float value;
    };
    // A path gives the entry's index at each level: {2, 0, 1} is Analog, then Bass, then Thin. The
    // value told is the index in the last menu, here 1. A path that ends on nothing choosable
    // makes the top menu tell -1.
    const Case cases[] = {
        {{2, 0, 1}, &presets, sub, 1.0f}, // through both sub-menus
        {{0}, &top, menu, 0.0f},          // an entry of the menu itself
        {{1}, &top, menu, -1.0f},         // a separator cannot be chosen
        {{2}, &top, menu, -1.0f},         // nor an entry that opens a sub-menu
        {{2, 0, 2}, &top, menu, -1.0f},   // nor an entry past the end
        {{2, 5}, &top, menu, -1.0f},      {{}, &top, menu, -1.0f}, // cancelled
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.path));
        for (Heard* h : {&top, &banks, &presets})
            h->controls.clear(), h->values.clear();
        c.path.empty() ? script.cancel() : script.choose(c.path);
        CPoint where(0, 0);
        menu->mouse(nullptr, where, -1);
        ASSERT_EQ(c.listener->controls.size(), 1u);
        EXPECT_EQ(c.listener->controls[0], c.control);
        EXPECT_EQ(c.listener->values[0], c.value);
        // One call in all: the menus passed on the way to the choice stay silent.
        EXPECT_EQ(top.controls.size() + banks.controls.size() + presets.controls.size(), 1u);
    }
    ASSERT_FALSE(script.shown.empty());
    EXPECT_TRUE(script.shown[0].open); // drawn with its second bitmap while shown
    EXPECT_FALSE(menu->isOpen());

    // The test releases only the top menu. That releases bank, which in turn releases sub, so all
    // three are counted.
    menu->forget();
    EXPECT_EQ(destroyed, 3);
}

TEST(OptionMenu, ChecksAndTheCurrentEntryAreMarkedByStyle)
{
    struct Case
    {
        long style;
        const char* entries; // value 2, entry 0 checked
    };
    // A star marks a checked or current entry. With style 0 the check on entry 0 and the value 2
    // are both still set, but neither is shown.
    const Case cases[] = {{0, "a|b|c|-"},
                          {kCheckStyle, "a*|b|c|-"},
                          {kMarkCurrentStyle, "a|b|c*|-"},
                          {kNoTextStyle | kMarkCurrentStyle | kCheckStyle, "a*|b|c*|-"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.style);
        COptionMenu menu(CRect(0, 0, 36, 21), nullptr, 0, nullptr, nullptr, c.style);
        for (const char* text : {"a", "b", "c", "-"})
            menu.addEntry(text);
        menu.checkEntry(1, true);
        // Checking entry 0 alone takes away the check that the line above gave entry 1.
        EXPECT_TRUE(menu.checkEntryAlone(0));
        EXPECT_FALSE(menu.isCheckedEntry(1));
        EXPECT_FALSE(menu.checkEntry(3, true)); // a separator takes no check
        menu.setValue(2.0f);
        EXPECT_EQ(describeEntries(menu), c.entries);
    }
}

TEST(OptionMenu, OnlyAValueNamingAnEntryDrawsText)
{
    IdSkin skin;
    skin.add(134, 32, 17, 1);
    CFrame frame(CRect(0, 0, 100, 40), nullptr, nullptr);
    RecordingContext log;
    frame.setDrawObserver(&log);
    auto* plain =
        new COptionMenu(CRect(0, 0, 32, 17), nullptr, 148, new CBitmap(134), new CBitmap(134), 0);
    // Same entries and values as plain, but with kNoTextStyle, so a text in the log can come only
    // from plain.
    auto* silent = new COptionMenu(CRect(40, 0, 72, 17), nullptr, 120, new CBitmap(134),
                                   new CBitmap(134), kNoTextStyle);
    plain->getBackground()->forget();
    plain->getBackgroundWhenClicked()->forget();
    silent->getBackground()->forget();
    silent->getBackgroundWhenClicked()->forget();
    plain->setFont(kNormalFontSmall, 11);
    for (COptionMenu* menu : {plain, silent})
    {
        for (const char* text : {"Low", "-", "Last"})
            menu->addEntry(text);
        frame.addView(menu);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Fractions are cut off, not rounded: 2.9 still names entry 2, "Last". Entry 1 is a separator
    // and 3 is past the end, so both draw nothing. NaN and 1e30 have no defined conversion to an
    // index and must be turned away before one is made.
    const struct
    {
        float value;
        const char* text; // drawn by the plain menu; "" none
    } cases[] = {{0.0f, "Low"}, {2.0f, "Last"}, {2.9f, "Last"}, {1.0f, ""}, {3.0f, ""},
                 {12.0f, ""},   {-1.0f, ""},    {nan, ""},      {1e30f, ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        log.clear();
        plain->setValue(c.value);
        silent->setValue(c.value);
        frame.draw();
        ASSERT_LE(log.texts.size(), 1u) << log.allText();
        EXPECT_EQ(log.texts.empty() ? "" : log.texts[0].text, c.text);
        if (!log.texts.empty())
        {
            EXPECT_EQ(log.texts[0].fontSize, 11);
        }
        // Point (41, 1) lies in the silent menu: without text it must still draw its bitmap.
        EXPECT_EQ(IdSkin::decode(frame.getContext()->getPixel(41, 1)).id, 134);
    }
    frame.setDrawObserver(nullptr);
}
} // namespace
