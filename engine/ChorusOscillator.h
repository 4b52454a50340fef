#pragma once

#include "HeapArray.h"
#include "simd/RunReads.h"

#include <algorithm>
#include <cmath>

#include <cstdint>

struct ChorusOscillatorSettings
{
    float rate;             // 0 sample rate
    int32_t samplesPerTick; // 1
    int32_t sineTableSize;  // 2 points, without the guard point
    const float* sineTable; // 3 lent by the engine; null = build one
};

enum ChorusOscillatorCode : int32_t
{
    chorusOscSetFrequency = 113,
};

// A slow sine oscillator read from a table, and an exponential modulator on its value: at depth
// D the modulator lies between 4^-D and 4^D, 1 at the sine's zero crossings.
class ChorusOscillator
{
public:
    static constexpr int kSinePoints = 8192; // plus a guard point equal to the first
    static constexpr int kExpPoints = 8192;  // read over 0 ... 8190

    ChorusOscillator() = default;
    ChorusOscillator(const ChorusOscillator&) = delete;
    ChorusOscillator& operator=(const ChorusOscillator&) = delete;

    // 0, or 1 when a table cannot be allocated. A lent sine table of another size is not used.
    [[nodiscard]] int init(const ChorusOscillatorSettings& s);
    void release() noexcept;
    void setFrequency(ChorusOscillatorCode code, float hz) noexcept; // at least 1e-6 Hz
    void setSampleRate(float rate) noexcept;

    // Audio thread: advances the phase by one tick and reads the sine there.
    void tick() noexcept
    {
        step();
        readSine();
    }

    // Audio thread: `ticks` ticks at once, the sine read only at the last; the phase takes the
    // same steps as tick's.
    void advance(int ticks) noexcept
    {
        if (ticks <= 0)
            return;
        for (int t = 0; t < ticks; ++t)
            step();
        readSine();
    }

    // Audio thread: tick's step alone, for a run whose sines are read afterwards by readRun;
    // answers the phase it reached.
    double stepPhase() noexcept
    {
        step();
        return phase;
    }

    // Audio thread: the sine at each of `count` phases that stepPhase answered, and with
    // `modulators` its modulator at `depth`, as tick and modulator make them; the oscillator's
    // sine is left at the last, as tick leaves it. Eight or sixteen `reads` at a time (only
    // where simd::widestRunReads() allows them) take AVX2's or AVX-512's gathers and permutes,
    // in the same operations.
    void readRun(const double* __restrict phases, int count, float depth, float* __restrict sines,
                 float* __restrict modulators, simd::RunReads reads) noexcept;

    float value() const noexcept { return sine; }

    float modulator(float depth) const noexcept { return modulatorOf(sine, depth); }

private:
    void step() noexcept
    {
        phase += static_cast<double>(frequencyHz) * kSinePoints * secondsPerTick;
        // One turn back at a time, as any audible rate needs; a step of more than a turn is
        // taken back in whole turns at once, so no rate can keep the loop going. A phase that
        // is not a number starts again at 0.
        if (!(phase <= kSinePoints - 1))
        {
            phase -= kSinePoints;
            if (!(phase <= kSinePoints - 1))
            {
                phase -= kSinePoints * std::floor(phase / kSinePoints);
                if (phase > kSinePoints - 1)
                    phase -= kSinePoints;
                if (!std::isfinite(phase))
                    phase = 0.0;
            }
        }
    }

    void readSine() noexcept { sine = sineAt(phase); }

    float sineAt(double at) const noexcept
    {
        // Just past 8191 the phase comes back slightly below 0: point 0 and its neighbour then
        // extrapolate the sine's first slope, which is where the phase really is.
        const int i = static_cast<int>(at);
        const float f = static_cast<float>(at - i);
        return (1.0f - f) * sineTable[i] + f * sineTable[i + 1];
    }

    float modulatorOf(float of, float depth) const noexcept
    {
        // T[4095] = 1; 0 and 8190 hold 1/4 and 4. Held inside the table's read range also for
        // a depth below -1.
        constexpr float kCentre = 4095.0f;
        constexpr float kLast = 8190.0f;
        const float p = std::clamp(kCentre + kCentre * depth * of, 0.0f, kLast);
        const int i = static_cast<int>(p);
        const float f = p - static_cast<float>(i);
        const float* t = expTable.data();
        return (1.0f - f) * t[i] + f * t[i + 1];
    }

    float rate = 0.0f;
    int samplesPerTick = 1;
    double secondsPerTick = 0.0;
    float frequencyHz = 0.1f;
    double phase = 0.0;               // in table points; double, so that 0.02 Hz keeps its rate
    const float* sineTable = nullptr; // the lent table, or ownSine's
    HeapArray<float> ownSine;
    HeapArray<float> expTable;
    float sine = 0.0f;
};
