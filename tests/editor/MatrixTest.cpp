/*
 * Drives the modulation matrix on the open page with scripted presses and menu answers, then
 * checks the instrument's parameters and what is drawn. Each test finds its widget through the
 * layout rows by parameter number, turns the row into a window point and clicks or drags there.
 * Menu answers have to be set before the click that opens the menu. Results are read back from the
 * instrument, from recorded text drawing or from single pixels.
 */
#include "PanelFixture.h"

#include "BChoice.h"
#include "BKnob.h"
#include "RecordingContext.h"
#include "StyleRows.h"
#include "Tessaphon.h"
#include "TessaphonOpenControlPanel.h"
#include "Tessaphonpanel.h"
#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <string>

using layout::WidgetRow;

namespace
{
const layout::PanelLayout& kOpen = layout::kOpenControlPanel;

// The open panel's row of a parameter.
const WidgetRow& rowOf(int parameter)
{
    for (int i = 0; i < kOpen.count; ++i)
        if (kOpen.rows[i].parameter == parameter)
            return kOpen.rows[i];
    // The failure is recorded without stopping the test, and the first row is returned only so
    // that the reference is valid. Whatever the test reports after this comes from the wrong
    // widget.
    ADD_FAILURE() << "no row for " << parameter;
    return kOpen.rows[0];
}

constexpr int kSlot1Amount = 36, kSlot1Destination = 152, kSlot1Source = 153;
constexpr int kSlot3Destination = 156, kSlot3Source = 157, kSlot3Amount = 38;

// 119 at 0.5 or below switches the matrix off: its knobs and lists ignore the pointer and the
// lists are drawn in the dim green; above 0.5 they work again.
TEST(Matrix, ParameterTrappeModulEnablesTheSlotsAboveOneHalf)
{
    struct Case
    {
        float trappe;
        bool enabled;
    };
    // The two values stand on either side of the limit: exactly 0.5 still counts as off, 0.51 as
    // on.
    for (const Case c : {Case{0.5f, false}, Case{0.51f, true}})
    {
        SCOPED_TRACE(testing::Message() << "119 at " << c.trappe);
        PanelFixture editor(1);
        Tessaphon& synth = editor.instrument();
        synth.setParameter(Param::TRAPPE_MODUL, c.trappe);
        synth.setParameter(kSlot1Amount, 0.25f);
        synth.setParameter(kSlot1Source, 0.0f);
        synth.setParameter(kSlot1Destination, 0.0f);

        const CPoint knob = PanelFixture::centre(kOpen, rowOf(kSlot1Amount));
        // A drag of 128 pixels covers a knob's whole range, so 64 pixels upwards add 0.5 and take
        // the amount from 0.25 to 0.75.
        editor.press(1, knob, {CPoint(knob.x, knob.y - 64)});
        for (const int list : {kSlot1Source, kSlot1Destination})
        {
            // The answer is used up by the menu that shows it, so it is set again for each list.
            // While the matrix is off no menu opens, which the count of 0 below confirms.
            editor.answerMenu(3);
            editor.click(PanelFixture::centre(kOpen, rowOf(list)));
        }
        if (c.enabled)
        {
            EXPECT_NEAR(synth.getParameter(kSlot1Amount), 0.75f, 1e-4f);
            EXPECT_EQ(synth.getParameter(kSlot1Source), 3.0f);
            EXPECT_EQ(synth.getParameter(kSlot1Destination), 3.0f);
            EXPECT_EQ(editor.menusShown(), 2);
        }
        else
        {
            EXPECT_EQ(synth.getParameter(kSlot1Amount), 0.25f);
            EXPECT_EQ(synth.getParameter(kSlot1Source), 0.0f);
            EXPECT_EQ(synth.getParameter(kSlot1Destination), 0.0f);
            EXPECT_EQ(editor.menusShown(), 0);
        }

        RecordingContext log;
        editor.hostFrame().setDrawObserver(&log);
        editor.drawAll();
        // The log is destroyed before the editor at the end of the loop body, so it is detached as
        // soon as the drawing is done.
        editor.hostFrame().setDrawObserver(nullptr);
        BChoice* source = editor.root().getOpenPanel()->sourceList(1);
        const CTextRecord* text = log.findText(source->getSelectedName());
        // The check has to stop the test, because the record is dereferenced just below.
        ASSERT_NE(text, nullptr) << log.allText();
        const CColor expected = c.enabled ? CColor{0, 230, 0, 255} : CColor{0, 128, 0, 255};
        EXPECT_EQ(text->color, expected);
    }
}

TEST(Matrix, TheOpenPanelHearsTrappeModulWhileTheClosedPageShows)
{
    // The editor starts on the closed page, and the open panel is reached through the root
    // although it is not the page shown.
    PanelFixture editor(0);
    TessaphonOpenControlPanel* open = editor.root().getOpenPanel();
    editor.instrument().setParameter(Param::TRAPPE_MODUL, 0.0f);
    EXPECT_FALSE(open->sourceList(3)->isEnabled());
    EXPECT_FALSE(open->amountKnob(6)->isEnabled());
    editor.instrument().setParameter(Param::TRAPPE_MODUL, 1.0f);
    EXPECT_TRUE(open->sourceList(3)->isEnabled());
    EXPECT_TRUE(open->destinationList(6)->isEnabled());
    EXPECT_TRUE(open->amountKnob(6)->isEnabled());
}

// A list sends the index of the item chosen, and the slot's amount knob names both choices.
TEST(Matrix, ChoicesReachTheSlotAndItsAmountKnobNamesThem)
{
    PanelFixture editor(1);
    Tessaphon& synth = editor.instrument();
    synth.setParameter(Param::TRAPPE_MODUL, 1.0f);
    // Answering by text leaves the index to the menu: the entry "Off" stands at index 32, and that
    // index is the value the parameter takes.
    editor.answerMenu(std::string("Off"));
    editor.click(PanelFixture::centre(kOpen, rowOf(kSlot3Destination)));
    EXPECT_EQ(synth.getParameter(kSlot3Destination), 32.0f);
    editor.answerMenu(std::string("Lfo"));
    editor.click(PanelFixture::centre(kOpen, rowOf(kSlot3Source)));
    EXPECT_EQ(synth.getParameter(kSlot3Source), 8.0f);

    // The pointer rests on the amount knob for more than a second: its pop-up shows.
    const CPoint knob = PanelFixture::centre(kOpen, rowOf(kSlot3Amount));
    editor.idleAt(knob);
    // The clock moves only when told to. The first idle lets the knob see the pointer, this step
    // passes the one second, and the second idle draws the pop-up into the log.
    editor.advance(1001);
    RecordingContext log;
    editor.hostFrame().setDrawObserver(&log);
    editor.idleAt(knob);
    editor.hostFrame().setDrawObserver(nullptr);
    EXPECT_NE(log.findText("Lfo -> Off"), nullptr) << log.allText();
}

// The chorus type switch takes the state at the height of the click.
TEST(Matrix, TheChorusTypeSwitchTakesTheStateAtTheClick)
{
    PanelFixture editor(1);
    const WidgetRow& row = rowOf(114);
    const layout::SwitchStyleRow& style = layout::kSwitchStyles[row.style];
    const CPoint corner = PanelFixture::toWindow(kOpen, row.x, row.y);
    // One probe point serves all the frames; only the colour expected there changes with the
    // frame.
    const CPoint probe = editor.probePoint(style.bitmap, corner);
    struct Case
    {
        int y;
        int frame;
    };
    // The last case goes back to 11, so the first state is also reached from the third and not
    // only from the starting state.
    for (const Case c : {Case{11, 0}, Case{30, 1}, Case{45, 2}, Case{11, 0}})
    {
        SCOPED_TRACE(testing::Message() << "click at y " << c.y);
        editor.click(CPoint(corner.x + row.width / 2, corner.y + c.y));
        // The idle redraws what the click has put out of date, so it must come before the pixel is
        // read.
        editor.idle();
        EXPECT_EQ(editor.pixel(probe), editor.probeColour(style.bitmap, c.frame));
    }
}
} // namespace
