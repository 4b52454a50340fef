#pragma once

// SynthEngine: the complete voice engine of one instrument instance.
//
// The instrument holds one engine by value and is its only client. It calls init once (which
// allocates everything the engine will ever use), then cmdSampleRate, and from then on drives
// every setting through command() with an EngineMessage, hands it the host's input with
// feedInput() and pulls audio with renderReplacing() or renderAdding().
//
// The engine renders 32 voices in fixed blocks of 44 samples into a small output FIFO; each
// render call renders at most one block and copies at most what was asked for, so a caller
// fills a host block of any size by calling again with what is left of it.
//
// One block (renderBlock) runs, in an order that presets depend on: the note queue, the phrase
// and arpeggiator clocks, the external input, both contours, the global control smoothing, the
// per-voice control loop (state, pressure, glide, oscillator pitch, key tracking, filter, noise,
// modulation mix, wheel depth), then the component blocks (LFO, noise, oscillators 3, 1, 2,
// mixer, modulation slots, filter, amplifier), the reference tone, the voice sum, chorus and
// delay. A route from a component that runs later reads the previous block.
//
// Components follow one protocol (constructor without allocation; init returning 0, or 1 when
// memory runs out; set with the component's own codes; setSampleRate; process once per block for
// all voices; release) and publish their outputs as SignalRecords.
//
// Threads: the engine takes no lock and starts no thread. Its owner calls it from the thread
// that renders; rendering allocates nothing and makes no system call.

#include "Arpeggiator.h"
#include "ChorusEffect.h"
#include "ContourGenerator.h"
#include "DelayEffect.h"
#include "EngineConstants.h"
#include "EngineMessage.h"
#include "EngineTables.h"
#include "GateEvent.h"
#include "GlobalLfo.h"
#include "InputSlots.h"
#include "LadderFilter.h"
#include "ModAmountSlots.h"
#include "ModRouting.h"
#include "NoiseSource.h"
#include "NoteQueue.h"
#include "OscillatorBank.h"
#include "SignalBuffer.h"
#include "VoiceAmp.h"
#include "VoiceMixer.h"

#include <array>
#include <cstdint>

class SynthEngine
{
public:
    SynthEngine();
    ~SynthEngine();
    SynthEngine(const SynthEngine&) = delete;
    SynthEngine& operator=(const SynthEngine&) = delete;

    // message.count is the output channel count (1 or 2). Returns 0, or 1 when memory could not
    // be had; a failed init leaves an engine that ignores every command and renders nothing.
    [[nodiscard]] int init(EngineMessage& message);

    // Applies one EngineCommand; codes outside the table do nothing. Always 0.
    int command(EngineMessage& message, int code) noexcept; // audio thread

    // Appends host input: (left + right) / 2 per sample, or left alone when right is null.
    int feedInput(const float* left, const float* right, int frames) noexcept; // audio thread

    // Silences every voice at once and clears the effect lines and the FIFO contents.
    void resetVoices() noexcept; // audio thread

    int takeOverload() noexcept; // the mixer's overload flag, cleared by the reading

    // Render at most one block and copy (or add) up to *frames samples into the buffers;
    // *frames becomes the number delivered, *pending 1 when samples remain in the FIFO.
    // A null buffer is skipped. Always 0.
    int renderReplacing(float* left, float* right, int* frames, int* pending) noexcept;
    int renderAdding(float* left, float* right, int* frames, int* pending) noexcept;

    // Frees every table and buffer; safe after a failed init and when called twice.
    void release() noexcept;

    // Free entries of the note queue; cmdNoteEvent queues nothing when it is 0.
    int noteQueueRoom() const noexcept { return noteQueue.room(); }

    // Routes one source of a voice to a destination of the same voice: 0 connected, 1 refused
    // (not initialised, an id or voice out of range, or every slot of the destination taken).
    // A destination of -1 removes the source from every destination of the voice.
    int connectMod(int32_t source, int32_t destination, int voice) noexcept;
    // Removes routes of a voice; -1 as destination means every destination, -1 as source every
    // source of the destination (not both at once).
    void disconnectMod(int32_t destination, int32_t source, int voice) noexcept;

    // The held keys: the stack (entries -1 when empty, not kept contiguous), how many keys it
    // holds, how many of them own voices, the last voice chosen, and the keys currently down.
    struct KeyState
    {
        int32_t stack[128];
        int count;
        int sounding;
        int lastVoice;
        int heldKeys;
    };

