#pragma once

#include "EngineConstants.h"
#include "InputSlots.h"
#include "SignalBuffer.h"
#include "VoiceOutputs.h"

#include <cstdint>

struct AmpSettings
{
    int32_t voiceCount; // 0
    int32_t block;      // 1 init
    int32_t history;    // 2 init
    int32_t voice;      // 3
    int32_t voiceState; // 4
    float volume;       // 5
    int32_t unused6;    // 6
    int32_t unused7;    // 7
    int32_t unused8;    // 8
    int32_t saturation; // 9
};

enum AmpCode : int32_t
{
    ampSetVoiceCount = 100, // also the init code that takes the sizes from the settings
    ampSetVoiceState = 101,
    ampSetVolume = 102,
    ampSetSaturation = 105,
};

// Output kinds of VoiceAmp::output, and input kinds of the matrix side.
enum AmpOutput : int32_t
{
    kAmpMainOutput = 2,
    kAmpSecondOutput = 3,
};

enum AmpInput : int32_t
{
    kAmpAudioInput = 1,
    kAmpLevelInput = 4,
    kAmpContourInput = 5,
};

// The voice amplifier: shapes each voice by the loudness contour; its main output is what the
// engine sums into the stereo output.
class VoiceAmp
{
public:
    VoiceAmp();
    [[nodiscard]] int init(const AmpSettings& s, int code, int sampleRate);
    int set(const AmpSettings& s, AmpCode code) noexcept; // audio thread
    void setSampleRate(float rate) noexcept;
    void process() noexcept; // audio thread
    void release() noexcept;

    // The record of one voice's output of the given kind (voice limited to 0-31). Counts a use,
    // which is never counted down: the engine takes every main output for its voice sum.
    SignalRecord& output(AmpOutput kind, int voice) noexcept;

    // Matrix side: the audio input, the contour and six level-modulation slots.
    int attachInput(int32_t kind, const SignalRecord* record, int voice) noexcept;
    void detachInput(int32_t kind, int voice) noexcept;
    int attachMod(int32_t kind, const SignalRecord* record, int voice, int32_t key) noexcept;
    void detachMod(int32_t kind, int voice, int32_t key) noexcept;

    int outputUses() const noexcept { return outputCount; }
    const SignalRecord& outputRecord(AmpOutput kind, int voice) const noexcept
    {
        const int v = clampVoice(voice);
        return kind == kAmpSecondOutput ? secondOut[v].record() : mainOut[v].record();
    }
    int inputCount(int32_t kind, int voice) const noexcept;

private:
    float sampleRate = kInitialSampleRate;
    SignalBuffer mainOut[kNumVoices];
    SignalBuffer secondOut[kNumVoices];
    int outputCount = 0;
    SingleInput audioInput[kNumVoices];
    SingleInput contourInput[kNumVoices];
    InputSlots levelInputs[kNumVoices];
};
