#pragma once

#include "EngineConstants.h"
#include "SignalBuffer.h"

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

// Output kinds of VoiceAmp::output.
enum AmpOutput : int32_t
{
    kAmpMainOutput = 2,
    kAmpSecondOutput = 3,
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

    // The record of one voice's output of the given kind (voice limited to 0-31).
    SignalRecord& output(AmpOutput kind, int voice) noexcept;

private:
    float sampleRate = kInitialSampleRate;
    SignalBuffer mainOut[kNumVoices];
    SignalBuffer secondOut[kNumVoices];
};
