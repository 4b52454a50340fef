#pragma once

#include "EngineConstants.h"

#include <cstdint>

struct ChorusSettings
{
    float sampleRate;        //  0 init
    int32_t block;           //  1 init
    int32_t type;            //  2
    float speedHz;           //  3
    float depth;             //  4
    float offsetHz;          //  5 offset oscillator frequency
    float offsetScale;       //  6
    float delayScaleMs;      //  7
    float wetMix;            //  8 0-1
    int32_t sineTableSize;   //  9 init
    const float* sineTable;  // 10 init: the engine's table
};

enum ChorusCode : int32_t
{
    chorusSetAll = 25,
};

// Stereo chorus on the voice sum, in place on both blocks.
class ChorusEffect
{
public:
    ChorusEffect();
    [[nodiscard]] int init(const ChorusSettings& s);
    int set(const ChorusSettings& s, ChorusCode code) noexcept; // audio thread
    void setSampleRate(float rate) noexcept;
    void process(float* left, float* right) noexcept; // audio thread: one block in place
    void clear() noexcept;                            // zeroes both lines
    void release() noexcept;

private:
    float sampleRate = kInitialSampleRate;
};
