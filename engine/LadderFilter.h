#pragma once

#include "EngineConstants.h"
#include "FilterCoefficients.h"
#include "HeapArray.h"
#include "InputSlots.h"
#include "LadderKernel.h"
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
    int32_t voiceCount;      //  0
    int32_t block;           //  1 init
    int32_t history;         //  2 init
    int32_t voice;           //  3
    int32_t voiceState;      //  4
    float cutoffHz;          //  5
    float emphasis;          //  6 0-4
    float modDepth;          //  7 modulation wheel depth
    float contourAmount;     //  8
    float driftCoefficient;  //  9
    float driftAmount;       // 10
    const float* ratioTable; // 11 lent by the engine, null = build one
    int32_t ratioTableSize;  // 12
    LentTable tanTable;      // 13-16 kept, not used for processing
    LentTable sineTable;     // 17-20 kept, not used for processing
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

// The four-pole ladder low-pass filter of every voice: four one-pole sections in series, run
// four times per output sample, the fourth section's output fed back through an arctangent.
// Cutoff and emphasis come per voice and per block; the cutoff is modulated per sample in
// semitones by the filter contour, the cutoff slots and the modulation section. A correction
// table maps the nominal cutoff and emphasis to the coefficients the digital ladder needs.
class LadderFilter
{
public:
    LadderFilter();
    LadderFilter(const LadderFilter&) = delete;
    LadderFilter& operator=(const LadderFilter&) = delete;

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

    // The coefficients the ladder runs at, from the correction table: the corner in radians per
    // second, the feedback factor and the input gain at cutoff f (Hz) and emphasis e (0-4).
    double correctedOmega(float f, float e) const noexcept;
    float feedbackFactor(float f, float e) const noexcept;
    float inputGain(float f, float e) const noexcept;

    float cutoff(int voice) const noexcept { return cutoffHz[clampVoice(voice)]; }
    float emphasisOf(int voice) const noexcept { return emphasis[clampVoice(voice)]; }
    float smoothedCutoff(int voice) const noexcept { return smoothedHz[clampVoice(voice)]; }
    // The cutoff offset in semitones of the voice's last block, sample by sample.
    const float* cutoffModulation(int voice) const noexcept
    {
        return modulationOf(clampVoice(voice));
    }

    // Whether a cutoff that moves every sample reads its tables eight samples at a time with
    // AVX2 (when the processor has it: neighbouring entries by one load, others by gathers);
    // off, sample by sample. Both give the same values to the last bit.
    void setGatheredReadings(bool on) noexcept
    {
        coefficients.setGatheredReadings(on && canGather);
    }
    bool gatheredReadings() const noexcept { return coefficients.gatheredReadings(); }

    // Whether the lanes run in the kernel made for AVX2 (when the processor has it); off, in the
    // plain loops that serve other processors. Both give the same output to the last bit.
    void setVectorKernel(bool on) noexcept { vectorKernel = on && canGather; }
    bool vectorKernelOn() const noexcept { return vectorKernel; }

private:
    static constexpr int kModHistory = 2;
    static constexpr int kLaneArrays = 6;
    static constexpr int kStagedArrays = 4;

    // Per voice, in voice order: everything a lane needs for the block; false when the voice
    // needs no lane (its output is silence).
    bool prepareLane(int voice, int lane) noexcept;
    bool isSilent(int voice, const float* in) const noexcept;
    // Copies the first row of the lanes that hold their coefficients into every row.
    void fillSteadyLanes(int group) noexcept;
    void clearLane(int lane) noexcept;
    void sumCutoffModulation(int voice) noexcept;
    float sumEmphasisModulation(int voice) const noexcept;
    float* modulationOf(int voice) noexcept;
    const float* modulationOf(int voice) const noexcept;
    // The coefficients of every sample of the lane, for a block whose cutoff offset moves.
    void followOffset(const float* m, float e, int l) noexcept;
    // A moving lane's coefficients are written run by run into its own stretch of memory, one
    // array after another (gain, feedback, pole, scale), and handed over into the rows of
    // [sample][lane] four lanes at a time once every lane is prepared.
    std::size_t stagedStride() const noexcept;
    double* staged(int array, int lane) noexcept;
    void handOverStaged(int laneCount) noexcept;

    // What the engine sets.
    int voiceCount = kNumVoices;
    int block = kEngineBlockSize;
    bool monoHandling = false;
    float driftCoefficient = 2e-6f;
    float driftAmount = 1.0f;
    float cutoffHz[kNumVoices];
    float emphasis[kNumVoices];
    float contourAmount[kNumVoices]; // semitones per unit
    float modDepth[kNumVoices];      // semitones per unit
    int32_t state[kNumVoices];

    // Derived from it.
    float sampleRate = kInitialSampleRate;
    FilterCoefficients coefficients;
    float smoothing = 0.0f; // per block
    const float* ratioTable = nullptr;
    HeapArray<float> ownRatioTable;
    bool canGather = false;    // the processor has AVX2
    bool vectorKernel = false; // the lanes run in the AVX2 kernel

    // Signal state, touched only by process.
    double driftChaos = 0.1;
    double drift = 0.0;
    double noiseChaos = 0.1;
    double noiseAhead[kEngineBlockSize]; // the generator's next steps after noiseChaos
    int aheadUsed = 0;                   // of them, taken since they were worked out
    int aheadCount = 0;
    bool clearMark = false;
    HeapArray<float> modulation;   // per voice: two history values and one block, in semitones
    HeapArray<double> laneStorage; // kLaneArrays arrays of [block][kNumVoices]
    LadderLaneSignals signals{};
    HeapArray<double> stagedStorage; // kStagedArrays arrays of [kNumVoices][stagedStride()]
    float smoothedHz[kNumVoices];
    float lastModulation[kNumVoices];
    int32_t processedState[kNumVoices];
    LadderLanes ladder{}; // in voice order between blocks
    LadderLanes lanes{};  // in lane order during a block
    int laneVoice[kNumVoices] = {};
    bool laneDirty[kNumVoices] = {};  // holds a voice's signals or state from an earlier block
    bool laneSteady[kNumVoices] = {}; // its coefficients are in the first row only
    bool laneStaged[kNumVoices] = {}; // its coefficients wait in stagedStorage
    bool laneWithoutFeedback[kNumVoices] = {};           // its emphasis is 0: k = +0 in every row
    int groupStride[kNumVoices / kLadderLaneGroup] = {}; // rows between a group's coefficients
    bool groupWithoutFeedback[kNumVoices / kLadderLaneGroup] = {};

    VoiceOutputs outputs;
    SingleInput audioInput[kNumVoices];
    SingleInput modSectionInput[kNumVoices];
    SingleInput contourInput[kNumVoices];
    InputSlots cutoffInputs[kNumVoices];
    InputSlots emphasisInputs[kNumVoices];
};
