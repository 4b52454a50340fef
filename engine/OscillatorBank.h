#pragma once

// OscillatorBank: one oscillator (saw, pulse, triangle) for all 32 voices.
//
// Each voice runs a phase counter that falls from +0.5 and wraps at -0.5, with a whole number
// of ticks (F ticks a sample) per period, so every discontinuity falls exactly on a tick. The
// naive waveforms are accumulated into per-voice rings, and every discontinuity adds the
// band-limited step's residual around it: the voice renders up to a lead of 88 samples ahead of
// the read head, so the step's pre-ringing always lands on samples not yet read. The triangle
// integrates a band-limited zero-mean pulse 2K samples behind the render position, with a leak.
//
// Hard sync reads the master's sync output (per-sample tick counters since its cycle start).
// Per voice the work is sequential and branchy, so a voice's state is one record and the
// voices are rendered one after another; the triangles then run four voices side by side in
// vector lanes (the rest two or one at a time), each from copies of the ring values its samples
// read (at 48 kHz and above a later step of the block can still reach the slots 2K back). What
// keeps it cheap: once pitch and width have settled in a block, the samples between two events
// (wrap, falling edge, master wrap) take a plain loop made for the rings in use; a step adds one
// contiguous row of the step table regrouped by tick offset; a settled mix weight scales the rest
// of the block in one pass. Every value is computed by the same operations in the same order as
// sample by sample.

#include "EngineConstants.h"
#include "HeapArray.h"
#include "InputSlots.h"
#include "SignalBuffer.h"
#include "StepTables.h"
#include "VoiceBits.h"
#include "VoiceOutputs.h"

#include <cstdint>

// Settings record of the oscillator banks; the engine fills the words a call needs and leaves
// the others as they were. The word number of each field is in its comment.
struct OscillatorSettings
{
    int32_t voiceCount;      //  0 init, oscSetVoiceCount
    int32_t voice;           //  1 per-voice codes
    float frequencyHz;       //  2 oscSetPitch
    float waveValue;         //  3 oscSetPitch: pulse width 0-0.99
    int32_t voiceState;      //  4 oscSetPitch
    int32_t saw;             //  5 oscSetWaves
    int32_t pulse;           //  6 oscSetWaves
    int32_t triangle;        //  7 oscSetWaves
    int32_t sawTriangle;     //  8 oscSetWaves (oscillators 1 and 2)
    int32_t syncMode;        //  9 oscSetPitch
    int32_t unused10;        // 10
    float driftCoefficient;  // 11 oscSetDrift
    float driftAmount;       // 12 oscSetDrift
    float modDepth;          // 13 oscSetModDepth: modulation wheel depth
    float bendRangeOctaves;  // 14 oscSetBendRange
    int32_t lowFrequency;    // 15 oscSetPitch: 1 = low-frequency flag
    int32_t sharedVoice;     // 16 oscSetShared
    int32_t invertedSaw;     // 17 oscSetWaves; the pulse level mode for init
    int32_t sineTableSize;   // 18 init
    const float* sineTable;  // 19 init: lent by the engine, null = build one
    const float* ratioTable; // 20 init: lent by the engine, null = build one
    int32_t ratioTableSize;  // 21 init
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

class OscillatorBank
{
public:
    static constexpr int kRingLength = 256;
    static constexpr int kRingMask = kRingLength - 1;
    static constexpr int kLead = 88; // how far a voice renders ahead of the read head
    // Rendered blocks after which a ring no longer written holds only zeros: the clears one
    // lead behind the head pass over the whole ring in six, and two more to spare.
    static constexpr int kQuietBlocks = 8;

    OscillatorBank();
    ~OscillatorBank();
    OscillatorBank(const OscillatorBank&) = delete;
    OscillatorBank& operator=(const OscillatorBank&) = delete;