    // Blocks since the last phrase began; a note after more than `threshold` blocks (about
    // 200 ms) without held keys starts a new one.
    struct PhraseClock
    {
        int blocks;
        int threshold;
        int firstNote;
    };

    // Per-voice engine state, one array per field (lane v is voice v).
    struct VoiceLanes
    {
        const float* output[kNumVoices]; // the amplifier's main output block
        int32_t state[kNumVoices];       // kVoicePlaying or kVoiceIdle
        int32_t note[kNumVoices];        // positive while held, negated once released
        float velocity[kNumVoices];
        float baseHz[kNumVoices];
        float glideNote[kNumVoices];
        float glideStep[kNumVoices];
        float keyTrackFactor[kNumVoices];
        float detune[kNumVoices];
        float panLeft[kNumVoices];
        float panRight[kNumVoices];
        int32_t syncMode[kNumVoices];
        float wave[3][kNumVoices]; // per oscillator
        float fineRatio[3][kNumVoices];
        float coarseRatio[3][kNumVoices];
        float frequencyFactor[3][kNumVoices];
        int32_t osc3LowFrequency[kNumVoices];
        int32_t osc3KeyboardOn[kNumVoices];
        int32_t filterModOn[kNumVoices];
        int32_t oscModOn[kNumVoices];
        float cutoffHz[kNumVoices];
        float emphasis[kNumVoices];
        float pressureTarget[kNumVoices];
        float pressure[kNumVoices];
        bool sourcesCleared[kNumVoices]; // keyboard, velocity and pressure sources hold 0
    };

    // Global controls and the smoothing coefficients applied once per block.
    struct Controls
    {
        float wheelTarget, wheel;
        float bendTarget, bend;
        float expressionTarget, expression;
        float masterTune;
        float glideCoefficient, glideTimeMs, glideSlew;
        int32_t glideSwitch, releaseSwitch;
        int32_t glidePedal, releasePedal, sustain;
        int32_t bendRouting;
        int32_t keyTrackingOn;
        float keyTrackingAmount;
        float modMix, voiceModMix;
        int32_t legatoMode;
        int32_t monoHandling;
        int32_t referenceTone;
        float referencePhase;
        int32_t voiceMode;
        double chaosValue;
        float bendSlowCoefficient; // 0.8 ms
        float bendFastCoefficient; // 0.02 ms
        float wheelCoefficient;    // 3 ms, wheel and expression
        float pressureCoefficient; // 3 ms
    };

    // Runs every component's plain path instead of its fast one (the oscillators' full
    // evaluation of every sample and their triangles one voice at a time, the filter's plain
    // loops and sample-by-sample table readings, the contours' decays one voice at a time, the
    // saturators' one-voice kernel, the voice sum sample by sample). The output is the same to
    // the last bit; tests compare the two.
    void setPlainPaths(bool on) noexcept;

    // Read-only inspection for the instrument's lamps and for tests.
    bool isInitialised() const noexcept { return initialised; }
    float sampleRate() const noexcept { return rate; }
    int outputChannels() const noexcept { return outputs; }
    int blockLength() const noexcept { return block; }
    int historyLength() const noexcept { return history; }
    int activeVoiceCount() const noexcept { return activeVoices; }
    int32_t voiceState(int voice) const noexcept;
    int outputFifoFill() const noexcept { return outputFill; }
    const SignalRecord& externalInputRecord() const noexcept { return externalIn.record(); }
    const VoiceLanes& voiceLanes() const noexcept { return voices; }
    const Controls& controlState() const noexcept { return controls; }
    const Arpeggiator& arpeggiator() const noexcept { return arp; }
    bool chorusIsOn() const noexcept { return chorusOn; }
    bool delayIsOn() const noexcept { return delayOn; }
    const OscillatorSettings& oscillatorRecord() const noexcept { return oscSettings; }
    const FilterSettings& filterRecord() const noexcept { return filterSettings; }
    const ContourSettings& contourRecord() const noexcept { return contourSettings; }
    const MixerSettings& mixerRecord() const noexcept { return mixerSettings; }
    const AmpSettings& ampRecord() const noexcept { return ampSettings; }
    const ModSlotSettings& modSlotRecord() const noexcept { return slotSettings; }
    const LfoSettings& lfoRecord() const noexcept { return lfoSettings; }
    const NoiseSettings& noiseRecord() const noexcept { return noiseSettings; }
    const ChorusSettings& chorusRecord() const noexcept { return chorusSettings; }
    const DelaySettings& delayRecord() const noexcept { return delaySettings; }
    // Blocks rendered since init, key events drained, and the block that drained the last one.
    uint64_t blocksRendered() const noexcept { return renderedBlocks; }
    uint64_t noteEventsPlayed() const noexcept { return playedNoteEvents; }
    uint64_t lastNoteEventBlock() const noexcept { return lastNoteBlock; }
    const RoutingTable& routes() const noexcept { return routing; }
    int sourceUses(int32_t source, int voice) const noexcept; // at the source's provider
    // A source's record as the matrix would hand it, without counting a use.
    const SignalRecord& peekSource(int32_t source, int voice) const noexcept;
    int destinationInputs(int32_t destination, int voice) const noexcept; // at its first owner
    const KeyState& keyState() const noexcept { return keys; }
    const PhraseClock& phraseClock() const noexcept { return phrase; }
    const GateEvent& gate(int voice) const noexcept { return gateEvents[voice]; }
    // The gate as the last rendered block saw it, before its event words were cleared.
    const GateEvent& blockGate(int voice) const noexcept { return blockGates[voice]; }
    bool osc3SelfModulation() const noexcept { return osc[2].selfModulationOn(); }

private:
    enum class Delivery
    {
        Replace,
        Add
    };

