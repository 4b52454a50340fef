/*
 * Sets targets on a ControllerGlide, steps it by hand and checks the values its callback receives,
 * from a first unsmoothed move to the end of a long glide. stepOnce gathers what one step sends,
 * so an empty result means that nothing is gliding any more. A separate table checks how
 * selectionValue and selectionIndex turn a preset index into a parameter value and back.
 */
#include "ControllerGlide.h"
#include "parameters/PresetSelection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
std::vector<std::pair<int, float>> stepOnce(ControllerGlide& glide)
{
    std::vector<std::pair<int, float>> sent;
    glide.step([&](int controller, float value) { sent.emplace_back(controller, value); });
    return sent;
}
} // namespace

TEST(ControllerGlide, AFirstMoveArrivesUnsmoothedAndFreesItsEntry)
{
    ControllerGlide glide;
    glide.setTarget(20, 0.7f);
    const auto sent = stepOnce(glide);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, 20);
    EXPECT_EQ(sent[0].second, 0.7f);
    EXPECT_FALSE(glide.active(20));
    EXPECT_TRUE(stepOnce(glide).empty());
}

TEST(ControllerGlide, AJumpGlidesFastThenSlowAndEndsExactlyOnItsTarget)
{
    ControllerGlide glide;
    // No step runs between the two targets: the first is taken as the starting value, so the
    // second leaves a full distance of 1 to glide.
    glide.setTarget(20, 0.0f); // 0 then 127 within one block
    glide.setTarget(20, 1.0f);
    std::vector<float> path;
    for (int i = 0; i < 5000; ++i)
    {
        const auto sent = stepOnce(glide);
        if (sent.empty())
            break;
        path.push_back(sent[0].second);
    }
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), 1.0f);
    for (std::size_t i = 1; i < path.size(); ++i)
        ASSERT_GT(path[i], path[i - 1]) << "step " << i;

    // The distance shrinks by (1 - fast) per step down to 0.2, then by (1 - slow) down to 0.01.
    const double fast = 1.0 - std::exp(-1.0 / 44.1);
    const double slow = 1.0 - std::exp(-1.0 / 352.8);
    const double fastSteps = std::ceil(std::log(0.2) / std::log(1.0 - fast));
    const double reached = std::pow(1.0 - fast, fastSteps);
    // Worked through: 71 fast steps leave about 0.1999 of the distance and 1057 slow ones bring it
    // under 0.01, so about 1128 values are expected, give or take 2 for float rounding at the
    // thresholds.
    const double slowSteps = std::ceil(std::log(0.01 / reached) / std::log(1.0 - slow));
    EXPECT_NEAR(static_cast<double>(path.size()), fastSteps + slowSteps, 2.0);
}

TEST(ControllerGlide, EveryControllerNumberCanGlideAtOnce)
{
    ControllerGlide glide;
    for (int c = 0; c < 128; ++c)
    {
        glide.setTarget(c, 0.0f);
        glide.setTarget(c, 1.0f);
    }
    const auto sent = stepOnce(glide);
    EXPECT_EQ(sent.size(), 128u);
}

TEST(PresetSelection, ValuesAndIndexesOfTheSelection)
{
    struct Row
    {
        int index, count;
        float value;
        int selected;
    };
    // The value is index / count with the index capped at count - 1, so 100 of 70 gives 69/70. A
    // negative index is not raised: -1 of 5 gives -0.2, and only selectionIndex brings it back to
    // 0. A count of 0 gives 0.
    const Row rows[] = {
        {100, 70, 69.0f / 70.0f, 69}, // program 100 with 70 presets: the last one
        {3, 70, 3.0f / 70.0f, 3},
        {0, 5, 0.0f, 0},
        {-1, 5, -0.2f, 0}, // bank select value 0: t = -1 selects the first
        {0, 0, 0.0f, 0},
        {7, 0, 0.0f, 0},
        {4, 5, 0.8f, 4},
        {5, 5, 0.8f, 4},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.index << " of " << row.count);
        EXPECT_FLOAT_EQ(selectionValue(row.index, row.count), row.value);
        EXPECT_EQ(selectionIndex(selectionValue(row.index, row.count), row.count), row.selected);
    }
    EXPECT_EQ(selectionIndex(1.5f, 4), 3);
    EXPECT_EQ(selectionIndex(-3.0f, 4), 0);
}