    // 0, or 1 when memory runs out (everything allocated so far is released first).
    [[nodiscard]] int init(const OscillatorSettings& s, int sampleRate, int instance);
    int set(const OscillatorSettings& s, OscillatorCode code) noexcept; // audio thread
    void setSampleRate(float rate) noexcept;
    void process() noexcept; // audio thread: one block for all voices
    // One block of two banks, the second's after the first's: the same output as first.process()
    // and then second.process(). The triangles of the two run side by side where the second
    // reads nothing the first publishes; a voice of the second that reads the first's outputs
    // waits for the first to finish its block.
    static void processPair(OscillatorBank& first, OscillatorBank& second) noexcept;
    void release() noexcept;

    int blockLength() const noexcept { return kEngineBlockSize; }
    int historyLength() const noexcept { return history; }

    // Matrix side. takeOutput counts a use of the voice's audio (kind 6) or sync (kind 7)
    // output; attachInput answers 0 when attached, 1 when refused (a full six-slot input, or a
    // kind the bank has not). A sync input keeps only sync records and still answers 0.
    SignalRecord* takeOutput(int32_t kind, int voice) noexcept;
    void releaseOutput(int32_t kind, int voice) noexcept;
    int attachInput(int32_t kind, const SignalRecord* record, int voice, int32_t key) noexcept;
    void detachInput(int32_t kind, int voice, int32_t key) noexcept;
    void setSelfModulation(bool on) noexcept { selfModulation = on; }

    // Whether a settled voice renders the samples between its events in plain runs (off: every
    // sample evaluated in full), and whether four voices' triangles run side by side in vector
    // lanes (off: two in turn, or one alone). Both on after construction; either way the output
    // is the same to the last bit.
    void setPlainRuns(bool on) noexcept { plainRuns = on; }
    // Whether a pitch that moves every sample, from inputs other than the voice's own output,
    // has its frequencies and periods worked out for the whole block ahead of the samples (off:
    // one sample at a time as each is rendered). On after construction; the same output either
    // way.
    void setPitchAhead(bool on) noexcept { pitchAhead = on; }
    void setTriangleLanes(bool on) noexcept { triangleLanes = on; }

    // Inspection.
    int outputUses(int32_t kind, int voice) const noexcept;
    int inputCount(int32_t kind, int voice) const noexcept;
    bool selfModulationOn() const noexcept { return selfModulation; }
    int readHead() const noexcept { return head; }
    const SignalRecord& outputRecord(int32_t kind, int voice) const noexcept
    {
        return kind == kOscSyncOutput ? sync[clampVoice(voice)].record()
                                      : audio[clampVoice(voice)].record();
    }
    const StepTable& table() const noexcept { return *step; }
    static int bankCount() noexcept; // banks alive in the process

private:
    // One voice: its settings, its phase and edge state, the triangle integrator, its inputs,
    // its render position and its rings.
    struct Voice
    {
        // Set by the engine.
        float baseHz = 1.0f;
        float waveValue = 0.1f;
        int32_t state = kVoiceIdle;
        int32_t syncMode = 0;
        float modDepth = 0.0f;
        float sawTarget = 0.0f, pulseTarget = 0.0f, triangleTarget = 0.0f;
        float sawWeight = 0.0f, pulseWeight = 0.0f, triangleWeight = 0.0f;
        bool sawTriangle = false;
        bool invertedSaw = false;

        // Phase and period.
        float frequency = 1.0f;
        double inverseFrequency = 1.0;
        float widthTarget = 0.1f;
        float width = 0.1f; // smoothed
        float widthInUse = 0.1f;
        double phase = 0.5;
        double delta = 0.0;   // phase step per sample
        int64_t period = 1;   // ticks
        int64_t edgeTick = 0; // ticks after the cycle start
        double wrapThreshold = 0.0;
        double edgeThreshold = 0.0;
        float edgeWidth = 0.0f;       // the width and F the step and the thresholds were
        int32_t edgeOversampling = 0; // set for, with the period (0: not yet set)
        int64_t tick = 0;             // ticks since the cycle start
        bool pulseHigh = false;
        float pulseLevel = 0.0f;
        float trianglePulseLevel = 0.0f;
        bool widthChanged = false;
        bool frequencyChanged = false;
        bool restartPending = true;
        bool started = false;
        bool jitterToggle = false;
        int tailBlocks = 0; // blocks of vanishing signal after the last waveform stopped
        // Blocks rendered one after another since the saw ring, and the pulse rings, were last
        // written; the block the voice last rendered.
        int sawQuiet = 0;
        int pulseQuiet = 0;
        uint64_t lastBlock = 0;

