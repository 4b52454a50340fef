#pragma once

#include "EngineConstants.h"
#include "HeapArray.h"
#include "SignalBuffer.h"

#include <cstdint>

// Settings record of the oscillator banks; the engine fills the words a call needs and leaves
// the others as they were. The word number of each field is in its comment.
struct OscillatorSettings
{
    int32_t voiceCount;         //  0 init, oscSetVoiceCount
    int32_t voice;              //  1 per-voice codes
    float frequencyHz;          //  2 oscSetPitch
    float waveValue;            //  3 oscSetPitch: pulse width 0-0.99
    int32_t voiceState;         //  4 oscSetPitch
    int32_t saw;                //  5 oscSetWaves
    int32_t pulse;              //  6 oscSetWaves
    int32_t triangle;           //  7 oscSetWaves
    int32_t sawTriangle;        //  8 oscSetWaves (oscillators 1 and 2)
    int32_t syncMode;           //  9 oscSetPitch
    int32_t unused10;           // 10
    float driftCoefficient;     // 11 oscSetDrift
    float driftAmount;          // 12 oscSetDrift
    float modDepth;             // 13 oscSetModDepth: modulation wheel depth
    float bendRangeOctaves;     // 14 oscSetBendRange
    int32_t lowFrequency;       // 15 oscSetPitch: 1 = low-frequency flag
    int32_t sharedVoice;        // 16 oscSetShared
    int32_t invertedSaw;        // 17 oscSetWaves; the pulse level mode for init
    int32_t sineTableSize;      // 18 init
    const float* sineTable;     // 19 init: lent by the engine, null = build one
    const float* ratioTable;    // 20 init: lent by the engine, null = build one
    int32_t ratioTableSize;     // 21 init
};

enum OscillatorCode : int32_t
{
    oscSetPitch = 3,
    oscSetDrift = 6,
    oscSetWaves = 10,
    oscSetVoiceCount = 11,
    oscSetBendRange = 13,
    oscSetModDepth = 14,
    oscSetShared = 15,
    oscMonoHandling = 16,
    oscPolyHandling = 17,
};

// Three band-limited oscillators per voice (saw, pulse, triangle), one bank per oscillator.
// Until the bank is built out it publishes silent outputs of the right shape.
class OscillatorBank
{
public:
    OscillatorBank();
    // 0, or 1 when memory runs out (everything allocated so far is released first).
    [[nodiscard]] int init(const OscillatorSettings& s, int sampleRate, int instance);
    int set(const OscillatorSettings& s, OscillatorCode code) noexcept; // audio thread
    void setSampleRate(float rate) noexcept;
    void process() noexcept; // audio thread: one block for all voices
    void release() noexcept;

    int blockLength() const noexcept { return block; }
    int historyLength() const noexcept { return history; }

private:
    int instance = -1;
    int block = kEngineBlockSize;
    int history = 0;
    float sampleRate = kInitialSampleRate;
    SignalBuffer audio[kNumVoices];
};
