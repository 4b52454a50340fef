/*
 * Tests the drop-down list with its style: the list follows a parameter, opens a menu when
 * pressed, and passes the chosen index to its listener and then to the instrument. A scripted menu
 * stands in for the user, answering with a set index and recording how it was shown. Listener and
 * instrument write to one log, so the order between them can be checked. The last test covers who
 * owns the item names when styles are moved, assigned and destroyed.
 */
#include "BChoice.h"
#include "ChoiceStyle.h"
#include "RecordingContext.h"
#include "WidgetRig.h"

#include <gtest/gtest.h>

#include <cstring>

using Heard = std::vector<std::string>;

namespace
{
constexpr CColor kDisabledGrey = {127, 127, 127, 255};

// Thirteen items "Item 0" to "Item 12" in a table of the style's own.
ChoiceStyle thirteen()
{
    ChoiceStyle style(13, 3, 12, 0, kBlackCColor, kDisabledGrey, nullptr);
    // snprintf cuts a name to fit kNameSize, end mark included. The longest here, "Item 12", needs
    // 8 bytes.
    for (int i = 0; i < 13; ++i)
        std::snprintf(style.m_names[i], ChoiceStyle::kNameSize, "Item %d", i);
    return style;
}

struct Listener : BChoiceListener
{
    explicit Listener(Heard& log) : log(log) {}
    void choiceChanged(BChoice*, int index) override
    {
        log.push_back("listener " + std::to_string(index));
    }
    // Refers to the test's own list, which has to outlive this listener.
    Heard& log;
};

// Logs the instrument's changes beside the listener's.
struct LoggingInterface : EchoingInterface
{
    LoggingInterface(VstInstInterface* vst, Heard& log) : EchoingInterface(vst), log(log) {}
    void setParameter(int id, float value) override
    {
        // Logged before the value is passed on, so the entry stands ahead of anything the change
        // sets off.
        log.push_back("instrument " + std::to_string(id) + " " + std::to_string(value));
        // Without the base call the value would not reach the instrument's parameters, which the
        // test reads afterwards.
        EchoingInterface::setParameter(id, value);
    }
    Heard& log;
};
} // namespace

TEST(Choice, ABoundListSelectsTheTruncatedValueClampedToTheList)
{
    WidgetRig rig;
    ChoiceStyle style = thirteen();
    BChoice choice(&style, &rig.instrument, 152);
    // The fraction is dropped and the result held within 0 to 12, the indices of thirteen items:
    // 12.7 gives 12, 40 gives 12 and -1 gives 0.
    const std::vector<std::pair<float, int>> cases = {
        {12.0f, 12}, {12.7f, 12}, {40.0f, 12}, {-1.0f, 0}, {5.2f, 5}};
    for (const auto& [value, selected] : cases)
    {
        rig.gui.parameterChanged(152, value);
        EXPECT_EQ(choice.getSelected(), selected) << value;
    }
    // Set before the list is built: no change is announced for this parameter, so the constructor
    // itself has to read and clamp it.
    rig.vst.parameters[153] = 40.0f;
    BChoice starting(&style, &rig.instrument, 153);
    EXPECT_EQ(starting.getSelected(), 12);
}

TEST(Choice, AChoiceTellsTheListenerFirstThenSendsTheRawIndex)
{
    WidgetRig rig;
    Heard log;
    LoggingInterface instrument(&rig.vst, log);
    instrument.setGuiInterface(&rig.gui);
    MenuScript menu;
    // The answer has to be set before the press, because the menu is shown and answered within it.
    menu.answer = 5;
    ChoiceStyle style = thirteen();
    Listener listener(log);
    BChoice choice(&style, &instrument, 152);
    choice.setListener(&listener);
    choice.setBounds(200, 150, 96, 16);
    rig.surface.root->addChild(&choice);
    rig.press(kBLeftButton, 210, 155);
    EXPECT_EQ(menu.shown, 1);
    EXPECT_EQ(menu.entries, 13);
    EXPECT_EQ(menu.perColumn, 24);
    EXPECT_EQ(menu.corner,
              CPoint(200 + rig.surface.frame->getOriginX(), 150 + rig.surface.frame->getOriginY()))
        << "the list's corner in window coordinates";
    EXPECT_TRUE(menu.inHostFrame);
    EXPECT_EQ(choice.getSelected(), 5);
    // The index goes out as it is, not scaled to a fraction. to_string writes a float with six
    // decimals, hence 5.000000.
    EXPECT_EQ(log, (Heard{"listener 5", "instrument 152 5.000000"}));
    EXPECT_FLOAT_EQ(rig.vst.parameters[152], 5.0f);
    EXPECT_FALSE(rig.surface.host.isChild(choice.getMenu())) << "the menu left the host frame";
    EXPECT_EQ(choice.getMenu()->getNbReference(), 1) << "and is still the list's alone";
    rig.surface.root->removeChild(&choice);
}

