#pragma once

#include "EngineConstants.h"
#include "HeapArray.h"
#include "InputSlots.h"
#include "SignalBuffer.h"
#include "VoiceOutputs.h"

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

// Output kinds of takeOutput, and input kinds of attachInput.
enum OscillatorPort : int32_t
{
    kOscSyncInput = 7,
    kOscModSectionInput = 9,
    kOscBendInput = 10,
    kOscFmInput = 11,
    kOscPwmInput = 12,
    kOscAudioOutput = 6,
    kOscSyncOutput = 7,
};

// Empty entries of a sync output's tick buffer.
constexpr int32_t kNoSyncTick = -300000;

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

    // Matrix side. takeOutput counts a use of the voice's audio (kind 6) or sync (kind 7)
    // output; attachInput answers 0 when attached, 1 when refused (a full six-slot input, or a
    // kind the bank has not). A sync input keeps only sync records and still answers 0.
    SignalRecord* takeOutput(int32_t kind, int voice) noexcept;
    void releaseOutput(int32_t kind, int voice) noexcept;
    int attachInput(int32_t kind, const SignalRecord* record, int voice, int32_t key) noexcept;
    void detachInput(int32_t kind, int voice, int32_t key) noexcept;
    void setSelfModulation(bool on) noexcept { selfModulation = on; }

    int outputUses(int32_t kind, int voice) const noexcept;
    int inputCount(int32_t kind, int voice) const noexcept;
    bool selfModulationOn() const noexcept { return selfModulation; }

private:
    int instance = -1;
    int block = kEngineBlockSize;
    int history = 0;
    float sampleRate = kInitialSampleRate;
    bool selfModulation = false;
    VoiceOutputs audio;
    VoiceOutputs sync;
    HeapArray<int32_t> syncTicks[kNumVoices];
    SingleInput syncInput[kNumVoices];
    SingleInput modSectionInput[kNumVoices];
    SingleInput bendInput[kNumVoices];
    InputSlots fmInputs[kNumVoices];
    InputSlots pwmInputs[kNumVoices];
};
