#pragma once

#include "EngineConstants.h"
#include "InputSlots.h"
#include "SignalBuffer.h"

#include <cstdint>

struct LfoSettings
{
    int32_t waveform;        //  0 waveform code 64-70
    float rateHz;            //  1
    int32_t block;           //  2
    int32_t history;         //  3
    int32_t voiceState;      //  4
    int32_t voiceCount;      //  5
    int32_t voice;           //  6
    int32_t tempoSync;       //  7
    float tempo;             //  8 beats a minute
    float noteValue;         //  9 negative = division
    int32_t sineTableSize;   // 10
    const float* sineTable;  // 11 lent by the engine, null = build one
};

enum LfoCode : int32_t
{
    lfoSetAll = 1,
    lfoSetVoiceState = 4,
    lfoSetVoiceCount = 5, // also the init code that takes the sizes from the settings
};

// Input kinds of attachInput: the rate and amount modulation of the playing voices.
enum LfoInput : int32_t
{
    kLfoRateInput = 80,
    kLfoAmountInput = 81,
};

// The single low-frequency oscillator shared by every voice: one value per block.
class GlobalLfo
{
public:
    GlobalLfo();
    [[nodiscard]] int init(const LfoSettings& s, int code, int sampleRate);
    int set(const LfoSettings& s, LfoCode code) noexcept; // audio thread
    void setSampleRate(float rate) noexcept;
    void process() noexcept; // audio thread
    void release() noexcept;

    // Matrix side: one output for every voice; six rate and six amount slots per voice.
    SignalRecord* takeOutput() noexcept;
    void releaseOutput() noexcept;
    int attachInput(int32_t kind, const SignalRecord* record, int voice, int32_t key) noexcept;
    void detachInput(int32_t kind, int voice, int32_t key) noexcept;

    int outputUses() const noexcept { return uses; }
    int inputCount(int32_t kind, int voice) const noexcept;

private:
    float sampleRate = kInitialSampleRate;
    SignalBuffer output;
    int uses = 0;
    InputSlots rateInputs[kNumVoices];
    InputSlots amountInputs[kNumVoices];
};
