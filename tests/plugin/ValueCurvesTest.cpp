// The value curves and step selectors: each curve at its ends, on breakpoints and between them,
// the step boundaries, and what a value that is not a number turns into. Expected figures are
// the breakpoint tables' own.

#include "parameters/ValueCurves.h"
#include "CommandFields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Curve = float (*)(float);

// A plain function pointer holds the curve, so lambdas in the table must not capture anything, and
// two entries can be compared by address.
struct NamedCurve
{
    const char* name;
    Curve curve;
};

// The display output of a two-output curve.
template <float (*TwoOutputCurve)(float, float&)> float displayOf(float v)
{
    // The curve's return value is dropped here, because the display figure is a separate result
    // and not the same number formatted: at full travel vcaAttack returns 18000 but displays
    // 25000. The curve is a template argument rather than a captured value, so each instantiation
    // is an ordinary function that fits Curve.
    float display = 0.0f;
    TwoOutputCurve(v, display);
    return display;
}

// The names are the keys that the cases below look up. masterTune and fineTune must stay direct
// function pointers: the range test leaves them out by comparing addresses, and a lambda around
// either would have an address of its own and fall under the checks for the flat curves.
// levelCurve appears twice, with its second argument fixed at 0 and at 1, since the two settings
// give different tables (2 and 6 at the top).
const NamedCurve kCurves[] = {
    {"lfoRate", lfoRateCurve},
    {"levelA", [](float v) { return levelCurve(v, 0.0f); }},
    {"levelB", [](float v) { return levelCurve(v, 1.0f); }},
    {"cutoff", [](float v) { return cutoffCurve(v); }},
    {"cutoffDisplay", displayOf<cutoffCurve>},
    {"sustain", [](float v) { return sustainCurve(v); }},
    {"sustainDisplay", displayOf<sustainCurve>},
    {"emphasis", emphasisCurve},
    {"glide", [](float v) { return glideCurve(v); }},
    {"glideDisplay", displayOf<glideCurve>},
    {"vcaAttack", [](float v) { return vcaAttackCurve(v); }},
    {"vcaAttackDisplay", displayOf<vcaAttackCurve>},
    {"vcaDecay", [](float v) { return vcaDecayCurve(v); }},
    {"vcfAttack", [](float v) { return vcfAttackCurve(v); }},
    {"vcfDecay", [](float v) { return vcfDecayCurve(v); }},
    {"vcfDecayDisplay", displayOf<vcfDecayCurve>},
    {"modAmount", modAmountCurve},
    {"masterTune", masterTuneCurve},
    {"fineTune", fineTuneCurve},
    {"delayTime", delayTimeCurve},
    {"chorusRate", chorusRateCurve},
    {"tempoRatio", tempoRatioCurve},
    {"tempoRatioReversed", tempoRatioReversedCurve},
};

// Looks the name up by content, from the front, so the first of two equal names would win. An
// unknown name records a failure and yields a curve of zeros, so the calling loop goes on to its
// other cases without calling a null pointer.
Curve curveNamed(const std::string& name)
{
    for (const NamedCurve& c : kCurves)
        if (name == c.name)
            return c.curve;
    ADD_FAILURE() << "no curve " << name;
    return [](float) { return 0.0f; };
}
} // namespace