TEST(Choice, ACancelledMenuChangesNothingAndLeavesTheHostFrame)
{
    WidgetRig rig;
    MenuScript menu;
    ChoiceStyle style = thirteen();
    rig.vst.parameters[152] = 3.0f;
    BChoice choice(&style, &rig.instrument, 152);
    choice.setBounds(200, 150, 96, 16);
    rig.surface.root->addChild(&choice);
    // -1 lies below the first index and 13 is one past the last, 12, so neither may be taken as a
    // choice.
    for (long answer : {-1L, 13L})
    {
        menu.answer = answer;
        rig.press(kBLeftButton, 210, 155);
        EXPECT_EQ(choice.getSelected(), 3) << answer;
        EXPECT_FALSE(rig.surface.host.isChild(choice.getMenu())) << answer;
        EXPECT_EQ(rig.surface.frame->getOptionMenu(), nullptr) << answer;
    }
    // No control at all.
    choice.valueChanged(nullptr, nullptr);
    EXPECT_EQ(choice.getSelected(), 3);
    // Nothing was passed on for either answer, not even the unchanged index 3.
    EXPECT_TRUE(rig.heard().empty());
    // Each press opened its menu, so a refused answer does not block the next opening.
    EXPECT_EQ(menu.shown, 2);
    rig.surface.root->removeChild(&choice);
}

TEST(Choice, ADisabledListDrawsInTheDisabledColourAndOpensNothing)
{
    WidgetRig rig;
    RecordingContext log;
    rig.surface.host.setDrawObserver(&log);
    MenuScript menu;
    menu.answer = 2;
    ChoiceStyle style = thirteen();
    rig.vst.parameters[152] = 7.0f;
    BChoice choice(&style, &rig.instrument, 152);
    choice.setBounds(200, 150, 96, 16);
    rig.surface.root->addChild(&choice);
    choice.setEnabled(false);
    rig.surface.draw();
    const CTextRecord* text = log.findText("Item 7");
    ASSERT_NE(text, nullptr) << log.allText();
    EXPECT_EQ(text->color, kDisabledGrey);
    EXPECT_EQ(text->align, kCenterText);
    // The script would answer 2, so a menu opened by mistake would show in the selection as well
    // as in the count.
    rig.press(kBLeftButton, 210, 155);
    EXPECT_EQ(menu.shown, 0);
    EXPECT_EQ(choice.getSelected(), 7);

    choice.setEnabled(true);
    // Emptied so that findText cannot return the text recorded while the list was disabled.
    log.clear();
    rig.surface.draw();
    ASSERT_NE(log.findText("Item 7"), nullptr) << log.allText();
    EXPECT_EQ(log.findText("Item 7")->color, kBlackCColor);
    rig.surface.root->removeChild(&choice);
}

// Both forms free their names (the leak checker of the sanitizer build sees any left), also
// when moved into a table.
TEST(ChoiceStyle, OwnsAndFreesItsNamesInBothForms)
{
    // The style takes this table over and frees it, so rows and table come from new[] and the test
    // deletes neither.
    char** table = new char*[2];
    table[0] = new char[8];
    table[1] = new char[8];
    std::strcpy(table[0], "Saw");
    std::strcpy(table[1], "Pulse");
    // When the vector grows, the styles already in it move to new storage. Each name table has to
    // follow its style and be freed just once.
    std::vector<ChoiceStyle> styles;
    styles.emplace_back(table, 2, 4, 12, 0, kBlackCColor, kDisabledGrey, nullptr);
    styles.push_back(thirteen());
    styles.emplace_back();
    // The other form: the names come from m_items, and no char table is handed over.
    styles.back().m_items = {"One", "Two", "Three"};
    EXPECT_EQ(styles[0].count(), 2);
    EXPECT_STREQ(styles[0].name(1), "Pulse");
    EXPECT_EQ(styles[1].count(), 13);
    EXPECT_STREQ(styles[1].name(12), "Item 12");
    EXPECT_EQ(styles[2].count(), 3);
    EXPECT_STREQ(styles[2].name(2), "Three");
    // Assigning over a filled style has to free the thirteen names it held before.
    styles[1] = thirteen();
    EXPECT_STREQ(styles[1].name(0), "Item 0");
}
