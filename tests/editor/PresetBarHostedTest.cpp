// The preset bar in the editor a host opens: built by the editor's open, idled by the
// editor's idle through the dispatcher, and gone with its close.

#include "BarFixture.h"
#include "BarLayout.h"
#include "CFrame.h"
#include "CKickButton.h"
#include "CMovieBitmap.h"
#include "CTextEdit.h"
#include "HostedEditor.h"
#include "InstalledProduct.h"
#include "PresetStoreFixture.h"
#include "ScriptedMenu.h"
#include "TempFolder.h"
#include "TessaphonBar.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
void clickControl(CFrame& frame, int tag)
{
    for (const layout::BarControlRow& row : layout::kBarControls)
        if (row.tag == tag)
        {
            CPoint where((row.left + row.right) / 2, (row.top + row.bottom) / 2);
            frame.mouse(frame.getContext(), where, 1);
        }
}

std::string fieldText(TessaphonBar& bar, int tag)
{
    return static_cast<CTextEdit*>(bar.findControl(tag))->getText();
}
} // namespace

TEST(PresetBarHosted, TheEditorsBarSelectsLightsAndFoldsThroughTheEditorsIdle)
{
    InstalledProduct product;
    PresetStoreFixture store(product.installDir());
    store.write(barStore());
    writeTextFile(store.storeFolder() + "/controlMidi", "");
    HostedEditor hosted;
    ASSERT_TRUE(hosted.created());
    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE(opening);
        ASSERT_TRUE(hosted.open());
        auto* bar = dynamic_cast<TessaphonBar*>(hosted.editor().getBar());
        ASSERT_NE(bar, nullptr);
        CFrame& frame = *hosted.editor().getFrame();

        ScriptedMenu menus;
        menus.choose({3, 0, 2}); // U2, Pads, Wide
        clickControl(frame, 120);
        hosted.idle();
        EXPECT_EQ(fieldText(*bar, 5001), "U2");
        EXPECT_EQ(fieldText(*bar, 5003), "Wide");
        EXPECT_EQ(hosted.instrument().getPresetIndex(), 2);

        // A parameter changed by the host marks the sound at the editor's next idle.
        hosted.host.setParameter(26, 0.3f);
        hosted.idle();
        EXPECT_EQ(fieldText(*bar, 5003), "* Wide");

        // MIDI played by the host lights the lamp.
        MidiBlock midi;
        midi.noteOn(60, 100, 0);
        hosted.host.dispatch(effProcessEvents, 0, 0, midi.events());
        hosted.host.render(256, 256);
        hosted.idle();
        EXPECT_EQ(bar->findControl(5012)->getValue(), 1.0f);

        // The page button switches the root panel's page, kept by the instrument.
        const int page = hosted.instrument().getEditorPage();
        clickControl(frame, 5008);
        EXPECT_EQ(hosted.instrument().getEditorPage(), 1 - page);
        EXPECT_EQ(
            static_cast<CKickButton*>(bar->findControl(5008))->getBackground()->getResourceId(),
            page == 0 ? 151 : 150);
        hosted.close();
    }
}