TEST(ValueCurves, EndsBreakpointsAndValuesBetween)
{
    struct Case
    {
        const char* curve;
        float value;
        double expected;
    };
    // Most curves interpolate linearly between breakpoints: delayTime at 0.05 lies halfway between
    // 0.2 at 0 and 100 at 0.1, which gives 50.1. The tempo ratios are stepped instead, in 17
    // items: 0.4 x 17 = 6.8 takes item 6, -2.5, and 7.9 / 17 still gives -2 where 8 / 17 jumps to
    // 1. The reversed curve reads the same items from the other end, so 0.6 (item 10) gives the
    // -2.5 of item 6. modAmount has 0.5 between its points 31 / 63 and 32 / 63, where -0.0005 and
    // 0.0005 average to 0.
    const Case cases[] = {
        {"lfoRate", 0.0f, 0.0125},
        {"lfoRate", 0.2f, 0.25},
        {"lfoRate", 0.9f, 37.5},
        {"lfoRate", 1.0f, 50.0},
        {"levelA", 0.0f, 0.0},
        {"levelA", 0.7f, 1.25},
        {"levelA", 1.0f, 2.0},
        {"levelB", 0.8f, 3.0},
        {"levelB", 1.0f, 6.0},
        {"cutoff", 0.0f, 20.0},
        {"cutoff", 0.05f, 42.0},
        {"cutoff", 0.5f, 1044.0},
        {"cutoff", 1.0f, 20000.0},
        {"cutoffDisplay", 0.0f, -5.0},
        {"cutoffDisplay", 0.05f, -4.5},
        {"cutoffDisplay", 1.0f, 5.0},
        {"sustain", 0.15f, 0.0},
        {"sustain", 0.3f, 0.1078},
        {"sustain", 0.35f, 0.17605},
        {"sustain", 1.0f, 1.0},
        {"sustainDisplay", 0.15f, 1.5},
        {"sustainDisplay", 1.0f, 10.0},
        {"emphasis", 0.5f, 1.3},
        {"emphasis", 0.95f, 3.975},
        {"emphasis", 1.0f, 4.0},
        {"glide", 0.0f, 0.0},
        {"glide", 0.05f, 0.65},
        {"glide", 1.0f, 2000.0},
        {"glideDisplay", 0.05f, 0.5},
        {"glideDisplay", 0.5f, 5.0},
        {"vcaAttack", 0.0f, 0.52},
        {"vcaAttack", 0.025f, 0.61},
        {"vcaAttack", 1.0f, 18000.0},
        {"vcaAttackDisplay", 0.025f, 2.5},
        {"vcaAttackDisplay", 1.0f, 25000.0},
        {"vcaDecay", 0.15f, 16.0},
        {"vcaDecay", 1.0f, 28000.0},
        {"vcfAttack", 0.5f, 830.0},
        {"vcfAttack", 1.0f, 25000.0},
        {"vcfDecay", 0.5f, 2100.0},
        {"vcfDecay", 1.0f, 28000.0},
        {"vcfDecayDisplay", 0.5f, 800.0},
        {"modAmount", 0.0f, -1.0},
        {"modAmount", 1.0f / 63.0f, -0.8},
        {"modAmount", 31.0f / 63.0f, -0.0005},
        {"modAmount", 0.5f, 0.0},
        {"modAmount", 32.0f / 63.0f, 0.0005},
        {"modAmount", 1.0f, 1.0},
        {"masterTune", 0.0f, 0.848964},
        {"masterTune", 0.4f, 0.9715319},
        {"masterTune", 0.5f, 1.0},
        {"masterTune", 0.6f, 1.0293},
        {"masterTune", 0.65f, (1.0293 + 1.051463) / 2.0},
        {"masterTune", 1.0f, 1.189207},
        {"fineTune", 0.0f, 0.9438743},
        {"fineTune", 0.7f, 1.001},
        {"fineTune", 1.0f, 1.059463},
        {"delayTime", 0.0f, 0.2},
        {"delayTime", 0.05f, 50.1},
        {"delayTime", 0.1f, 100.0},
        {"delayTime", 0.3f, 300.0},
        {"delayTime", 0.5f, 500.0},
        {"delayTime", 0.6f, 1000.0},
        {"delayTime", 0.8f, 2000.0},
        {"delayTime", 0.9f, 3500.0},
        {"delayTime", 1.0f, 5000.0},
        {"chorusRate", 0.0f, 1e-7},
        {"chorusRate", 0.005f, 0.05},
        {"chorusRate", 0.01f, 0.1},
        {"chorusRate", 0.1f, 0.2},
        {"chorusRate", 0.3f, 1.0},
        {"chorusRate", 1.0f, 5.0},
        {"tempoRatio", 0.0f, -8.0},
        {"tempoRatio", 1.0f / 17.0f, -7.0},
        {"tempoRatio", 0.4f, -2.5},
        {"tempoRatio", 7.9f / 17.0f, -2.0},
        {"tempoRatio", 8.0f / 17.0f, 1.0},
        {"tempoRatio", 0.5f, 1.0},
        {"tempoRatio", 0.6f, 2.0},
        {"tempoRatio", 16.0f / 17.0f, 8.0},
        {"tempoRatio", 1.0f, 8.0},
        {"tempoRatioReversed", 0.0f, 8.0},
        {"tempoRatioReversed", 0.5f, 1.0},
        {"tempoRatioReversed", 0.6f, -2.5},
        {"tempoRatioReversed", 1.0f, -8.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.curve << "(" << c.value << ")");
        const double got = curveNamed(c.curve)(c.value);
        // The tolerance is absolute up to 1 and relative above it: 1e-5 for a ratio near 1, but
        // 0.2 for a cutoff of 20000, since a float holds a fixed number of digits and not of
        // decimals.
        EXPECT_NEAR(got, c.expected, 1e-5 * std::max(1.0, std::fabs(c.expected)));
    }
}