    [[nodiscard]] bool initComponents();
    [[nodiscard]] bool initVoiceSources();
    void setStartValues();
    void setMixerDefaults() noexcept;
    void changeSampleRate(float newRate) noexcept;
    void updateSmoothingCoefficients() noexcept;
    double advanceChaos() noexcept;

    int render(float* left, float* right, int* frames, int* pending, Delivery how) noexcept;
    void renderBlock() noexcept;
    void readExternalInput() noexcept;
    void smoothGlobalControls() noexcept;
    void runVoiceControls() noexcept;
    bool prepareVoice(int v) noexcept;  // false: the voice is skipped for the rest of the loop
    bool resting(int v) const noexcept; // an idle voice whose sources are clear: nothing to do
    float glideFrequency(int v) noexcept;
    void pitchOscillators(int v, float frequencyHz) noexcept;
    void processComponents() noexcept;
    void writeReferenceTone(float* left, float* right) noexcept;
    void sumVoices(float* left, float* right) noexcept;
    void applyWheelCurve(int voice, float amount) noexcept;
    void setVoiceState(int v, int32_t state) noexcept;

    // Commands (SynthEngineCommands.cpp).
    void oscillatorRange(int osc, const EngineMessage& m) noexcept;
    void oscillatorFine(int osc, const EngineMessage& m) noexcept;
    void oscillatorWave(int osc, EngineMessage& m) noexcept;
    void modulationSection(const EngineMessage& m) noexcept;
    void voiceCount(const EngineMessage& m) noexcept;
    void contour(const EngineMessage& m) noexcept;
    void chorusSettingsCommand(const EngineMessage& m) noexcept;
    void keyPressure(const EngineMessage& m) noexcept;
    void voiceMode(const EngineMessage& m) noexcept;
    void modWheel(const EngineMessage& m) noexcept;
    void arpeggiatorCommand(EngineMessage& m) noexcept;
    void sustain(const EngineMessage& m) noexcept;
    void bendRange(const EngineMessage& m) noexcept;
    void voiceSpread(const EngineMessage& m) noexcept;
    void delayLine(const EngineMessage& m, DelayCode code) noexcept;
    void updateFrequencyFactors(int v) noexcept;
    void glideTime(const EngineMessage& m) noexcept;

    // Key handling (SynthEngineVoices.cpp).
    void playQueuedNotes() noexcept;
    void advancePhraseClock() noexcept;
    void runArpeggiator() noexcept;
    void noteOn(int note, int velocity) noexcept;
    void noteOff(int note, int velocity) noexcept;
    void releaseAllKeys() noexcept;
    void assignVoice(int note, int velocity, int mode, int previousFirst) noexcept;
    void stackVoices(int note, int velocity, int mode) noexcept;
    void releaseKey(int note) noexcept;
    void startVoice(int note, int v, bool isNew) noexcept;
    void releaseVoice(int v) noexcept;
    void legatoNote(int note, int v) noexcept;
    void setGate(int v, bool on, bool steal) noexcept;
    void fillVelocity(int v) noexcept;
    bool keyHeld(int note) const noexcept;
    void pushKey(int note) noexcept;
    void removeKey(int note) noexcept;
    int firstVoicePlaying(int note) const noexcept;
    int firstFreeVoice() const noexcept;

