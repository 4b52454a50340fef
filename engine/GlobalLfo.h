#pragma once

#include "EngineConstants.h"
#include "InputSlots.h"
#include "SignalBuffer.h"

#include <cstdint>

struct LfoSettings
{
    int32_t waveform;       //  0 waveform code 64-70
    float rateHz;           //  1
    int32_t block;          //  2
    int32_t history;        //  3
    int32_t voiceState;     //  4
    int32_t voiceCount;     //  5
    int32_t voice;          //  6
    int32_t tempoSync;      //  7
    float tempo;            //  8 beats a minute
    float noteValue;        //  9 negative = division
    int32_t sineTableSize;  // 10
    const float* sineTable; // 11 lent by the engine, null = build one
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

// Waveform codes.
enum LfoWaveform : int32_t
{
    kLfoSine = 64,
    kLfoSquare = 65,     // 1 during the rising half, 0 during the falling half
    kLfoRisingSaw = 66,  // -1 to +1
    kLfoFallingSaw = 67, // +1 to -1
    kLfoTriangle = 68,
    kLfoRandomBlock = 69, // a new random value every block
    kLfoRandomHeld = 70,  // a random value held for one period
};

// The single low-frequency oscillator shared by every voice: one value per block. Its rate and
// amount inputs average the modulation of the voices that play.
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
    const SignalRecord& outputRecord() const noexcept { return output.record(); }
    float frequency() const noexcept { return frequencyHz; }
    int playingVoices() const noexcept { return playingCount; }

private:
    void recompute() noexcept;

    float sampleRate = kInitialSampleRate;
    float samplesPerMs = kInitialSampleRate / 1000.0f;
    int block = kEngineBlockSize;
    int voiceCount = kNumVoices;
    SignalBuffer output;
    int uses = 0;
    bool inUse = false;
    bool clearPending = false;
    InputSlots rateInputs[kNumVoices];
    InputSlots amountInputs[kNumVoices];
    bool playing[kNumVoices] = {};
    int playingCount = 0;
    float normaliser = 1.0f;

    const float* sine = nullptr;
    int sineSize = 0;
    HeapArray<float> ownSine;

    // Settings.
    int32_t waveform = kLfoSine;
    float rateHz = 0.1f;
    int32_t tempoSync = 0;
    float tempo = 120.0f;
    float noteValue = 1.0f;

    // State.
    float frequencyHz = 0.1f;
    float period = 10.0f;
    float pulseWidth = 0.5f;
    float slopeDown = 0.0f, slopeUp = 0.0f, switchLevel = 0.0f;
    float phase = 0.0f;
    double ramp = 0.0, rampOutput = 0.0;
    bool rampHigh = false;
    float heldRandom = 0.0f;
    float randomTime = 0.0f;
    double chaos = 0.1;
    double chaosMultiplier = 0.9999999;
    float smoothedAmount = 1.0f;
    float amountCoefficient = 0.0f;
    bool recomputeRequested = true;
};
