#pragma once

#include "EngineConstants.h"
#include "HeapArray.h"
#include "SignalRecord.h"

#include <cstdint>

struct NoiseSettings
{
    int32_t voiceCount; // 0
    int32_t block;      // 1
    int32_t history;    // 2
    int32_t voice;      // 3
    int32_t voiceState; // 4
    int32_t noiseType;  // 5: 3 white, any other value pink
};

enum NoiseCode : int32_t
{
    noiseSetVoiceCount = 36, // also the init code that takes the sizes from the settings
    noiseSetVoiceState = 38,
    noiseSetType = 39,
};

// One shared white or pink noise stream per block, read by each voice at its own delay.
class NoiseSource
{
public:
    NoiseSource();
    [[nodiscard]] int init(const NoiseSettings& s, int code, int sampleRate);
    int set(const NoiseSettings& s, NoiseCode code) noexcept; // audio thread
    void setSampleRate(float rate) noexcept;
    void process() noexcept; // audio thread
    void release() noexcept;

    // Matrix side: voice v reads the shared stream v samples late.
    SignalRecord* takeOutput(int voice) noexcept;
    void releaseOutput(int voice) noexcept;
    int outputUses() const noexcept { return uses; }

private:
    float sampleRate = kInitialSampleRate;
    HeapArray<float> shared; // history + 32 + block samples
    SignalRecord outputs[kNumVoices]{};
    int uses = 0;
};
