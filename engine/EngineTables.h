#pragma once

#include "HeapArray.h"

#include <array>

// The lookup tables the engine builds once in init and lends to its components by pointer and
// size, and the constant tables of note frequencies and the wheel curve.
struct EngineTables
{
    static constexpr int kPitchRatioCount = 241; // entry i = 2^((i - 120)/12)
    static constexpr int kPitchRatioCentre = 120;
    static constexpr int kTanCount = 8192;      // tan over [0, pi/2)
    static constexpr int kSineCount = 8192;     // sin over one turn, plus a guard point
    static constexpr int kSemitoneLowest = -48; // semitoneRatios covers -48 ... 71
    static constexpr int kSemitoneCount = 120;

    HeapArray<float> pitchRatios;
    HeapArray<float> tanTable;
    HeapArray<float> sineTable;             // kSineCount + 1 points, the last equal to the first
    std::array<float, 128> velocityTable{}; // v / 127
    std::array<float, kSemitoneCount> semitoneRatios{}; // indexed by offset - kSemitoneLowest

    // Builds the allocated tables; false when memory runs out (release frees what was built).
    [[nodiscard]] bool build() noexcept;
    void release() noexcept;

    float semitoneRatio(int offset) const noexcept
    {
        return semitoneRatios[static_cast<std::size_t>(offset - kSemitoneLowest)];
    }
};

// (2^(1/12))^k in double precision by repeated squaring, as the ratio tables are built.
double semitonePower(int k) noexcept;

// Fills a pitch-ratio table of kPitchRatioCount entries; false when memory runs out. For a
// component that is lent no table.
[[nodiscard]] bool buildPitchRatios(HeapArray<float>& table) noexcept;

// The frequency ratio of an offset in semitones, at most kPitchRatioCentre either way: the
// entries either side of the offset truncated toward zero, interpolated linearly.
inline float interpolatePitchRatio(const float* table, float semitones) noexcept
{
    const float whole = static_cast<float>(static_cast<int>(semitones));
    const int i = EngineTables::kPitchRatioCentre + static_cast<int>(whole);
    const float u = semitones - whole;
    if (u == 0.0f)
        return table[i];
    return (1.0f - u) * table[i] + u * table[i + 1];
}

// Note number to frequency in Hz: notes 21-127 are 440 * 2^((n - 69)/12) cut to two decimals
// (four of them rounded instead); notes below 21 hold 1.0.
extern const std::array<float, 128> kNoteFrequencies;

// Modulation-wheel depth at amounts 0, 0.1, ... 1.0.
extern const std::array<float, 11> kWheelCurve;
