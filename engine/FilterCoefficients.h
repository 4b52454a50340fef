#pragma once

// The ladder filter's coefficient maker: the correction table read at a cutoff and an emphasis,
// and the coefficients the ladder runs at for the corner, feedback and gain it gives. A cutoff
// that moves sample by sample is read in runs, sample by sample or (with AVX2) eight samples at
// a time by gathers; both give the same values to the last bit.

#include "EngineConstants.h"

// What the correction table gives at one cutoff: the corner is 2 pi hz / divisor.
struct FilterTableReading
{
    float hz;
    float feedback;
    float gain;
    double divisor;
};

// The ladder's coefficients at a corner: input gain g, feedback k, and the sections' pole p and
// scale q at eight times the sample rate.
struct LadderCoefficients
{
    double g, k, p, q;
};

class FilterCoefficients
{
public:
    static constexpr int kRun = 48; // samples of a run of a moving cutoff, at most
    static constexpr float kLowestCutoffHz = 10.0f;

    // The corner in radians per second, the feedback factor and the input gain.
    struct Correction
    {
        double omega;
        float feedback;
        float gain;
    };

    void setRate(float sampleRate) noexcept;
    void setRatioTable(const float* table) noexcept { ratioTable = table; } // lent, 241 entries
    void setGatheredReadings(bool on) noexcept { gathers = on; }            // only where AVX2 runs
    bool gatheredReadings() const noexcept { return gathers; }

    // The pitch ratio of an offset in semitones, held within +-120.
    float ratio(float semitones) const noexcept;
    // At cutoff f (Hz) and emphasis e (0-4).
    Correction correction(float f, float e) const noexcept;
    LadderCoefficients at(float f, float e) const noexcept;
    // The coefficients of `count` (at most kRun) samples of `cutoff` moved by m[n] semitones;
    // kRun of each are written, the spare ones copies of the last.
    void follow(const float* m, int count, float cutoff, float e, double* g, double* k, double* p,
                double* q) const noexcept;

private:
    float sampleRate = kInitialSampleRate;
    float tableScale = 1.0f; // the table's rate over ours: f is looked up at f * tableScale
    const float* ratioTable = nullptr;
    bool gathers = false;
};
