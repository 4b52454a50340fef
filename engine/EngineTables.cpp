/*
 * Fills the engine's lookup tables and defines the two constant ones. Both ratio tables take their
 * entries from semitonePower, worked out in double and narrowed to float only when stored. build
 * must succeed before the tables are read, and release ends the use of those on the heap.
 */
#include "EngineTables.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
}

double semitonePower(int k) noexcept
{
    const double semitone = std::pow(2.0, 1.0 / 12.0);
    double result = 1.0;
    double square = semitone;
    // Each set bit of |k| multiplies in one square: k = 5 (binary 101) takes semitone^1 and
    // semitone^4.
    for (unsigned n = static_cast<unsigned>(k < 0 ? -k : k); n != 0; n >>= 1)
    {
        if (n & 1u)
            result *= square;
        square *= square;
    }
    // A negative k was run as |k|, so it is inverted here: -12 gives about 1/2.
    return k < 0 ? 1.0 / result : result;
}

bool EngineTables::build() noexcept
{
    // The first failed allocation skips the rest, and the arrays filled below keep their old
    // contents.
    if (!buildPitchRatios(pitchRatios) || !tanTable.allocate(kTanCount) ||
        !sineTable.allocate(kSineCount + 1))
        return false;

    // i stops short of kTanCount because the tangent has no bound at pi/2; entry 4096 is about 1,
    // the last about 5215.
    for (int i = 0; i < kTanCount; ++i)
        tanTable[i] = static_cast<float>(std::tan(i * (kPi / 2.0) / kTanCount));
    for (int i = 0; i < kSineCount; ++i)
        sineTable[i] = static_cast<float>(std::sin(i * 2.0 * kPi / kSineCount));
    // Copied, since the sine of a rounded 2 pi is not exactly 0. A reader interpolating from entry
    // 8191 needs no wrap.
    sineTable[kSineCount] = sineTable[0];

    for (int v = 0; v < 128; ++v)
        velocityTable[v] = static_cast<float>(v) / 127.0f;
    // Entry 0 is offset -48, about 1/16; entry 48 is exactly 1.
    for (int k = 0; k < kSemitoneCount; ++k)
        semitoneRatios[k] = static_cast<float>(semitonePower(k + kSemitoneLowest));
    return true;
}

bool buildPitchRatios(HeapArray<float>& table) noexcept
{
    if (!table.allocate(EngineTables::kPitchRatioCount))
        return false;
    // Runs from about 1/1024 at entry 0 through exactly 1 at entry 120 to about 1024 at entry 240.
    for (int i = 0; i < EngineTables::kPitchRatioCount; ++i)
        table[i] = static_cast<float>(semitonePower(i - EngineTables::kPitchRatioCentre));
    return true;
}

// Pointers lent from these three tables must not be read afterwards; velocityTable and
// semitoneRatios lie inside the object and keep their values.
void EngineTables::release() noexcept
{
    pitchRatios.free();
    tanTable.free();
    sineTable.free();
}

// 440 * 2^((n - 69)/12) truncated to two decimals, computed in exact decimal arithmetic;
// notes 108, 110, 115 and 120 hold the rounded value.
const std::array<float, 128> kNoteFrequencies = {
    1.0f,      1.0f,      1.0f,     1.0f,     1.0f,     1.0f,     1.0f,     1.0f,      1.0f,
    1.0f,      1.0f,      1.0f,     1.0f,     1.0f,     1.0f,     1.0f,     1.0f,      1.0f,
    1.0f,      1.0f,      1.0f,     27.50f,   29.13f,   30.86f,   32.70f,   34.64f,    36.70f,
    38.89f,    41.20f,    43.65f,   46.24f,   48.99f,   51.91f,   55.00f,   58.27f,    61.73f,
    65.40f,    69.29f,    73.41f,   77.78f,   82.40f,   87.30f,   92.49f,   97.99f,    103.82f,
    110.00f,   116.54f,   123.47f,  130.81f,  138.59f,  146.83f,  155.56f,  164.81f,   174.61f,
    184.99f,   195.99f,   207.65f,  220.00f,  233.08f,  246.94f,  261.62f,  277.18f,   293.66f,
    311.12f,   329.62f,   349.22f,  369.99f,  391.99f,  415.30f,  440.00f,  466.16f,   493.88f,
    523.25f,   554.36f,   587.32f,  622.25f,  659.25f,  698.45f,  739.98f,  783.99f,   830.60f,
    880.00f,   932.32f,   987.76f,  1046.50f, 1108.73f, 1174.65f, 1244.50f, 1318.51f,  1396.91f,
    1479.97f,  1567.98f,  1661.21f, 1760.00f, 1864.65f, 1975.53f, 2093.00f, 2217.46f,  2349.31f,
    2489.01f,  2637.02f,  2793.82f, 2959.95f, 3135.96f, 3322.43f, 3520.00f, 3729.31f,  3951.06f,
    4186.01f,  4434.92f,  4698.64f, 4978.03f, 5274.04f, 5587.65f, 5919.91f, 6271.93f,  6644.87f,
    7040.00f,  7458.62f,  7902.13f, 8372.02f, 8869.84f, 9397.27f, 9956.06f, 10548.08f, 11175.30f,
    11839.82f, 12543.85f,
};

// The rise is slow at first: the midpoint, entry 5, gives only 0.1.
const std::array<float, 11> kWheelCurve = {0.0f, 0.001f, 0.003f, 0.005f, 0.05f, 0.1f,
                                           0.2f, 0.3f,   0.5f,   0.7f,   1.0f};
