/*
 * Turns knob positions into the quantities the engine takes, most of them by reading a breakpoint
 * table. A table curve sends its value through position, which finds the segment and the fraction
 * inside it, and then through read, which blends the two neighbouring points. The delay, the
 * chorus rate and the detune use straight-line formulas on a value held to 0 to 1, and the tempo
 * curves pick one item through stepIndex without blending. The tables are constant and no state is
 * kept, so the calls need no order.
 */
#include "ValueCurves.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace
{
constexpr float kLfoRateHz[] = {0.0125f, 0.25f, 1.0f, 4.0f, 25.0f, 50.0f};
// Both level tables agree up to 1.0 at value 0.6 and part above it: 0.8 gives 1.5 here and 3 in
// kLevelB.
constexpr float kLevelA[] = {0.0f, 0.45f, 0.85f, 1.0f, 1.5f, 2.0f};
constexpr float kLevelB[] = {0.0f, 0.45f, 0.85f, 1.0f, 3.0f, 6.0f}; // saturator on
constexpr float kCutoffHz[] = {20.0f,   64.0f,   128.0f,  256.0f,   512.0f,  1044.0f,
                               2088.0f, 4176.0f, 8352.0f, 16704.0f, 20000.0f};
constexpr float kCutoffDisplay[] = {-5.0f, -4.0f, -3.0f, -2.0f, -1.0f, 0.0f,
                                    1.0f,  2.0f,  3.0f,  4.0f,  5.0f};
// In percent; the curve scales the interpolated value to 0-1.
constexpr float kSustainPercent[] = {0.0f,   0.0f,   0.0f,   10.78f, 24.43f, 39.21f,
                                     54.34f, 72.43f, 93.04f, 98.0f,  100.0f};
// Eleven points, to pair with the eleven-point tables; the figure read is ten times the value.
constexpr float kTenths[] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f};
constexpr float kEmphasis[] = {0.0f, 0.1f, 0.2f, 0.5f, 1.0f, 1.3f, 2.0f, 3.2f, 3.9f, 3.95f, 4.0f};
constexpr float kGlideMs[] = {0.0f,   1.3f,   8.0f,   16.0f,  24.0f,  40.0f,
                              120.0f, 240.0f, 450.0f, 750.0f, 2000.0f};
// The time tables have 21 points, one for each 0.05 of travel. kTimeScaleMs needs the same number,
// because the paired lookup takes one length for both tables.
constexpr float kVcaAttackMs[] = {0.52f,   0.7f,    1.1f,    2.9f,    5.4f,    12.0f,    20.0f,
                                  50.0f,   96.0f,   150.0f,  272.0f,  400.0f,  688.0f,   1076.0f,
                                  1600.0f, 2263.0f, 3340.0f, 5000.0f, 8000.0f, 10000.0f, 18000.0f};
constexpr float kVcaDecayMs[] = {0.0f,     5.0f,     10.0f,   16.0f,   40.5f,    90.0f,
                                 135.0f,   250.0f,   400.0f,  900.0f,  1200.0f,  1800.0f,
                                 2500.0f,  4600.0f,  6668.0f, 9162.0f, 13100.0f, 15000.0f,
                                 18000.0f, 21000.0f, 28000.0f};
constexpr float kVcfAttackMs[] = {0.52f,   2.0f,    5.0f,    8.0f,    10.0f,    40.0f,    65.0f,
                                  150.0f,  230.0f,  500.0f,  830.0f,  1100.0f,  1500.0f,  2500.0f,
                                  3500.0f, 5000.0f, 7300.0f, 9000.0f, 12000.0f, 18000.0f, 25000.0f};
constexpr float kVcfDecayMs[] = {0.0f,     5.0f,     10.0f,   20.0f,    50.0f,    90.0f,
                                 130.0f,   350.0f,   600.0f,  1200.0f,  2100.0f,  2600.0f,
                                 3600.0f,  6500.0f,  8500.0f, 12500.0f, 16500.0f, 18000.0f,
                                 21000.0f, 25000.0f, 28000.0f};
