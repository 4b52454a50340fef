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

// One shared white or pink noise stream per block, read by each voice at its own delay: voice v
// reads the stream v samples late, so stacked voices never sum the same noise.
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
    const SignalRecord& output(int voice) const noexcept { return outputs[clampVoice(voice)]; }

private:
    float sampleRate = kInitialSampleRate;
    int voiceCount = 1;
    int block = kEngineBlockSize;
    int history = 0;
    HeapArray<float> shared; // history + 32 + block samples
    SignalRecord outputs[kNumVoices]{};
    int32_t states[kNumVoices]{};
    int uses = 0;
    bool inUse = false;
    bool clearPending = false;
    int32_t noiseType = 3;
    double chaos = 0.1;
    double pink[7] = {}; // b0 ... b5 and the delayed term b6
    double dcState = 0.0;
};
