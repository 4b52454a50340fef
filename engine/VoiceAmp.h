#pragma once

#include "EngineConstants.h"
#include "HeapArray.h"
#include "InputSlots.h"
#include "OversampledSaturator.h"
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

// The voice amplifier behind the filter. Per voice it removes the DC from its (inverted) audio
// input, multiplies it by the contour (at most 1), a smoothed level-modulation factor and the
// common volume, optionally saturates it, and offers the result as its main output, which the
// engine sums into the stereo output; a low-passed copy is the second output. It runs while at
// least one input is attached and one output taken.
class VoiceAmp
{
public:
    VoiceAmp();
    [[nodiscard]] int init(const AmpSettings& s, int code, int sampleRate);
    int set(const AmpSettings& s, AmpCode code) noexcept; // audio thread
    void setSampleRate(float rate) noexcept;
    void process() noexcept; // audio thread
    void release() noexcept;
    // The saturator in its plain one-voice kernel (see OversampledSaturator).
    void setPlainSaturator(bool on) noexcept { saturator.setPlainKernel(on); }
    // The lanes' arithmetic one lane at a time, sample by sample, instead of in vectors.
    void setPlainLanes(bool on) noexcept { plainLaneKernels = on; }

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

    // Playing voices run side by side in lanes, in groups of this many.
    static constexpr int kLaneGroup = 8;

    // What the kernels read and write: the signals laid out by group, [group][sample][lane of
    // the group], so that the lanes of one group at one sample lie side by side; the states and
    // constants per lane.
    struct LaneSignals
    {
        float* input;        // the audio input
        float* gain;         // the contour, not yet held at 1
        float* main;         // the main output
        float* second;       // the second output
        float* target;       // the level factor's target
        float* level;        // the level factor
        float* dc;           // the DC blocker's state
        const int32_t* mute; // all bits set in the lanes of voices without an audio input
        float* lastIn;       // the second output's last input
        float* lastOut;      // and last output
        float coefficient, keep, take, scale, pole, lowPassScale;
        int block;
    };

private:
    static constexpr int kLaneArrays = 4;
    static constexpr int kSpareRows = 3; // zeros, ones, and where spare lanes write

    bool active() const noexcept { return audioInputs > 0 && outputCount > 0; }
    void setStartValues() noexcept;
    // Per playing voice, in voice order, before and after the lanes run.
    void prepareLane(int voice, int lane) noexcept;
    void clearLane(int lane) noexcept;
    // The main outputs of the playing voices, in their lanes, in place.
    void saturateLanes(int count, int groups) noexcept;
    void finishLane(int voice, int lane) noexcept;
    float* zerosRow() noexcept;
    float* onesRow() noexcept;
    float* spareRow() noexcept;
    void silence(int voice) noexcept;

    // Set by the engine.
    float sampleRate = kInitialSampleRate;
    int voiceCount = 1;
    int block = kEngineBlockSize;
    float volumeTarget = 1.0f;
    bool saturation = false;
    bool plainLaneKernels = false;
    int32_t states[kNumVoices];
    uint32_t playing = 0; // bit v: states[v] is playing
    uint32_t dcHeld = 0;  // bit v: dcState[v] is not 0

    // Derived. The DC blocker's and the second output's coefficients keep the values of the
    // rate that init had.
    float smoothingCoefficient = 0.0f;      // per sample, 5 ms
    float blockSmoothingCoefficient = 0.0f; // per block, 5 ms
    float dcKeep = 0.0f;                    // a = 10^(-40/R), corner about 14.7 Hz at 44100 Hz
    float dcTake = 0.0f;                    // 1 - a
    float lowPassPole = 0.0f;               // p = 1 - R/400
    float lowPassScale = 0.0f;              // q = 1/(2 - p)

    // Signal state.
    float volume = 1.0f;
    float levelFactor[kNumVoices];
    float levelSum[kNumVoices];  // the level inputs' sum at the last block
    float levelGoal[kNumVoices]; // and the factor's target it gave
    float dcState[kNumVoices];
    float lastMain[kNumVoices];
    float lastSecond[kNumVoices];
    OversampledSaturator saturator;
    HeapArray<float> laneStorage; // kLaneArrays arrays of block * kNumVoices, the spare rows
    LaneSignals lanes{};
    // The voices in lanes for one block, their blocks, and their states in lane order.
    int laneVoice[kNumVoices] = {};
    const float* inputRows[kNumVoices] = {};
    const float* gainRows[kNumVoices] = {};
    float* mainRows[kNumVoices] = {};
    float* secondRows[kNumVoices] = {};
    int32_t muteLane[kNumVoices] = {};
    float levelTarget[kNumVoices] = {};
    float levelState[kNumVoices] = {};
    float dcLane[kNumVoices] = {};
    float inLane[kNumVoices] = {};  // the second output's last input
    float outLane[kNumVoices] = {}; // and last output

    int audioInputs = 0;
    bool clearMark = false;
    SignalBuffer mainOut[kNumVoices];
    SignalBuffer secondOut[kNumVoices];
    int outputCount = 0;
    SingleInput audioInput[kNumVoices];
    SingleInput contourInput[kNumVoices];
    InputSlots levelInputs[kNumVoices];
};
