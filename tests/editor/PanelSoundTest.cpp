/*
 * Checks by ear, so to speak, that the panel's controls reach the sound engine and that the engine
 * reaches the panel. Blocks are rendered through the fixture and measured for level and frequency,
 * while lamps are judged by one probe pixel. Sound time passes only by rendering and the editor's
 * time only by advancing the held clock, so the tests move each on its own. An idle has to come
 * before a pixel is read.
 */
#include "PanelFixture.h"

#include "BTessaphonKeyboard.h"
#include "CPointer.h"
#include "FrequencyAnalysis.h"
#include "InstrumentHarness.h"
#include "SignalMeasure.h"
#include "StyleRows.h"
#include "Tessaphon.h"
#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <vector>

using layout::WidgetRow;

namespace
{
constexpr double kRate = 44100.0;

const WidgetRow& rowOf(const layout::PanelLayout& panel, layout::WidgetKind kind, int parameter)
{
    // The kind is compared too, because the parameter alone is not enough: the keyboard and the
    // lamp are both looked up with -1.
    for (int i = 0; i < panel.count; ++i)
        if (panel.rows[i].kind == kind && panel.rows[i].parameter == parameter)
            return panel.rows[i];
    ADD_FAILURE() << "no such row";
    return panel.rows[0];
}

// A pointer held down at one point for a number of the drag loop's steps, rendering a block
// of the instrument at each; then released.
class HoldingPointer : public CPointer
{
public:
    HoldingPointer(PanelFixture& editor, CPoint at, int steps)
        : editor(editor), at(at), steps(steps)
    {
    }
    void query(CPoint& where, long& buttons) override
    {
        where = at;
        // The step count rises only in wait, so the answer stays the same however often the
        // position is asked for within one step.
        buttons = taken < steps ? 1 : 0;
    }
    void wait() override
    {
        // The mouse call does not return while the button is held, so the sound must be rendered
        // from inside the drag loop; otherwise there would be nothing to measure for the held key.
        const std::vector<float> block = editor.render(512);
        held.insert(held.end(), block.begin(), block.end());
        ++taken;
    }
    std::vector<float> held;

private:
    PanelFixture& editor;
    CPoint at;
    int steps;
    int taken = 0;
};

TEST(PanelSound, AKeyPressedOnTheScreenSoundsUntilItIsReleased)
{
    PanelFixture editor;
    editor.render(4410); // the amplifier's fade-in after creation
    const WidgetRow& keyboard =
        rowOf(layout::kKeyboardPanelLayout, layout::WidgetKind::Keyboard, -1);
    int x = 0;
    // Walks right along the row of pixels at height 185 to the first one belonging to note 69.
    // Keys are numbered from the lowest note, hence the subtraction. The 5 added below moves the
    // press off the key's left edge.
    while (BTessaphonKeyboard::keyAt(x, 185) != 69 - BTessaphonKeyboard::kLowestNote)
        ++x;
    const CPoint key =
        PanelFixture::toWindow(layout::kKeyboardPanelLayout, keyboard.x + x + 5, keyboard.y + 185);

    HoldingPointer pointer(editor, key, 40); // about half a second
    editor.hostFrame().setPointer(&pointer);
    CPoint where = key;
    // Returns only after the pointer has reported the release, so the next render starts with the
    // key already up.
    editor.frame().mouse(editor.hostFrame().getContext(), where, 1);
    editor.hostFrame().setPointer(nullptr);
    const std::vector<float> released = editor.render(44100);

    // Skips the first 4410 samples, a tenth of a second, so that the start of the note does not
    // count.
    const double heldRms = measure::rms(measure::slice(pointer.held, 4410, 8820));
    EXPECT_GT(heldRms, 0.01) << "the key sounds while held";
    // The slice ends at 4096 + 16384 = 20480 samples, exactly what 40 steps of 512 give. Fewer
    // steps would leave it short.
    EXPECT_NEAR(spectrum::peakFrequency(measure::slice(pointer.held, 4096, 16384), 440.0, kRate),
                440.0, 2.0)
        << "note 69";
    // Only the last tenth of the second after the release is measured, which leaves the note time
    // to fade. The limit is a thousandth of the held level, 60 dB down.
    const double tail = measure::rms(measure::slice(released, released.size() - 4410, 4410));
    EXPECT_LT(tail, heldRms * 1e-3) << "and stops once released";
}

TEST(PanelSound, TheReferenceToneSwitchGivesFourHundredAndFortyHertz)
{
    PanelFixture editor;
    editor.render(4410);
    EXPECT_LT(measure::rms(editor.render(4410)), 1e-5) << "silent before";
    const WidgetRow& tone =
        rowOf(layout::kClosedControlPanel, layout::WidgetKind::Switch, Param::A440_TONE);
    editor.click(PanelFixture::centre(layout::kClosedControlPanel, tone));
    editor.render(4410);
    const std::vector<float> out = editor.render(32768);
    EXPECT_GT(measure::rms(out), 0.01);
    const spectrum::Analysis analysis(out, kRate);
    const std::vector<double> strongest = analysis.peaks(20.0, 20000.0, 1.0);
    // Stops the test unless there is exactly one peak, which also makes the index below valid.
    ASSERT_EQ(strongest.size(), 1u);
    EXPECT_NEAR(strongest[0], 440.0, 1.0);
}

// An external input of 0.95 overloads the mixer: the lamp of the page shown lights for at least
// 100 ms.
TEST(PanelSound, AnOverloadedInputLightsTheLampOfThePageShown)
{
    const layout::PanelLayout* panels[] = {&layout::kClosedControlPanel,
                                           &layout::kOpenControlPanel};
    for (int page = 0; page < 2; ++page)
    {
        SCOPED_TRACE(testing::Message() << "page " << page);
        PanelFixture editor(page);
        Tessaphon& synth = editor.instrument();
        synth.setParameter(Param::ON_EXT, 0.9f);    // the mixer's channel takes the input
        synth.setParameter(Param::LEVEL_EXT, 0.6f); // at 0 dB
        const WidgetRow& lamp = rowOf(*panels[page], layout::WidgetKind::Lamp, -1);
        const int bitmap = layout::kSwitchStyles[lamp.style].bitmap;
        const CPoint probe =
            editor.probePoint(bitmap, PanelFixture::toWindow(*panels[page], lamp.x, lamp.y));
        MidiBlock midi;
        midi.noteOn(60, 100, 0);
        synth.processEvents(midi.events());
        // An input of 0.85 stays under the overload, which shows that the lamp is not lit from the
        // start.
        editor.render(4410, 0.85f);
        editor.idle();
        EXPECT_EQ(editor.pixel(probe), editor.probeColour(bitmap, 0)) << "unlit at 0.85";

        editor.render(1024, 0.95f);
        editor.render(256, 0.85f); // the input's queue ahead of the engine runs empty
        editor.idle();
        EXPECT_EQ(editor.pixel(probe), editor.probeColour(bitmap, 1)) << "lit";
        editor.advance(90);
        editor.idle();
        EXPECT_EQ(editor.pixel(probe), editor.probeColour(bitmap, 1)) << "still lit at 90 ms";
        // 90 + 20 makes 110 ms on the held clock, past the 100 ms. The rendering above does not
        // count towards it.
        editor.advance(20);
        editor.idle();
        EXPECT_EQ(editor.pixel(probe), editor.probeColour(bitmap, 0)) << "out after 100 ms";
    }
}
} // namespace