// What the editor shows for the four contour times: not the engine's times.
constexpr float kTimeScaleMs[] = {0.0f,     5.0f,     10.0f,   100.0f,  200.0f,   300.0f,
                                  400.0f,   500.0f,   600.0f,  700.0f,  800.0f,   900.0f,
                                  1000.0f,  2500.0f,  5000.0f, 7500.0f, 10000.0f, 12500.0f,
                                  15000.0f, 20000.0f, 25000.0f};
// Mirrored halves; neither holds 0.1 or 0.11.
constexpr float kModAmount[] = {
    -1.0f,   -0.8f,    -0.7f,   -0.6f,  -0.5f,   -0.4f,    -0.3f,  -0.2f,   -0.19f,  -0.18f,
    -0.17f,  -0.16f,   -0.15f,  -0.14f, -0.13f,  -0.12f,   -0.09f, -0.08f,  -0.07f,  -0.06f,
    -0.05f,  -0.04f,   -0.03f,  -0.02f, -0.015f, -0.0125f, -0.01f, -0.008f, -0.006f, -0.004f,
    -0.002f, -0.0005f, 0.0005f, 0.002f, 0.004f,  0.006f,   0.008f, 0.01f,   0.0125f, 0.015f,
    0.02f,   0.03f,    0.04f,   0.05f,  0.06f,   0.07f,    0.08f,  0.09f,   0.12f,   0.13f,
    0.14f,   0.15f,    0.16f,   0.17f,  0.18f,   0.19f,    0.2f,   0.3f,    0.4f,    0.5f,
    0.6f,    0.7f,     0.8f,    1.0f};
// The tuning tables run outward from the centre: entry 0 is the ratio at value 0.5, the last entry
// the one at the end of the travel. Both halves must start at 1, or the pitch would jump at the
// centre.
constexpr float kMasterTuneUp[] = {1.0f, 1.0293f, 1.051463f, 1.102462f, 1.122462f, 1.189207f};
constexpr float kMasterTuneDown[] = {1.0f, 0.9715319f, 0.9438743f, 0.92f, 0.89089f, 0.848964f};
constexpr float kFineTuneUp[] = {1.0f, 1.0001f, 1.001f, 1.01f, 1.02f, 1.059463f};
constexpr float kFineTuneDown[] = {1.0f, 0.9999f, 0.999f, 0.99f, 0.98f, 0.9438743f};
constexpr float kTempoRatios[] = {-8.0f, -7.0f, -6.0f, -5.0f, -4.0f, -3.0f, -2.5f, -2.0f, 1.0f,
                                  1.5f,  2.0f,  3.0f,  4.0f,  5.0f,  6.0f,  7.0f,  8.0f};
constexpr int kTempoSteps = 17;

// Infinity becomes 0 as well as NaN, so an infinite value lands at the bottom of a curve and not
// at its top.
float finiteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// The piecewise curves and the detune read their value inside 0 to 1, so a time or a rate stays
// inside what the knob's travel gives.
float unitValue(float value)
{
    return std::fmin(std::fmax(finiteOrZero(value), 0.0f), 1.0f);
}

// One breakpoint table of N + 1 points, and the place a value falls on it.
struct TablePosition
{
    // Equals the segment count at the very end of the table, where no next point exists.
    int index;      // the point at or below the value
    float fraction; // 0 at that point, towards 1 at the next
};

// Taken from the array type, so a table that gains points moves its breakpoints without another
// edit: 11 points make 10 segments.
template <std::size_t Points> constexpr int segments(const float (&)[Points])
{
    return static_cast<int>(Points) - 1;
}

TablePosition position(float value, int segmentCount)
{
    value = finiteOrZero(value);
    // Both ends are settled before the multiplication, so the conversion to int below only meets
    // values from 0 up to the segment count.
    if (value >= 1.0f)
        return {segmentCount, 0.0f};
    if (value < 0.0f)
        return {0, 0.0f};
    // With 10 segments, 0.25 scales to 2.5: index 2, fraction 0.5.
    const float scaled = value * static_cast<float>(segmentCount);
    const int index = static_cast<int>(scaled);
    return {index, scaled - static_cast<float>(index)};
}

