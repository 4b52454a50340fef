#pragma once

#include "EngineConstants.h"
#include "InputSlots.h"
#include "VoiceOutputs.h"

#include <cstdint>

// A table the engine lends: pointer, size and the angle range it spans.
struct LentTable
{
    const float* values;
    int32_t size;
    float startAngle;
    float endAngle;
};

struct FilterSettings
{
    int32_t voiceCount;       //  0
    int32_t block;            //  1 init
    int32_t history;          //  2 init
    int32_t voice;            //  3
    int32_t voiceState;       //  4
    float cutoffHz;           //  5
    float emphasis;           //  6 0-4
    float modDepth;           //  7 modulation wheel depth
    float contourAmount;      //  8
    float driftCoefficient;   //  9
    float driftAmount;        // 10
    const float* ratioTable;  // 11 lent by the engine, null = build one
    int32_t ratioTableSize;   // 12
    LentTable tanTable;       // 13-16 kept, not used for processing
    LentTable sineTable;      // 17-20 kept, not used for processing
};

enum FilterCode : int32_t
{
    fltInit = 2,
    fltSetCutoff = 3,
    fltSetVoiceState = 4,
    fltSetContourAmount = 6,
    fltSetModDepth = 7,
    fltSetVoiceCount = 8,
    fltMonoHandling = 9,
    fltPolyHandling = 10,
    fltSetDrift = 11,
};

// Input kinds of attachMod and detachMod.
enum FilterInput : int32_t
{
    kFilterModSectionInput = 16,
    kFilterContourInput = 18,
    kFilterCutoffInput = 20,
    kFilterEmphasisInput = 21,
    kFilterAudioInput = 23, // detachMod only; attachInput sets it
};

// The four-pole ladder low-pass filter of every voice.
class LadderFilter
{
public:
    LadderFilter();
    [[nodiscard]] int init(const FilterSettings& s, int code, int sampleRate);
    int set(const FilterSettings& s, FilterCode code) noexcept; // audio thread
    void setSampleRate(float rate) noexcept;
    void process() noexcept; // audio thread
    void release() noexcept;

    // Matrix side: one audio input and the modulation inputs; answers 0 attached, 1 refused.
    SignalRecord* takeOutput(int voice) noexcept;
    void releaseOutput(int voice) noexcept;
    int attachInput(const SignalRecord* record, int voice) noexcept;
    int attachMod(int32_t kind, const SignalRecord* record, int voice, int32_t key) noexcept;
    void detachMod(int32_t kind, int voice, int32_t key) noexcept;

    int outputUses(int voice) const noexcept { return outputs.uses(voice); }
    const SignalRecord& outputRecord(int voice) const noexcept
    {
        return outputs[clampVoice(voice)].record();
    }
    int inputCount(int32_t kind, int voice) const noexcept;

private:
    float sampleRate = kInitialSampleRate;
    VoiceOutputs outputs;
    SingleInput audioInput[kNumVoices];
    SingleInput modSectionInput[kNumVoices];
    SingleInput contourInput[kNumVoices];
    InputSlots cutoffInputs[kNumVoices];
    InputSlots emphasisInputs[kNumVoices];
};
