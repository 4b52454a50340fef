#pragma once

#include "ChorusOscillator.h"
#include "DelayLine.h"
#include "EngineConstants.h"
#include "simd/InstructionSets.h"

#include <cstdint>

struct ChorusSettings
{
    float sampleRate;       //  0 init
    int32_t block;          //  1 init
    int32_t type;           //  2 0 one tap a side, 1 two, any other value three
    float speedHz;          //  3
    float depth;            //  4 at most 1
    float offsetHz;         //  5 offset oscillator frequency
    float offsetScale;      //  6
    float delayScaleMs;     //  7
    float wetMix;           //  8 0-1
    int32_t sineTableSize;  //  9 init
    const float* sineTable; // 10 init: the engine's table
};

enum ChorusCode : int32_t
{
    chorusSetAll = 25,
};

// Stereo chorus on the voice sum, in place on both blocks. The mono sum of the input feeds one
// delay line; each side reads it at one to three taps of X * m(t) + its offset, where X is
// the delay scale and each m an exponential modulator of a slow sine (A, B at 0.707 of A's speed,
// C at half of B's). A fourth, very slow oscillator pushes the left and right offsets apart in
// opposite directions. The taps are read with inverted polarity and mixed with the dry input.
class ChorusEffect
{
public:
    ChorusEffect() = default;
    [[nodiscard]] int init(const ChorusSettings& s); // 0, or 1 when the line or a table is missing
    int set(const ChorusSettings& s, ChorusCode code) noexcept; // audio thread
    void setSampleRate(float rate) noexcept;
    void process(float* left, float* right) noexcept; // audio thread: one block in place
    void clear() noexcept;                            // zeroes the line
    // On: the taps and the oscillators' tables are read one sample at a time; off (the default
    // where the processor has AVX2): eight or sixteen samples' reads at a time, to the same bits.
    void setPlainReads(bool on) noexcept;
    void release() noexcept;

private:
    static constexpr float kLineMs = 1000.0f;

    void processSilent(float* left, float* right, int taps) noexcept;
    template <int kTaps, bool kSettled> void runLines(float* left, float* right) noexcept;

    // Set.
    int32_t type = 0;
    float wetTarget = 0.5f;
    float dryTarget = 0.5f;
    float depthTarget = 0.5f;
    float delayScaleTarget = 5.0f;
    float offsetScale = 0.1f;

    // Derived at init.
    float sampleRate = kInitialSampleRate;
    float samplesPerMs = kInitialSampleRate / 1000.0f;
    int block = kEngineBlockSize;
    float coefficient = 0.0f; // 4 ms at the rate given to init
    bool ready = false;       // the line and every table allocated
    simd::RunReads runReads = simd::widestRunReads();

    // Signal state.
    float wet = 0.5f;
    float dry = 0.5f;
    float depth = 0.5f;
    float delayScale = 5.0f; // X, in ms
    float modA = 0.0f;
    float modB = 0.0f;
    float modC = 0.0f;
    float offsetLeftMs = 0.0f;
    float offsetRightMs = 0.0f;
    DelayLine line; // the mono sum, read by both sides
    ChorusOscillator oscA, oscB, oscC, oscOffset;
};