template <std::size_t Points> float read(const float (&table)[Points], TablePosition at)
{
    // Without this test the blend would read one element past the table at value 1, even though
    // its fraction is 0.
    if (at.index >= segments(table))
        return table[Points - 1];
    return table[at.index] * (1.0f - at.fraction) + table[at.index + 1] * at.fraction;
}

template <std::size_t Points> float lookup(const float (&table)[Points], float value)
{
    return read(table, position(value, segments(table)));
}

// Two tables of the same length read at the same place: the engine's and the display's.
template <std::size_t Points>
float lookup(const float (&table)[Points], const float (&displayTable)[Points], float value,
             float& display)
{
    // One position serves both tables, so the two outputs always belong to the same knob place.
    const TablePosition at = position(value, segments(table));
    display = read(displayTable, at);
    return read(table, at);
}

// Stretches each half of the travel over a whole table. In the master tuning, 0.25 reads the lower
// table at 0.5, halfway between 0.9438743 and 0.92, which gives about 0.932.
template <std::size_t Points>
float twoSided(const float (&up)[Points], const float (&down)[Points], float value)
{
    // Needed before the comparison: NaN would fail it and end at the centre ratio, whereas here it
    // counts as 0 and gives the lowest tuning.
    value = finiteOrZero(value);
    if (value < 0.5f)
        return lookup(down, 2.0f * (0.5f - value));
    return lookup(up, 2.0f * (value - 0.5f));
}
} // namespace

float lfoRateCurve(float value)
{
    return lookup(kLfoRateHz, value);
}

float levelCurve(float value, float selector)
{
    // A selector that is NaN fails the comparison and takes kLevelA.
    return selector >= 0.5f ? lookup(kLevelB, value) : lookup(kLevelA, value);
}

float cutoffCurve(float value)
{
    return lookup(kCutoffHz, value);
}

float cutoffCurve(float value, float& display)
{
    return lookup(kCutoffHz, kCutoffDisplay, value, display);
}

float sustainCurve(float value)
{
    // The first three points are 0, so the sustain stays at 0 up to value 0.2; 0.25 lies halfway
    // to 10.78 and gives 0.0539.
    return lookup(kSustainPercent, value) * 0.01f;
}

float sustainCurve(float value, float& display)
{
    // Only the engine's output is scaled: 0.5 gives 0.3921 and displays 5.
    return lookup(kSustainPercent, kTenths, value, display) * 0.01f;
}

float emphasisCurve(float value)
{
    return lookup(kEmphasis, value);
}

float glideCurve(float value)
{
    return lookup(kGlideMs, value);
}

float glideCurve(float value, float& display)
{
    return lookup(kGlideMs, kTenths, value, display);
}

float vcaAttackCurve(float value)
{
    return lookup(kVcaAttackMs, value);
}

float vcaAttackCurve(float value, float& display)
{
    // The two times differ widely: 0.5 gives the engine 272 ms and the editor 800 ms.
    return lookup(kVcaAttackMs, kTimeScaleMs, value, display);
}

float vcaDecayCurve(float value)
{
    return lookup(kVcaDecayMs, value);
}

float vcaDecayCurve(float value, float& display)
{
    return lookup(kVcaDecayMs, kTimeScaleMs, value, display);
}

float vcfAttackCurve(float value)
{
    return lookup(kVcfAttackMs, value);
}

float vcfAttackCurve(float value, float& display)
{
    return lookup(kVcfAttackMs, kTimeScaleMs, value, display);
}

float vcfDecayCurve(float value)
{
    return lookup(kVcfDecayMs, value);
}

float vcfDecayCurve(float value, float& display)
{
    return lookup(kVcfDecayMs, kTimeScaleMs, value, display);
}

float modAmountCurve(float amount)
{
    // An even count of 64 points puts 0.5 midway between -0.0005 and 0.0005, so the centre gives
    // exactly 0 although the table holds no 0.
    return lookup(kModAmount, amount);
}

float masterTuneCurve(float value)
{
    return twoSided(kMasterTuneUp, kMasterTuneDown, value);
}

float fineTuneCurve(float value)
{
    return twoSided(kFineTuneUp, kFineTuneDown, value);
}

