#pragma once

#include "EngineConstants.h"
#include "HeapArray.h"
#include "InputSlots.h"
#include "VoiceOutputs.h"

#include <cstdint>

struct ContourSettings
{
    int32_t voiceCount;    //  0
    int32_t block;         //  1
    int32_t contourNumber; //  2: 1 filter contour, 2 loudness contour
    int32_t history;       //  3
    int32_t unused4;       //  4
    float attackMs;        //  5
    float decayMs;         //  6
    float thirdValue;      //  7 negative = hold at the sustain level
    float fourthValue;     //  8 not used
    float fifthValue;      //  9 not read
    float sustainLevel;    // 10
    int32_t voice;         // 11
};

enum ContourCode : int32_t
{
    contourStartAttack = 50,
    contourSetVoiceCount = 52, // also the init code that takes the sizes from the settings
    contourForceIdle = 53,
    contourSetTimes = 54,
};

// Stage codes of one voice.
enum ContourStage : int32_t
{
    kStageAttackRequested = 65,
    kStageAttack = 66,
    kStageDecay = 67,
    kStageSustain = 68,
    kStageRelease = 70,
    kStageFinished = 72,
    kStageIdle = 73,
};

// Input kinds of attachInput.
enum ContourInput : int32_t
{
    kContourGateInput = 1, // attachGate
    kContourSustainInput = 3,
    kContourAttackInput = 4,
    kContourDecayInput = 5,
    kContourLevelInput = 7,
};

// Attack, decay, sustain and release contour of all voices; the engine holds two of them (the
// filter contour, number 1, and the loudness contour, number 2, whose stage tells the engine when
// a voice has ended). Each stage is a one-pole segment aiming past its goal (above the peak,
// below the sustain level, below zero) and switches when the goal is crossed, so every segment
// ends in finite time with a curved approach. A voice's gate, read from its kind-2 gate record
// once a block, starts the attack or the release. The output record is marked constant over the
// block but carries one value per sample: the filter and the amplifier read every sample.
class ContourGenerator
{
public:
    ContourGenerator();
    [[nodiscard]] int init(const ContourSettings& s, int code, int sampleRate);
    int set(const ContourSettings& s, ContourCode code) noexcept; // audio thread
    void setSampleRate(float rate) noexcept;
    void process() noexcept; // audio thread
    void release() noexcept;

    // kStageIdle while the instance is not in use.
    int32_t stage(int voice) const noexcept
    {
        return inUse ? stages[clampVoice(voice)] : kStageIdle;
    }
    void setReleaseSwitch(int on) noexcept;
    void setSustainHold(int on) noexcept;

    // Matrix side: the gate, and the sustain, attack, decay and level modulation inputs of six
    // slots each; attachInput answers 0 attached, 1 when full or of another kind. A gate record
    // is read for its kind and its events when it is attached.
    SignalRecord* takeOutput(int voice) noexcept;
    void releaseOutput(int voice) noexcept;
    void attachGate(const SignalRecord* record, int voice) noexcept;
    void detachGate(int voice) noexcept;
    int attachInput(int32_t kind, const SignalRecord* record, int voice, int32_t key) noexcept;
    void detachInput(int32_t kind, int voice, int32_t key) noexcept;

    int outputUses(int voice) const noexcept { return outputs.uses(voice); }
    const SignalRecord& outputRecord(int voice) const noexcept
    {
        return outputs[clampVoice(voice)].record();
    }
    int inputCount(int32_t kind, int voice) const noexcept;

    // Whether decaying voices run side by side in vector lanes (off: one voice at a time, sample
    // by sample). On after construction; either way the output is the same to the last bit.
    void setDecayLanes(bool on) noexcept { decaysInLanes = on; }

private:
    InputSlots* modulationInputs(int32_t kind, int voice) noexcept;
    void setStartValues() noexcept;
    void computeCoefficients(int voice) noexcept;
    void readGate(int voice) noexcept;
    void startAttack(int voice) noexcept;
    void modulate(int voice) noexcept;
    void runStage(int voice) noexcept;
    void moveHistory(int voice) noexcept; // before a block is written
    void attackSegment(int voice, float* out) noexcept;
    // Decay and sustain: the voices are queued while the block runs, then decay side by side.
    void queueDecay(int voice, float* out) noexcept;
    void runDecays() noexcept;
    void decaySegment(int voice, float* out, int32_t reached) noexcept; // without the lanes
    void releaseSegment(int voice, float* out) noexcept;

    // Set by the engine and the matrix.
    float sampleRate = kInitialSampleRate;
    float samplesPerMs = kInitialSampleRate / 1000.0f;
    int voiceCount = 1;
    int block = kEngineBlockSize;
    double overshoot = 1.05; // the attack aims this far past its peak
    int releaseSwitch = 1;
    int sustainHold = 0;
    bool inUse = false;
    bool clearRequested = false;

    // Per voice: the times and levels of cmdContour, and the coefficients made from them.
    float sustainLevel[kNumVoices];
    float attackMs[kNumVoices];
    float decayMs[kNumVoices];
    bool holdFlag[kNumVoices];
    // The hold flags set since the last block: a change of the release switch that the next
    // block sees keeps them, so a sound whose settings set both keeps the hold it asks for.
    bool holdSinceBlock[kNumVoices];
    double attackSet[kNumVoices];
    double decaySet[kNumVoices];
    double fastRelease[kNumVoices];

    // Per voice, derived once a block from the modulation inputs.
    double sustain[kNumVoices]; // S
    double level[kNumVoices];   // L
    double attackInUse[kNumVoices];
    double decayInUse[kNumVoices];
    double releaseInUse[kNumVoices];

    // Per voice signal state.
    int32_t stages[kNumVoices];
    int32_t lastGate[kNumVoices];
    bool blockWritten[kNumVoices];
    double y[kNumVoices];
    double peakScale[kNumVoices];

    // The voices of this block in decay or sustain, and their output blocks.
    int decayCount = 0;
    int decayVoices[kNumVoices] = {};
    float* decayBlocks[kNumVoices] = {};
    // A voice held at its goal: the blocks in a row filled with the same value, up to the
    // number that leaves its history and block all that value.
    int restingBlocks[kNumVoices] = {};
    float restingValue[kNumVoices] = {};
    int blocksToRest = 2;
    HeapArray<float> laneStorage; // the decaying lanes' samples, [group][sample][lane]
    HeapArray<float> spareRow;    // where the spare lanes write
    bool decaysInLanes = true;

    VoiceOutputs outputs;
    SingleInput gateInput[kNumVoices];
    const GateEvent* gateEvent[kNumVoices] = {}; // the gate record's events, or null
    InputSlots sustainInputs[kNumVoices];
    InputSlots attackInputs[kNumVoices];
    InputSlots decayInputs[kNumVoices];
    InputSlots levelInputs[kNumVoices];
};