        // Triangle.
        int warmup = 0;
        double integrator = 0.0;
        double gain = 0.0;
        float gainWidth = 0.0f;
        float gainPeriod = 0.0f;
        float leak = 0.0f;
        // The saw and the triangle pulse 2K samples back, as each sample of the block saw them
        // when it was rendered (later steps of the block may still reach those slots): the
        // saw's first, the pulse's one lead further on.
        float triangleBack[2 * kLead];

        // Inputs.
        SingleInput syncInput;
        SingleInput modSectionInput;
        SingleInput bendInput;
        InputSlots fmInputs;
        InputSlots pwmInputs;

        int renderPosition = 0;
        // Rings (kRingLength each) in the bank's one allocation; the triangle is followed by
        // the 1/f and the width histories, which the triangle pass reads from its address.
        float* saw = nullptr;
        float* pulse = nullptr;
        float* trianglePulse = nullptr;
        float* triangle = nullptr;
        int32_t* ticks = nullptr;
        float* periodHistory = nullptr; // 1/f per rendered sample
        float* widthHistory = nullptr;
        int64_t* tickHistory = nullptr;
        int64_t* edgeHistory = nullptr;
    };

    // Per-block values of the voice being rendered.
    // One voice's pitch path for the samples of a block, worked out ahead: the frequency, its
    // inverse and period, and what follows from the period at the width in use when the block
    // began. Each sample's values depend on no other sample's, so they are computed side by
    // side rather than each behind the last.
    struct PitchAhead
    {
        float frequency[kEngineBlockSize];
        double inverse[kEngineBlockSize];
        int64_t period[kEngineBlockSize];
        double delta[kEngineBlockSize];
        double wrapThreshold[kEngineBlockSize];
        int64_t edgeTick[kEngineBlockSize];
        double edgeThreshold[kEngineBlockSize];
        float width;
    };

    struct BlockInputs
    {
        bool perSamplePitch;
        float pitch; // semitones, one value for the block
        const float* pitchSamples;
        float pwm;
        float sawTriangleWeight;
        const SignalRecord* sync;
        uint64_t syncWraps; // bit n: the sync master wraps at sample n of the block
        bool phaseNeeded, sawNeeded, pulseNeeded, triangleNeeded;
        const PitchAhead* ahead; // null: each sample's pitch worked out as it is rendered
    };