    // Routing (SynthEngineRouting.cpp).
    void connectDefaultPatch() noexcept;
    SignalRecord* modSource(int32_t source, int voice) noexcept; // counts a use
    void releaseModSource(int32_t source, int voice) noexcept;
    SignalBuffer& engineSource(int32_t source, int voice) noexcept;
    InputSlots& engineInput(int32_t destination, int voice) noexcept;
    void attachModDestination(int32_t destination, const SignalRecord* record, int voice,
                              int32_t source) noexcept;
    void detachModDestination(int32_t destination, int voice, int32_t source) noexcept;
    // Attaches the record to every owner of the destination, or detaches (record null).
    void wireDestination(int32_t destination, int voice, const SignalRecord* record,
                         int32_t source) noexcept;
    void setFixedRoute(int voice, int32_t source, int32_t destination, bool on) noexcept;
    // The panel's modulation section and the bend routes of one voice, from its switches.
    void routeModSection(int v) noexcept;
    void routeBend(int v) noexcept;

    // Frame.
    bool initialised = false;
    float rate = kInitialSampleRate;
    float inverseRate = 1.0f / kInitialSampleRate;
    float samplesPerMs = kInitialSampleRate / 1000.0f;
    int block = kEngineBlockSize;
    int history = 0;
    int outputs = 2;
    int activeVoices = kNumVoices;
    float blockMs = 0.0f;

    EngineTables tables;

    // Output FIFO: one shared fill count; never more than two blocks.
    std::array<float, kOutputFifoLength> outputLeft{};
    std::array<float, kOutputFifoLength> outputRight{};
    int outputFill = 0;

    // External input FIFO: written by feedInput, read one block per render.
    std::array<float, kExternalInputFifoLength> externalFifo{};
    int externalRead = 0;
    int externalWrite = 0;
    bool externalActive = false;
    int externalShortBlocks = 0; // consecutive blocks the FIFO could not fill

    // Components, by value, in construction order.
    OscillatorBank osc[3];
    bool plainVoiceSum = false;
    bool pairedBanks = true; // oscillators 1 and 2 in one pass (off: one bank after the other)
    NoiseSource noise;
    LadderFilter filter;
    ContourGenerator filterContour;
    ContourGenerator loudnessContour;
    VoiceMixer mixer;
    VoiceAmp amp;
    ModAmountSlots modSlots;
    GlobalLfo lfo;
    ChorusEffect chorus;
    DelayEffect delay;
    bool chorusOn = false;
    bool delayOn = false;

    // One settings record per component kind; a call's fields are written before it.
    OscillatorSettings oscSettings{};
    NoiseSettings noiseSettings{};
    FilterSettings filterSettings{};
    ContourSettings contourSettings{};
    MixerSettings mixerSettings{};
    AmpSettings ampSettings{};
    ModSlotSettings slotSettings{};
    LfoSettings lfoSettings{};
    ChorusSettings chorusSettings{};
    DelaySettings delaySettings{};

    VoiceLanes voices{};
    Controls controls{};
    NoteQueue noteQueue;
    KeyState keys{};
    PhraseClock phrase{};
    RoutingTable routing;
    int engineSourceUses = 0; // one count for all the engine's own sources
    Arpeggiator arp;
    uint64_t renderedBlocks = 0;
    uint64_t playedNoteEvents = 0;
    uint64_t lastNoteBlock = 0;

    // Engine-owned matrix sources.
    SignalBuffer velocitySource[kNumVoices];
    SignalBuffer pressureSource[kNumVoices];
    SignalBuffer keyboardSource[kNumVoices];
    SignalBuffer gateSource[kNumVoices];
    GateEvent gateEvents[kNumVoices]{};
    GateEvent blockGates[kNumVoices]{};
    SignalBuffer bendSource;
    SignalBuffer wheelSource;
    SignalBuffer expressionSource;
    SignalBuffer externalIn;

    // Engine-owned matrix destinations, read as sums of first samples in the voice loop.
    InputSlots glideInputs[kNumVoices];
    InputSlots modMixInputs[kNumVoices];
    InputSlots wheelAmountInputs[kNumVoices];
};
