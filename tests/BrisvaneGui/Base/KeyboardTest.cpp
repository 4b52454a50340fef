#include "BTessaphonKeyboard.h"
#include "BitmapCache.h"
#include "ImageTools.h"
#include "WidgetRig.h"

#include <gtest/gtest.h>

using Heard = std::vector<std::string>;

namespace
{
// "on 41 64", "off 41": the notes the instrument heard.
Heard notes(const FakeVstInstInterface& vst)
{
    Heard out;
    for (const FakeVstInstInterface::Call& call : vst.calls)
        if (call.kind == FakeVstCall::playNote)
            out.push_back(call.a > 0
                              ? "on " + std::to_string(call.id) + " " + std::to_string(call.a)
                              : "off " + std::to_string(call.id));
    return out;
}
} // namespace

// The upper zone's grid lies beside the drawn black keys: (10, 50) left of F sharp plays
// nothing, (140, 50) on C plays C sharp, and (830, 50) on the top C plays a key not drawn.
TEST(Keyboard, APressPlaysTheKeyUnderItAndTheReleaseStopsIt)
{
    struct Case
    {
        int x, y;
        int note; // -1: none
    };
    const std::vector<Case> cases = {
        {10, 150, 41},  {10, 50, -1},  {25, 50, 42},   {120, 50, -1}, {131, 150, 47},
        {140, 150, 48}, {140, 50, 49}, {830, 150, 84}, {830, 50, 85},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.x) + ", " + std::to_string(test.y));
        WidgetRig rig;
        BTessaphonKeyboard keyboard(&rig.instrument);
        EXPECT_TRUE(keyboard.mouseDown(test.x, test.y, kBLeftButton));
        EXPECT_TRUE(keyboard.mouseDragged(test.x + 40, test.y));
        EXPECT_TRUE(keyboard.mouseUp(test.x + 40, test.y));
        if (test.note < 0)
            EXPECT_TRUE(notes(rig.vst).empty());
        else
            EXPECT_EQ(notes(rig.vst), (Heard{"on " + std::to_string(test.note) + " 64",
                                             "off " + std::to_string(test.note)}));
        rig.vst.calls.clear();
        keyboard.mouseUp(0, 0);
        EXPECT_TRUE(notes(rig.vst).empty()) << "a second release sends nothing";
    }
}

// White keys show frame 1 when down and frame 2 when the white key on their left is down as
// well; a black key lies over the white keys beside it.
TEST(Keyboard, KeysShowTheFramesTheirStatesAndTheirLeftNeighboursImply)
{
    clearBitmapCache();
    {
        IdSkin skin;
        for (long id : {7000L, 7002L, 7003L, 7004L, 7005L, 7006L, 7007L})
            skin.add(id, 33, 190, 3);
        skin.add(7009, 32, 115, 2);
        WidgetRig rig;
        BTessaphonKeyboard keyboard(&rig.instrument);
        rig.add(keyboard, 0, 100);
        const auto at = [&](int x, int y) { return IdSkin::decode(rig.surface.pixel(x, y + 100)); };
        struct Case
        {
            std::vector<int> down;
            int cFrame, dFrame, cSharpFrame;
        };
        const std::vector<Case> cases = {
            {{}, 0, 0, 0}, {{60}, 1, 0, 0}, {{60, 62}, 1, 2, 0}, {{62}, 0, 1, 0}, {{61}, 0, 0, 1},
        };
        for (const Case& test : cases)
        {
            SCOPED_TRACE(test.down.size());
            for (int note = 36; note <= 96; ++note)
                keyboard.setKeyState(note, false);
            for (int note : test.down)
                keyboard.setKeyState(note, true);
            rig.surface.draw();
            // C of octave 2 at 363, D at 396, C sharp at 382.
            EXPECT_EQ(at(370, 150).id, 7000);
            EXPECT_EQ(at(370, 150).frame, test.cFrame);
            EXPECT_EQ(at(405, 150).id, 7003);
            EXPECT_EQ(at(405, 150).frame, test.dFrame);
            EXPECT_EQ(at(390, 50).id, 7009);
            EXPECT_EQ(at(390, 50).frame, test.cSharpFrame);
            if (HasFailure())
                dumpPng(*rig.surface.host.getContext(), "keyboard");
        }
        EXPECT_EQ(at(830, 150).id, 7002) << "the top C";
        EXPECT_EQ(at(5, 150).id, 7005) << "the lowest F";

        keyboard.setKeyState(60, false);
        keyboard.setUpToDate(true);
        keyboard.setKeyState(30, true);
        EXPECT_FALSE(keyboard.isUpToDate()) << "invalidated";
        EXPECT_FALSE(keyboard.isKeyDown(30));
        keyboard.setKeyState(36, true);
        EXPECT_TRUE(keyboard.isKeyDown(36)) << "kept, though no drawn key shows it";
        rig.surface.root->removeChild(&keyboard);
    }
    clearBitmapCache();
}
