#include "StyleTables.h"

#include "BitmapCache.h"
#include "CBitmap.h"
#include "ChoiceStyle.h"
#include "EmbeddedArt.h"
#include "KnobStyle.h"
#include "OrvexGuiInterface.h"
#include "SliderStyle.h"
#include "SwitchStyle.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace
{
constexpr int kKnobs = 75;
constexpr int kSwitches = 47;

// The tables live while a registry does, as in an editor.
class StyleTablesTest : public testing::Test
{
protected:
    void SetUp() override { installEmbeddedArt(); }
    void TearDown() override
    {
        registry.reset();
        clearBitmapCache();
    }

    std::unique_ptr<OrvexGuiInterface> registry = std::make_unique<OrvexGuiInterface>();
};

void expectStrip(CBitmap* strip, int frameWidth, int frameHeight, int count)
{
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getWidth(), frameWidth);
    EXPECT_EQ(strip->getHeight(), long(frameHeight) * count);
}

TEST_F(StyleTablesTest, EveryStripIsExactlyItsFramesStacked)
{
    for (int i = 0; i < kKnobs; ++i)
    {
        SCOPED_TRACE(testing::Message() << "knob style " << i);
        const KnobStyle* k = knobStyle(i);
        expectStrip(k->m_strip, k->m_frame_width, k->m_frame_height, k->m_frame_count);
        EXPECT_EQ(k->m_shadow_strip, nullptr);
    }
    for (int i = 0; i < kSwitches; ++i)
    {
        SCOPED_TRACE(testing::Message() << "switch style " << i);
        const SwitchStyle* s = switchStyle(i);
        expectStrip(s->m_strip, s->m_width, s->m_height, s->m_states);
        EXPECT_TRUE(s->m_transparent);
        EXPECT_FALSE(s->m_has_disabled_frame);
        EXPECT_EQ(s->m_shadow_strip, nullptr);
    }
    const SliderStyle* slider = sliderStyle(0);
    expectStrip(slider->m_handle, 19, 10, 1);
    EXPECT_EQ(slider->m_background, nullptr);
    EXPECT_EQ(slider->m_travel, 37);
    EXPECT_EQ(slider->m_steps, 5);
}

template <typename Style, typename Field>
std::set<int> entriesWhere(Style* (*style)(int), int count, Field field)
{
    std::set<int> found;
    for (int i = 0; i < count; ++i)
        if (field(*style(i)))
            found.insert(i);
    return found;
}

TEST_F(StyleTablesTest, FlagsAreSetOnExactlyTheListedEntries)
{
    EXPECT_EQ(entriesWhere(knobStyle, kKnobs, [](const KnobStyle& k) { return k.m_stepped; }),
              (std::set<int>{3, 4, 5, 8, 9, 10}));
    EXPECT_EQ(
        entriesWhere(knobStyle, kKnobs, [](const KnobStyle& k) { return !k.m_circular_allowed; }),
        (std::set<int>{72, 73}));
    EXPECT_EQ(entriesWhere(knobStyle, kKnobs, [](const KnobStyle& k) { return k.m_transparent; }),
              (std::set<int>{74}));
    EXPECT_EQ(entriesWhere(knobStyle, kKnobs,
                           [](const KnobStyle& k) { return k.m_double_click_time == 500; }),
              (std::set<int>{0, 6, 7, 11, 12, 13, 14, 15, 25, 28, 33, 34, 38, 39, 40, 41, 42, 52}));
    EXPECT_EQ(entriesWhere(knobStyle, kKnobs,
                           [](const KnobStyle& k) { return k.m_double_click_value == 0.6f; }),
              (std::set<int>{11, 12, 13, 14, 15, 25, 38, 39, 40, 41, 42, 52}));
    EXPECT_FLOAT_EQ(knobStyle(0)->m_double_click_value, 0.5f);
    EXPECT_EQ(
        entriesWhere(switchStyle, kSwitches, [](const SwitchStyle& s) { return s.m_reversed; }),
        (std::set<int>{16, 33}));
    EXPECT_EQ(entriesWhere(switchStyle, kSwitches,
                           [](const SwitchStyle& s) { return s.m_click_mode != 0; }),
              (std::set<int>{39}));
    EXPECT_EQ(switchStyle(39)->m_click_mode, 1);
}

TEST_F(StyleTablesTest, ChoiceListsHoldTheirItemsInGreen)
{
    struct Case
    {
        int entry;
        int count;
        int fontSize;
        const char* first;
        const char* last;
    };
    const Case cases[] = {{0, 13, 8, "VCO 3", "Off"},
                          {1, 33, 8, "VCO1 FM", "Off"},
                          {2, 3, 10, "UniLow", "UniLast"},
                          {3, 9, 10, "1", "16"},
                          {4, 17, 10, "Omni", "16"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "choice style " << c.entry);
        const ChoiceStyle* s = choiceStyle(c.entry);
        ASSERT_EQ(s->count(), c.count);
        EXPECT_EQ(s->m_font_id, 3);
        EXPECT_EQ(s->m_font_size, c.fontSize);
        EXPECT_STREQ(s->name(0), c.first);
        EXPECT_STREQ(s->name(c.count - 1), c.last);
        EXPECT_EQ(s->m_text_color, (CColor{0, 230, 0, 255}));
        EXPECT_EQ(s->m_disabled_text_color, (CColor{0, 128, 0, 255}));
    }
}

TEST_F(StyleTablesTest, TheLastRegistryOfTheProcessFreesEveryTable)
{
    auto second = std::make_unique<OrvexGuiInterface>();
    knobStyle(0);
    switchStyle(0);
    sliderStyle(0);
    choiceStyle(0);
    registry.reset();
    EXPECT_TRUE(stylesBuilt());
    EXPECT_EQ(knobStyle(0)->m_frame_width, 44);
    second.reset();
    EXPECT_FALSE(stylesBuilt());

    registry = std::make_unique<OrvexGuiInterface>();
    EXPECT_EQ(knobStyle(0)->m_frame_count, 64);
    EXPECT_TRUE(stylesBuilt());
}
} // namespace
