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
    static constexpr int kBranchTaps = 32; // of the interpolator's branches, each sample
    static constexpr int kHistory = 32;    // input samples, and values of each branch, kept

    OversampledSaturator() = default;
    OversampledSaturator(const OversampledSaturator&) = delete;
    OversampledSaturator& operator=(const OversampledSaturator&) = delete;

    [[nodiscard]] int init(int sampleRate); // 0, or 1 when memory runs out
    void release() noexcept;
    // Replaces every sample of the voice's block by its saturated value, times `outputScale`:
    // the lanes' kernel with the voice alone in a lane. Audio thread.
    void process(float* block, int count, int voice, float outputScale = 1.0f) noexcept;
    // The same for voices side by side in `groups` groups of eight lanes, each group `count`
    // samples laid out [sample][lane], one group after the other, for callers that hold their
    // voices in vector lanes. voices[l] names lane l's voice (distinct voices); a lane named -1
    // runs from silence. A voice's history stays with its lane from call to call while the
    // voice keeps it. Audio thread.
    static constexpr int kLaneWidth = 8;
    void processLanes(float* lanes, int count, int groups, const int* voices,
                      float outputScale) noexcept;
    void resetVoice(int voice) noexcept; // audio thread

    // Runs both entries through the plain one-voice kernel, sample by sample, instead of the
    // lanes' kernel: the reference they are tested against. Off after construction.
    void setPlainKernel(bool on) noexcept { plainKernel = on; }
    // Runs each group of eight lanes in one pass of AVX-512's wide vectors (on after init where
    // the processor has them), or, off, as two quads of four lanes. Both give the same bits.
    void setEightLaneKernel(bool on) noexcept;

    // The filter, and the arctangent curve as a table over -10 ... +10.
    static const double* coefficients() noexcept;
    static const float* curve() noexcept;

private:
    // Per voice, oldest first: the last kHistory input samples, and the last kHistory shaped
    // values of the interpolator's even and odd branch (the decimator's input, two a sample).
    float* inputHistory(int voice) noexcept;
    float* evenHistory(int voice) noexcept;
    float* oddHistory(int voice) noexcept;

    // Lanes in groups of four: [quad][the three histories][kHistory][lane], and which voice's
    // history each lane holds (-1 none), and each voice's lane (-1 none).
    double* quadHistory(int slot) noexcept;
    void fillSlot(int slot, int voice) noexcept; // from the voice's rows, or zeros for -1
    void leaveSlot(int slot) noexcept;           // back to the voice's rows
    void processLanesPlain(float* lanes, int count, int slots, const int* voices,
                           float outputScale) noexcept;

    float sampleRate = kInitialSampleRate;
    HeapArray<float> storage; // [voice][the three histories][kHistory]
    HeapArray<double> laneStorage;
    int slotVoice[kNumVoices] = {}; // both set to -1 by release, which init runs first
    int voiceSlot[kNumVoices] = {};
    bool plainKernel = false;
    bool eightLanes = false;
};