TEST(ValueCurves, ValuesOutsideTheRangeGiveTheEndsAndNonNumbersCountAsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const NamedCurve& c : kCurves)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.curve(nan), c.curve(0.0f));
        // Positive infinity goes to the start of the curve and not to its top, unlike the finite
        // 1e30 below. The test for a finite number therefore has to come before the limiting to
        // the range; with the order turned round, infinity would give the value at 1.
        EXPECT_EQ(c.curve(inf), c.curve(0.0f));
        EXPECT_EQ(c.curve(-inf), c.curve(0.0f));
        // The tuning curves read their halves from the middle; the rest are flat past the ends,
        // so no rate, time or gain lies beyond what the knob's travel gives.
        if (c.curve != masterTuneCurve && c.curve != fineTuneCurve)
        {
            EXPECT_EQ(c.curve(-0.5f), c.curve(0.0f));
            EXPECT_EQ(c.curve(1.5f), c.curve(1.0f));
            EXPECT_EQ(c.curve(1e30f), c.curve(1.0f));
            EXPECT_EQ(c.curve(-3.4e38f), c.curve(0.0f));
        }
    }
    // The two tuning curves are pinned outside the range by one far value each, master tune below
    // and fine tune above.
    EXPECT_EQ(masterTuneCurve(-1.0f), masterTuneCurve(0.0f));
    EXPECT_EQ(fineTuneCurve(2.0f), fineTuneCurve(1.0f));
}

