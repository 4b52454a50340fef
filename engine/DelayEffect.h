#pragma once

#include "EngineConstants.h"

#include <cstdint>

struct DelaySettings
{
    float timeMs;      // 0
    float noteValue;   // 1 negative = division
    float feedback;    // 2
    int32_t tempoSync; // 3
    float tempo;       // 4 beats a minute
    float mix;         // 5
};

enum DelayCode : int32_t
{
    delaySetLeft = 22,
    delaySetRight = 23,
    delaySetMix = 24,
};

// Tempo-synchronised stereo delay on the voice sum, in place on both blocks.
class DelayEffect
{
public:
    DelayEffect();
    [[nodiscard]] int init(int sampleRate, int block);
    int set(const DelaySettings& s, DelayCode code) noexcept; // audio thread
    void setSampleRate(float rate) noexcept;
    void process(float* left, float* right) noexcept; // audio thread: one block in place
    void clear() noexcept;                            // zeroes both lines
    void release() noexcept;

private:
    float sampleRate = kInitialSampleRate;
};