float delayTimeCurve(float value)
{
    // The pieces meet at their borders, 100 ms at 0.1, 500 ms at 0.5 and 2000 ms at 0.8; a change
    // to one piece must keep that or the time will jump. The ends are 0.2 ms and 5000 ms.
    const float v = unitValue(value);
    if (v < 0.1f)
        return 998.0f * v + 0.2f;
    if (v < 0.5f)
        return 1000.0f * v;
    if (v < 0.8f)
        return 5000.0f * v - 2000.0f;
    return 15000.0009765625f * v - 10000.0009765625f;
}

float chorusRateCurve(float value)
{
    // The pieces meet at about 0.1 Hz, 0.2 Hz and 1 Hz, and the top is 5 Hz. The tiny constant in
    // the first piece keeps the rate just above 0 at value 0.
    const float v = unitValue(value);
    if (v < 0.01f)
        return 9.999990463256836f * v + 1.0000000116860974e-7f;
    if (v < 0.1f)
        return 1.111111044883728f * v + 0.08888889104127884f;
    if (v < 0.3f)
        return 3.999999761581421f * v - 0.19999997317790985f;
    return 5.714285850524902f * v - 0.7142858505249023f;
}

float tempoRatioCurve(float value)
{
    return kTempoRatios[stepIndex(value, kTempoSteps)];
}

float tempoRatioReversedCurve(float value)
{
    // Mirrors the index, so 0 selects 8 and 1 selects -8, while 0.5 stays on item 8, the ratio 1.
    return kTempoRatios[kTempoSteps - 1 - stepIndex(value, kTempoSteps)];
}

std::array<DetuneStep, 2> detuneSteps(float detune, float poly, float unison)
{
    constexpr DetuneTarget kSpread = DetuneTarget::VoiceSpread;
    constexpr DetuneTarget kDrift = DetuneTarget::Drift;
    const float d = unitValue(detune);
    // Polyphonic wins when both switches are on. At detune 0.5 it gives spread 0.6 and drift 0.51,
    // unison gives drift 1.1 and spread 0.51, and mono gives a fixed spread of 0.1 with drift
    // 1.01.
    if (poly >= 0.5f)
        return {{{kSpread, d + 0.1f}, {kDrift, d + 0.01f}}};
    if (unison >= 0.5f)
        return {{{kDrift, 2.0f * d + 0.1f}, {kSpread, d + 0.01f}}};
    return {{{kSpread, 0.1f}, {kDrift, 2.0f * d + 0.01f}}};
}

// The count must be at least 1, since 0 would give index -1.
int stepIndex(float value, int count)
{
    if (!std::isfinite(value) || value < 0.0f)
        return 0;
    // The product of a float and a small count is exact in double, so the step boundaries
    // k/count fall exactly where they belong.
    const double scaled = static_cast<double>(value) * count;
    // Compared before the conversion, so that 1.0, which scales to 17 of 17 steps, gives item 16,
    // and a huge value never reaches the cast.
    return scaled >= count - 1 ? count - 1 : static_cast<int>(scaled);
}

int32_t coarseOffset(float coarse, int scale, int centre)
{
    const float c = finiteOrZero(coarse);
    // The half must point away from zero after the centre is taken off. Testing against 0.5 does
    // that only while centre is half of scale: with (24, 12), 0.3 gives 7.2 - 0.5 - 12 = -5.3,
    // hence -5, and 0.7 gives 5.
    const float half = c >= 0.5f ? 0.5f : -0.5f;
    return truncateToInt(static_cast<float>(scale) * c + half - static_cast<float>(centre));
}

int32_t truncateToInt(float value)
{
    // 2^31 is the first float beyond int32_t; the lowest int32_t is a float exactly.
    constexpr float kBeyondInt = 2147483648.0f;
    if (!std::isfinite(value))
        return 0;
    if (value >= kBeyondInt)
        return std::numeric_limits<int32_t>::max();
    if (value <= -kBeyondInt)
        return std::numeric_limits<int32_t>::min();
    // Converting a float outside the int32_t range is undefined, so the tests above have to come
    // first.
    return static_cast<int32_t>(value);
}