    // The steps of a block: false when there is nothing to render (the block is then done);
    // every needed voice rendered, finishing `pending`'s block first where a voice reads its
    // outputs (it is then set to null); and every rendered voice's waveforms out.
    bool startBlock() noexcept;
    void renderVoices(OscillatorBank*& pending) noexcept;
    void finishBlock() noexcept;
    bool publishes(const SignalRecord* record) const noexcept;
    bool readsFrom(const Voice& v, const OscillatorBank& other) const noexcept;
    void resetVoice(Voice& v) noexcept;
    void renderVoice(Voice& v, int index) noexcept;
    void outputVoice(Voice& v, int index) noexcept;
    struct WidthRange
    {
        float low, high;
    };
    static WidthRange widthRange(const BlockInputs& in) noexcept;
    static float widthGoal(Voice& v, const BlockInputs& in, WidthRange range) noexcept;
    static bool widthHolds(const Voice& v, float reachable) noexcept;
    bool updateFrequency(Voice& v, const BlockInputs& in, int n) noexcept;
    // With `sample` of the block (0 on), the values worked out ahead for it are taken where
    // they hold; -1 works them out.
    void updatePeriod(Voice& v, const BlockInputs& in, int sample = -1) noexcept;
    void workOutPitchAhead(const Voice& v, const BlockInputs& in) noexcept;
    int renderAheadRun(Voice& v, const BlockInputs& in, int n, int count) noexcept;
    void restart(Voice& v) noexcept;
    void renderSample(Voice& v, const BlockInputs& in, int n) noexcept;
    int renderRun(Voice& v, const BlockInputs& in, int n, int count) noexcept;
    int64_t syncQuarter(const SignalRecord& master) const noexcept;
    bool takeSyncReset(Voice& v, const BlockInputs& in, int n) noexcept;
    void applyStep(Voice& v, const BlockInputs& in, int64_t ticksPast, bool pulseOnly,
                   float sawHeight, float pulseHeight, float triangleHeight) noexcept;
    void addResidual(float* ring, int position, int64_t ticksPast, float height) noexcept;
    void cycleJitter(Voice& v, float& sawHeight, float& pulseHeight) noexcept;
    // The triangle of the samples a voice rendered this block, waiting for the pass that runs
    // the triangles of several voices side by side.
    struct TriangleSpan
    {
        Voice* voice;
        int pos;
        int count;
        float sawTriangleWeight;
    };
    struct TriangleRun;
    void renderTriangles() noexcept;
    // Both banks' triangles, side by side in lanes where their constants agree.
    static void renderTrianglesBeside(OscillatorBank& first, OscillatorBank& second) noexcept;
    // The waiting spans as a list of voices of any bank, and the list rendered.
    int listTriangles(OscillatorBank** banks, const TriangleSpan** spans) noexcept;
    static void renderTriangleList(OscillatorBank* const* banks, const TriangleSpan* const* spans,
                                   int count, bool lanes) noexcept;
    // Two to four spans side by side in vector lanes, of banks that share their constants.
    static void renderTriangleLanes(OscillatorBank* const* banks, const TriangleSpan* const* spans,
                                    int used) noexcept;
    float ratio(float semitones) const noexcept;
    double nextPhaseChaos() noexcept;
    void selectStepTable() noexcept;

    int instance = -1;
    int history = 0;
    int activeVoices = kNumVoices;
    float sampleRate = kInitialSampleRate;
    float samplesPerMs = kInitialSampleRate / 1000.0f;
    double ticksPerSecond = 0.0; // R * F
    const StepTable* step = nullptr;
    int head = 0;
    uint64_t blocks = 0;            // the head's moves
    float weightCoefficient = 0.0f; // 50 ms
    float widthCoefficient = 0.0f;  // 0.4 ms
    float leakNormal = 0.0f, leakLow = 0.0f;
    uint32_t driftState = 0;
    float driftValue = 0.0f, driftCoefficient = 2e-6f, driftAmount = 1.0f;
    double phaseChaos = 0.1, jitterChaos = 0.01;
    float jitter = 0.0f;
    int bendRangeSemitones = 12;
    bool sharedVoice = false, monoHandling = false, lowFrequency = false, selfModulation = false;
    bool plainRuns = true, triangleLanes = true, pitchAhead = true;
    int pulseLevelMode = 0; // 1: pulse levels 0 and -1 (oscillator 3)
    bool clearPending = false;

    float& pitchBuffer(int n) noexcept
    {
        return pitchModulation[static_cast<std::size_t>(history + n)];
    }

    const float* ratioTable = nullptr;
    HeapArray<float> ownRatioTable;
    HeapArray<float> pitchModulation; // history + one block of per-sample pitch, semitones
    HeapArray<float> ringStorage;
    HeapArray<int64_t> tickStorage;
    HeapArray<int32_t> syncTickStorage;
    VoiceOutputs audio;
    VoiceOutputs sync;
    Voice voices[kNumVoices];
    TriangleSpan triangleSpans[kNumVoices];
    PitchAhead ahead;
    int triangleSpanCount = 0;
    int renderedVoices[kNumVoices];
    int rendered = 0;
    // Bit v: voice v's state is playing; voice v has started (and is not yet reset).
    uint32_t playingVoices = 0;
    uint32_t startedVoices = 0;
    void markPlaying(int v, int32_t state) noexcept
    {
        playingVoices = voicebits::with(playingVoices, v, state == kVoicePlaying);
    }
};