TEST(ValueCurves, StepsAndCoarseOffsetsFallOnTheirBoundaries)
{
    struct Step
    {
        float value;
        int count;
        int item;
    };
    // The item is the value times the count, rounded down and held to 0 .. count - 1: 0.99 x 6 =
    // 5.94 gives item 5, while 1.0 x 17 = 17 would be one too many and is held at 16. The
    // nextafter rows sit one float below a boundary, so a rounding nudge added to the product
    // would show up as the next item.
    const Step steps[] = {
        {0.0f, 6, 0},
        {std::nextafter(1.0f / 6.0f, 0.0f), 6, 0},
        {1.0f / 6.0f, 6, 1},
        {0.99f, 6, 5},
        {std::nextafter(6.0f / 7.0f, 0.0f), 7, 5},
        {6.0f / 7.0f, 7, 6},
        {0.2f, 5, 1},
        {std::nextafter(0.2f, 0.0f), 5, 0},
        {0.8f, 5, 4},
        {1.0f, 17, 16},
        {5.0f, 17, 16},
        {-0.1f, 6, 0},
        {std::numeric_limits<float>::quiet_NaN(), 6, 0},
    };
    for (const Step& s : steps)
        EXPECT_EQ(stepIndex(s.value, s.count), s.item) << s.value << " in " << s.count;

    struct Coarse
    {
        float value;
        int scale;
        int centre;
        int32_t semitones;
    };
    // The offset is value x scale - centre, rounded after the subtraction. 0.4375 x 24 = 10.5,
    // less 12 is -1.5, which rounds to -2; rounding the 10.5 first would give 11 - 12 = -1. A huge
    // value stops at the largest int32, and a non-number is taken as 0, hence -12.
    const Coarse coarse[] = {
        {0.5f, 24, 12, 0},
        {0.0f, 24, 12, -12},
        {1.0f, 24, 12, 12},
        {0.0f, 96, 48, -48},
        {1.0f, 96, 48, 48},
        {0.75f, 24, 12, 6},
        {0.5625f, 24, 12, 2},
        {0.4375f, 24, 12, -2}, // halves away from zero
        {1e30f, 24, 12, std::numeric_limits<int32_t>::max()},
        {std::numeric_limits<float>::quiet_NaN(), 24, 12, -12},
    };
    for (const Coarse& c : coarse)
        EXPECT_EQ(coarseOffset(c.value, c.scale, c.centre), c.semitones)
            << c.value << " on (" << c.scale << ", " << c.centre << ")";

    // Fractions are cut toward zero on both sides. Converting a float beyond the range of int is
    // undefined in C++, so the function has to settle those cases itself: large finite values stop
    // at the limit, infinity becomes 0.
    EXPECT_EQ(truncateToInt(7.9f), 7);
    EXPECT_EQ(truncateToInt(-7.9f), -7);
    EXPECT_EQ(truncateToInt(-1e20f), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(truncateToInt(std::numeric_limits<float>::infinity()), 0);
}

TEST(ValueCurves, DetuneOrderFollowsTheVoiceMode)
{
    struct Case
    {
        float poly, unison;
        EngineCommand first;
        float firstRatio;
        EngineCommand second;
        float secondRatio;
    };
    const float d = 0.25f;
    // Polyphony takes precedence when both switches are on, as the second row shows. With unison
    // alone the drift goes first, with doubled detune: 2 x 0.25 + 0.1 = 0.6, then the spread with
    // 0.26. With neither, the spread is a fixed 0.1 and the drift gets 0.51. The last row's 0.4
    // still counts as off, whereas 0.5 in the row before counts as on.
    const Case cases[] = {
        {1.0f, 0.0f, cmdVoiceSpread, d + 0.1f, cmdDrift, d + 0.01f},
        {1.0f, 1.0f, cmdVoiceSpread, d + 0.1f, cmdDrift, d + 0.01f},
        {0.0f, 0.5f, cmdDrift, 2 * d + 0.1f, cmdVoiceSpread, d + 0.01f},
        {0.4f, 0.4f, cmdVoiceSpread, 0.1f, cmdDrift, 2 * d + 0.01f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "poly " << c.poly << " unison " << c.unison);
        const auto steps = detuneCommands(d, c.poly, c.unison);
        // The position in the array is checked along with the command, because the order of the
        // two steps changes with the mode.
        EXPECT_EQ(steps[0].command, c.first);
        EXPECT_FLOAT_EQ(steps[0].fineRatio, c.firstRatio);
        EXPECT_EQ(steps[1].command, c.second);
        EXPECT_FLOAT_EQ(steps[1].fineRatio, c.secondRatio);
    }
}

TEST(StepSelectors, LfoWavesAndRangesWriteTheirCommandFields)
{
    // The shape numbers do not rise with the item: 64, 67, 66, 65, 69, 70. They have to be looked
    // up and cannot be computed from the step.
    const std::vector<std::pair<float, std::pair<const char*, int32_t>>> lfo = {
        {0.0f, {"sine", 64}},   {1.0f / 6.0f, {"saw down", 67}}, {2.0f / 6.0f, {"saw up", 66}},
        {0.5f, {"square", 65}}, {4.0f / 6.0f, {"noise", 69}},    {1.0f, {"randS&H", 70}},
    };
    for (const auto& [value, expected] : lfo)
    {
        EngineMessage m{};
        EXPECT_STREQ(lfoWaveFromValue(value, m), expected.first) << value;
        EXPECT_EQ(m.shape, expected.second) << value;
    }

    struct Range
    {
        bool third;
        float range, coarse;
        const char* name;
        int32_t rangeIndex, coarseIndex, switchOn;
    };
    // Oscillator 3 has seven positions, with LowMono put before the six of oscillator 1, so its
    // item is one higher for the same footage. LowMono and Low share range index 0 and differ in
    // switchOn. The coarse knob spans 48 semitones either way on those two positions of oscillator
    // 3 and 12 elsewhere; oscillator 1 keeps 12 even on Low.
    const Range ranges[] = {
        {false, 1.0f / 6.0f, 0.5f, "32'", 1, 0, 0}, {false, 0.99f, 0.0f, "2'", 5, -12, 0},
        {false, 0.0f, 1.0f, "Low", 0, 12, 0},       {true, 0.0f, 0.0f, "LowMono", 0, -48, 1},
        {true, 1.0f / 7.0f, 1.0f, "Low", 0, 48, 0}, {true, 2.0f / 7.0f, 0.0f, "32'", 1, -12, 0},
        {true, 6.0f / 7.0f, 0.5f, "2'", 5, 0, 0},   {true, 1.0f, 1.0f, "2'", 5, 12, 0},
    };
    for (const Range& r : ranges)
    {
        SCOPED_TRACE(testing::Message() << (r.third ? "osc 3 " : "osc 1 ") << r.range);
        EngineMessage m{};
        // Starting from 7 shows that the switch is written even where 0 is expected, which a
        // zeroed message would hide.
        m.switchOn = 7;
        const char* name = r.third ? osc3RangeFromValue(r.range, r.coarse, m)
                                   : oscRangeFromValue(r.range, r.coarse, m);
        EXPECT_STREQ(name, r.name);
        EXPECT_EQ(m.rangeIndex, r.rangeIndex);
        EXPECT_EQ(m.coarseIndex, r.coarseIndex);
        EXPECT_EQ(m.switchOn, r.switchOn);
    }
}

TEST(StepSelectors, WaveformsSetTheirSwitchesAndDefaultWidths)
{
    struct Case
    {
        bool third;
        // The width goes in as the stored value and comes back as the one to keep.
        float wave, width;
        bool applyDefaults;
        // The wave value before the change. Defaults apply when it lies in another sixth than the
        // new one: 0.55 and 0.6 are both in the square's sixth, so the width 0.3 survives.
        float previous;
        const char* name;
        // From the rows, the first switch is the sawtooth, the second the square and rectangles,
        // the third the triangle; the fourth joins the third for saw-triangular. Oscillator 3
        // leaves the fourth alone and marks its inverted saw through switchOn, which oscillator 1
        // in turn does not touch.
        int32_t mix[4];
        int32_t switchOn; // oscillator 3 only
        float widthAfter;
        const char* widthText;
    };
    // The message starts with every switch at 9, so a switch left alone shows.
    const Case cases[] = {
        // Square to triangular with defaults applied: the default width.
        {false, 0.0f, 0.3f, true, 0.55f, "triangular", {0, 0, 1, 0}, 9, 0.48f, "0.48 "},
        // A change within the same sixth keeps the width.
        {false, 0.55f, 0.3f, true, 0.6f, "square", {0, 1, 0, 0}, 9, 0.3f, "0.30 "},
        {false, 0.2f, 0.4f, true, 0.25f, "saw-triangular", {0, 0, 1, 1}, 9, 0.4f, "0.40 "},
        {false, 0.7f, 0.3f, true, 0.0f, "wide rectangular", {0, 1, 0, 0}, 9, 0.29f, "0.29 "},
        {false, 0.9f, 0.3f, true, 0.0f, "narrow rectangular", {0, 1, 0, 0}, 9, 0.17f, "0.17 "},
        // Without defaults the stored width stays.
        {false, 0.9f, 0.3f, false, 0.0f, "narrow rectangular", {0, 1, 0, 0}, 9, 0.3f, "0.30 "},
        // The sawtooth always sets its width, and its width shows nothing.
        {false, 0.4f, 0.3f, false, 0.4f, "sawtooth", {1, 0, 0, 0}, 9, 0.5f, "0.0"},
        {true, 0.0f, 0.3f, true, 0.9f, "triangular", {0, 0, 1, 9}, 0, 0.48f, "0.48 "},
        {true, 0.2f, 0.3f, false, 0.0f, "inverted saw", {1, 0, 0, 9}, 1, 0.0f, "0.0"},
        {true, 0.4f, 0.3f, false, 0.0f, "sawtooth", {1, 0, 0, 9}, 0, 0.0f, "0.0"},
        {true, 0.6f, 0.3f, true, 0.6f, "square", {0, 1, 0, 9}, 0, 0.3f, "0.30 "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.third ? "osc 3 " : "osc 1 ") << c.name);
        EngineMessage m{};
        for (int32_t& s : m.waveMix)
            s = 9;
        m.switchOn = 9;
        // A copy, because the selectors write the new width through their argument and the table
        // is const.
        float width = c.width;
        const WaveChoice choice =
            c.third ? osc3WaveFromValue(c.wave, width, m, c.applyDefaults, c.previous)
                    : oscWaveFromValue(c.wave, width, m, c.applyDefaults, c.previous);
        EXPECT_STREQ(choice.name, c.name);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(m.waveMix[i], c.mix[i]) << "switch " << i;
        EXPECT_EQ(m.switchOn, c.switchOn);
        EXPECT_FLOAT_EQ(width, c.widthAfter);
        // The message has to carry the same width that is handed back, or the engine and the
        // stored parameter would disagree.
        EXPECT_FLOAT_EQ(m.waveValue, c.widthAfter);
        EXPECT_STREQ(choice.widthText, c.widthText);
    }
}

TEST(StepSelectors, CoarseTuneTextSpansFollowTheRange)
{
    struct Case
    {
        float range, coarse;
        // True holds the span at 12 semitones whatever the range; false lets the range decide as
        // for oscillator 3, where the first two of seven positions span 48.
        bool fixedSpan;
        const char* text;
    };
    const Case cases[] = {
        {0.5f, 0.0f, true, "-12 semi-tone"},        {0.0f, 1.0f, true, "12 semi-tone"},
        {0.0f, 0.0f, false, "-48 semi-tone"},       {1.0f / 7.0f, 1.0f, false, "48 semi-tone"},
        {2.0f / 7.0f, 1.0f, false, "12 semi-tone"}, {0.5f, 0.5f, false, "0 semi-tone"},
    };
    for (const Case& c : cases)
    {
        char text[32];
        // The range is passed as a knob value, not as an item: 1 / 7 is still the second position
        // and prints 48, while 2 / 7 is the third and prints 12.
        formatCoarseTune(c.range, c.coarse, text, sizeof text, c.fixedSpan);
        EXPECT_STREQ(text, c.text) << c.range << ", " << c.coarse;
    }
}
