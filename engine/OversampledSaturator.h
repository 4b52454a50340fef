#pragma once

// Soft clipping at twice the sample rate: each voice's block goes through a 2x interpolator, an
// arctangent curve and a 2x decimator that share one 66-tap low-pass filter. One instance
// serves 32 voices, each with its own filter histories.

#include "EngineConstants.h"
#include "HeapArray.h"

class OversampledSaturator
{
public:
    static constexpr int kTaps = 66;
    static constexpr int kRing = 512; // mirrored: the latest 256 samples lie contiguously

    OversampledSaturator() = default;
    OversampledSaturator(const OversampledSaturator&) = delete;
    OversampledSaturator& operator=(const OversampledSaturator&) = delete;

    [[nodiscard]] int init(int sampleRate); // 0, or 1 when memory runs out
    void release() noexcept;
    // Replaces every sample of the voice's block by its saturated value. Audio thread.
    void process(float* block, int count, int voice) noexcept;
    void resetVoice(int voice) noexcept;

    // The filter, and the arctangent curve as a table over -10 ... +10.
    static const double* coefficients() noexcept;
    static const float* curve() noexcept;

private:
    // Each ring's position runs over 256 ... 511; every sample is also written 256 earlier.
    struct Rings
    {
        float* input;
        float* output;
        int inputAt;
        int outputAt;
    };

    float sampleRate = kInitialSampleRate;
    HeapArray<float> storage;
    Rings voices[kNumVoices]{};
};
