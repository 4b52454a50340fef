/*
 * Builds the engine, resets it, moves it to a new sample rate and passes samples between the
 * host's buffers and the engine's fixed blocks. init frees what an earlier init left, allocates
 * tables, components and voice sources in that order, then writes start values, wires the default
 * patch and sets the mixer. A failed allocation ends in release, which leaves initialised false,
 * the flag that feedInput, resetVoices and render test first. Settings records are shared by all
 * voices, so a field keeps its last value until it is written again.
 */
#include "SynthEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Just below 1, so that the chaos value peaks at 0.9999999: a value of exactly 1 would map to 0
// and stay there.
constexpr double kChaosMultiplier = 0.9999999;
constexpr double kPi = 3.14159265358979323846;
constexpr int kFilterInitCode = fltInit;
constexpr int kLfoInitCode = lfoSetVoiceCount;
constexpr int kSlotInitCode = slotSetVoiceCount;

// One-pole coefficient of a time constant in milliseconds, applied once per step.
float smoothingCoefficient(float samplesPerMs, float timeMs)
{
    // The share of the remaining distance covered in one step. With 44.1 samples per ms and 3 ms,
    // the exponent is -1 / 132.3 and the result about 0.0075.
    return 1.0f - std::exp(-1.0f / (samplesPerMs * timeMs));
}
} // namespace

SynthEngine::SynthEngine() = default;

SynthEngine::~SynthEngine()
{
    release();
}

// One step of the logistic map, which keeps a value between 0 and 1 inside that range. From the
// start value 0.1 it gives about 0.36, then about 0.92. The sequence is deterministic, so every
// init spreads the voices alike.
double SynthEngine::advanceChaos() noexcept
{
    double& x = controls.chaosValue;
    x = 4.0 * kChaosMultiplier * x * (1.0 - x);
    return x;
}

int SynthEngine::init(EngineMessage& message)
{
    // Makes a second init start from nothing instead of allocating over live buffers.
    release();

    rate = kInitialSampleRate;
    inverseRate = 1.0f / rate;
    samplesPerMs = rate / 1000.0f;
    // A count of 0 or less becomes mono, one above 2 becomes stereo.
    outputs = std::clamp<int>(message.count, 1, 2);
    activeVoices = kNumVoices;

    // The order matters: the component settings take pointers into the tables, and the voice
    // sources are sized by the block and history lengths that initComponents reads from the first
    // oscillator bank.
    if (!tables.build() || !initComponents() || !initVoiceSources())
    {
        release();
        return 1;
    }
    setStartValues();
    // connectMod refuses routes while this flag is down, so it goes up before the default patch is
    // wired.
    initialised = true;

    connectDefaultPatch();
    // Caches pointers into the amplifier's own output buffers; release sets them back to null when
    // those buffers go.
    for (int v = 0; v < kNumVoices; ++v)
        voices.output[v] = amp.output(kAmpMainOutput, v).data;
    setMixerDefaults();
    return 0;
}

// Stops at the first component that fails and leaves the earlier ones allocated; init then calls
// release, which covers both cases.
bool SynthEngine::initComponents()
{
    const int initRate = static_cast<int>(kInitialSampleRate);

    oscSettings = OscillatorSettings{};
    oscSettings.voiceCount = kNumVoices;
    oscSettings.invertedSaw = 0; // pulse level mode of oscillators 1 and 2
    oscSettings.sineTable = tables.sineTable.data();
    oscSettings.sineTableSize = EngineTables::kSineCount;
    oscSettings.ratioTable = tables.pitchRatios.data();
    oscSettings.ratioTableSize = EngineTables::kPitchRatioCount;
    if (osc[0].init(oscSettings, initRate, 1) != 0 || osc[1].init(oscSettings, initRate, 2) != 0)
        return false;
    // The same record serves the third bank, with this one field changed; the voice count and
    // table pointers carry over from above.
    oscSettings.invertedSaw = 1; // oscillator 3's pulse runs between 0 and -1
    if (osc[2].init(oscSettings, initRate, 3) != 0)
        return false;
    // These two lengths size every later component and signal buffer, so the oscillators must be
    // initialised before the rest.
    block = osc[0].blockLength();
    history = osc[0].historyLength();

    noiseSettings = NoiseSettings{kNumVoices, block, history, 0, kVoiceIdle, 3};
    if (noise.init(noiseSettings, noiseSetVoiceCount, initRate) != 0)
        return false;

    filterSettings = FilterSettings{};
    filterSettings.voiceCount = kNumVoices;
    filterSettings.block = block;
    filterSettings.history = history;
    filterSettings.ratioTable = tables.pitchRatios.data();
    filterSettings.ratioTableSize = EngineTables::kPitchRatioCount;
    // The settings borrow this memory rather than own it, so the tables must stay allocated for as
    // long as the filter runs.
    filterSettings.tanTable = {tables.tanTable.data(), EngineTables::kTanCount, 0.0f,
                               static_cast<float>(kPi / 2.0)};
    filterSettings.sineTable = {tables.sineTable.data(), EngineTables::kSineCount, 0.0f,
                                static_cast<float>(2.0 * kPi)};
    if (filter.init(filterSettings, kFilterInitCode, initRate) != 0)
        return false;

    contourSettings = ContourSettings{};
    contourSettings.voiceCount = kNumVoices;
    contourSettings.block = block;
    contourSettings.history = history;
    contourSettings.contourNumber = 1;
    if (filterContour.init(contourSettings, contourSetVoiceCount, initRate) != 0)
        return false;
    // Both contours are set up from one record, distinguished by this number.
    contourSettings.contourNumber = 2;
    if (loudnessContour.init(contourSettings, contourSetVoiceCount, initRate) != 0)
        return false;

    ampSettings = AmpSettings{};
    ampSettings.voiceCount = kNumVoices;
    ampSettings.block = block;
    ampSettings.history = history;
    if (amp.init(ampSettings, ampSetVoiceCount, initRate) != 0)
        return false;

    lfoSettings = LfoSettings{};
    lfoSettings.block = block;
    lfoSettings.history = history;
    lfoSettings.voiceCount = kNumVoices;
    lfoSettings.sineTable = tables.sineTable.data();
    lfoSettings.sineTableSize = EngineTables::kSineCount;
    if (lfo.init(lfoSettings, kLfoInitCode, initRate) != 0)
        return false;

    mixerSettings = MixerSettings{};
    mixerSettings.voiceCount = kNumVoices;
    mixerSettings.block = block;
    mixerSettings.history = history;
    if (mixer.init(mixerSettings, mixSetVoiceCount, initRate) != 0)
        return false;

    chorusSettings = ChorusSettings{};
    chorusSettings.sampleRate = kInitialSampleRate;
    chorusSettings.block = block;
    chorusSettings.sineTable = tables.sineTable.data();
    chorusSettings.sineTableSize = EngineTables::kSineCount;
    if (chorus.init(chorusSettings) != 0)
        return false;
    chorusOn = false;

    if (delay.init(initRate, block) != 0)
        return false;
    delayOn = false;

    slotSettings = ModSlotSettings{};
    slotSettings.block = block;
    slotSettings.history = history;
    slotSettings.voiceCount = kNumVoices;
    return modSlots.init(slotSettings, kSlotInitCode, initRate) == 0;
}

bool SynthEngine::initVoiceSources()
{
    for (int v = 0; v < kNumVoices; ++v)
    {
        // The last argument marks a control value, of which just the first sample of the block
        // counts. The external input below passes 0 because it differs from sample to sample.
        if (!velocitySource[v].allocate(history, block, 1) ||
            !pressureSource[v].allocate(history, block, 1) ||
            !keyboardSource[v].allocate(history, block, 1) ||
            !gateSource[v].allocate(history, block, 1))
            return false;
        // Set after allocate, which resets the whole record. The pointer leads into this engine's
        // own array and stays valid because the engine cannot be copied.
        SignalRecord& gate = gateSource[v].record();
        gate.kind = kSignalGate;
        gate.gate = &gateEvents[v];
    }
    if (!externalIn.allocate(history, block, 0) || !bendSource.allocate(history, block, 1) ||
        !wheelSource.allocate(history, block, 1) || !expressionSource.allocate(history, block, 1))
        return false;
    bendSource.record().common = 1;
    wheelSource.record().common = 1;
    expressionSource.record().common = 1;
    return true;
}

// Needs block and samplesPerMs, so it runs after the components are initialised. It allocates
// nothing and leaves the cached output pointers alone.
void SynthEngine::setStartValues()
{
    externalFifo.fill(0.0f);
    externalRead = 0;
    // Starts with two blocks of silence already queued, 88 samples at a block of 44, as a reserve
    // before the host's first input arrives.
    externalWrite = 2 * block;
    externalActive = false;
    externalShortBlocks = 0;
    outputLeft.fill(0.0f);
    outputRight.fill(0.0f);
    outputFill = 0;

    controls = Controls{};
    // Must not stay at the 0 that Controls{} leaves: 0 maps to itself, and all voices would get
    // the same detune and pan.
    controls.chaosValue = 0.1;
    noteQueue.clear();
    keys = KeyState{};
    // Empty entries are -1 because 0 is a valid note number.
    std::fill(std::begin(keys.stack), std::end(keys.stack), -1);
    // The phrase clock starts one above its threshold, so that the first note starts a phrase.
    phrase.threshold = static_cast<int>(samplesPerMs * 200.0f / static_cast<float>(block));
    // At 44100 Hz and blocks of 44 the threshold is 44.1 * 200 / 44, cut to 200, and the clock
    // starts at 201.
    phrase.blocks = phrase.threshold + 1;
    phrase.firstNote = 72;
    routing.clear();
    engineSourceUses = 0;
    arp.settings = ArpeggiatorSettings{};
    arp.allNotesOff();
    renderedBlocks = 0;
    playedNoteEvents = 0;
    lastNoteBlock = 0;
    for (int v = 0; v < kNumVoices; ++v)
    {
        voices.state[v] = kVoiceIdle;
        // Negative means released, so no voice appears to hold a key.
        voices.note[v] = -72;
        voices.velocity[v] = 0.0f;
        // One chaos step per voice feeds both detune and pan. For x = 0.36 the detune is 1.000036
        // and the pan gains are about 0.517 and 0.483; the two gains add up to 1, and the offset
        // stays below 0.11.
        const double x = advanceChaos();
        voices.detune[v] = static_cast<float>(1.0 + x * 1e-4);
        voices.panLeft[v] = static_cast<float>(0.5 + (0.1 * x + 0.01) * x);
        voices.panRight[v] = static_cast<float>(0.5 - (0.1 * x + 0.01) * x);
        voices.baseHz[v] = 440.0f;
        voices.glideNote[v] = 60.0f;
        voices.glideStep[v] = 0.0f;
        voices.keyTrackFactor[v] = 1.0f;
        voices.syncMode[v] = 0;
        for (int k = 0; k < 3; ++k)
        {
            voices.wave[k][v] = 0.2f;
            voices.fineRatio[k][v] = 1.0f;
            voices.coarseRatio[k][v] = 1.0f;
            voices.frequencyFactor[k][v] = 1.0f;
        }
        voices.osc3LowFrequency[v] = 0;
        voices.osc3KeyboardOn[v] = 1;
        voices.filterModOn[v] = 0;
        voices.oscModOn[v] = 0;
        voices.cutoffHz[v] = 1000.0f;
        voices.emphasis[v] = 0.707f;
        voices.pressureTarget[v] = 0.0f;
        voices.pressure[v] = 0.0f;
        voices.sourcesCleared[v] = false;
        gateEvents[v] = GateEvent{};
        glideInputs[v].clear();
        modMixInputs[v].clear();
        wheelAmountInputs[v].clear();
    }

    controls.masterTune = 1.0f;
    controls.glideCoefficient = 1.0f;
    controls.glideTimeMs = 0.0f;
    controls.glideSlew = 1.0f;
    controls.glideSwitch = 1;
    controls.releaseSwitch = 1;
    controls.voiceMode = 3;
    // Comes last because Controls{} zeroed the coefficients and the glide coefficient depends on
    // glideTimeMs.
    updateSmoothingCoefficients();
}

void SynthEngine::setMixerDefaults() noexcept
{
    for (int channel = 0; channel < kMixerChannels; ++channel)
    {
        // Channels 0 and 5 each head a bus; the others join the bus before them.
        const int32_t member = (channel == 0 || channel == 5) ? 0 : 1;
        for (int v = 0; v < kNumVoices; ++v)
        {
            // Each set call applies the one property its code names, so voice and channel stay in
            // the record for both calls.
            mixerSettings.voice = v;
            mixerSettings.channel = channel;
            mixerSettings.level = 0.0f;
            mixer.set(mixerSettings, mixSetLevel);
            mixerSettings.busMember = member;
            mixer.set(mixerSettings, mixSetBusMember);
        }
    }
}

// Must run again after any change of samplesPerMs, block or glideTimeMs.
void SynthEngine::updateSmoothingCoefficients() noexcept
{
    controls.bendSlowCoefficient = smoothingCoefficient(samplesPerMs, 0.8f);
    controls.bendFastCoefficient = smoothingCoefficient(samplesPerMs, 0.02f);
    controls.wheelCoefficient = smoothingCoefficient(samplesPerMs, 3.0f);
    controls.pressureCoefficient = smoothingCoefficient(samplesPerMs, 3.0f);
    blockMs = static_cast<float>(block) / samplesPerMs;
    // A coefficient of 1 covers the whole distance in one step, so a glide time of 0 means no
    // glide, and the division by zero is avoided.
    controls.glideCoefficient = controls.glideTimeMs == 0.0f
                                    ? 1.0f
                                    : smoothingCoefficient(samplesPerMs, controls.glideTimeMs);
}

void SynthEngine::release() noexcept
{
    // Cleared first, so that the engine counts as uninitialised from here on, whether release
    // follows a failure, precedes a new init or comes from the destructor.
    initialised = false;
    filter.release();
    for (auto& bank : osc)
        bank.release();
    noise.release();
    filterContour.release();
    loudnessContour.release();
    amp.release();
    lfo.release();
    mixer.release();
    modSlots.release();
    chorus.release();
    delay.release();
    for (int v = 0; v < kNumVoices; ++v)
    {
        velocitySource[v].free();
        pressureSource[v].free();
        keyboardSource[v].free();
        gateSource[v].free();
        voices.output[v] = nullptr;
    }
    bendSource.free();
    wheelSource.free();
    expressionSource.free();
    externalIn.free();
    // The tables go last because component settings point into them.
    tables.release();
}

// Silences every voice, runs one block to flush it and then hands out the new rate. Nothing is
// reallocated, since buffer sizes depend on the block length and not on the rate.
void SynthEngine::changeSampleRate(float newRate) noexcept
{
    rate = newRate;
    inverseRate = 1.0f / rate;
    samplesPerMs = rate / 1000.0f;

    for (int v = 0; v < kNumVoices; ++v)
    {
        contourSettings.voice = v;
        filterContour.set(contourSettings, contourForceIdle);
        loudnessContour.set(contourSettings, contourForceIdle);
        voices.state[v] = kVoiceIdle;
        ampSettings.voice = v;
        ampSettings.voiceState = kVoiceIdle;
        amp.set(ampSettings, ampSetVoiceState);
        filterSettings.voice = v;
        filterSettings.voiceState = kVoiceIdle;
        filter.set(filterSettings, fltSetVoiceState);
        oscSettings.voice = v;
        oscSettings.frequencyHz = kOsc3FixedHz;
        oscSettings.voiceState = kVoiceIdle;
        oscSettings.waveValue = voices.wave[0][v];
        oscSettings.syncMode = 0;
        oscSettings.lowFrequency = 0;
        for (auto& bank : osc)
            bank.set(oscSettings, oscSetPitch);
        noiseSettings.voice = v;
        noiseSettings.voiceState = kVoiceIdle;
        noise.set(noiseSettings, noiseSetVoiceState);
        mixerSettings.voice = v;
        mixerSettings.voiceState = kVoiceIdle;
        mixer.set(mixerSettings, mixSetVoiceState);
        slotSettings.voice = v;
        slotSettings.voiceState = kVoiceIdle;
        modSlots.set(slotSettings, slotSetVoiceState);
    }

    // One block of every component flushes the voices that were just silenced.
    filterContour.process();
    loudnessContour.process();
    osc[0].process();
    osc[1].process();
    osc[2].process();
    noise.process();
    filter.process();
    mixer.process();
    modSlots.process();
    amp.process();
    lfo.process();

    // The components learn the new rate after the flush, so the flushed block still runs with
    // their old one.
    filter.setSampleRate(rate);
    for (auto& bank : osc)
        bank.setSampleRate(rate);
    noise.setSampleRate(rate);
    filterContour.setSampleRate(rate);
    loudnessContour.setSampleRate(rate);
    amp.setSampleRate(rate);
    lfo.setSampleRate(rate);
    mixer.setSampleRate(rate);
    modSlots.setSampleRate(rate);
    delay.setSampleRate(rate);
    chorus.setSampleRate(rate);

    updateSmoothingCoefficients();
}

int SynthEngine::feedInput(const float* left, const float* right, int frames) noexcept
{
    if (!initialised || left == nullptr || frames <= 0)
        return 0;
    externalActive = true;
    // Moves the unread samples to the front when the new ones would reach the end. With 850 read
    // and 900 written, 50 remain: read becomes 0 and write 50. The ranges may overlap, hence
    // memmove.
    if (externalWrite >= kExternalInputFifoLength - frames)
    {
        const int unread = externalWrite - externalRead;
        std::memmove(externalFifo.data(), externalFifo.data() + externalRead,
                     static_cast<std::size_t>(unread) * sizeof(float));
        externalWrite -= externalRead;
        externalRead = 0;
    }
    const int room = kExternalInputFifoLength - externalWrite;
    // What does not fit even after the move is dropped from the end of the host's input, and the
    // return value is still 0.
    const int n = std::min(frames, room);
    float* out = externalFifo.data() + externalWrite;
    if (right != nullptr)
        for (int i = 0; i < n; ++i)
            out[i] = (left[i] + right[i]) * 0.5f;
    else
        std::memcpy(out, left, static_cast<std::size_t>(n) * sizeof(float));
    // A sample that is not finite would stay in the voices' filters for seconds: it is silence.
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(out[i]))
            out[i] = 0.0f;
    // Advances by the samples stored, not by those offered, so the write position cannot pass the
    // end of the FIFO.
    externalWrite += n;
    return 0;
}

void SynthEngine::resetVoices() noexcept
{
    if (!initialised)
        return;
    for (int v = 0; v < kNumVoices; ++v)
    {
        contourSettings.voice = v;
        filterContour.set(contourSettings, contourForceIdle);
        loudnessContour.set(contourSettings, contourForceIdle);
    }
    chorus.clear();
    delay.clear();
    // The FIFO contents become zeros but the fill counts and positions stay, so samples still
    // waiting are delivered as silence and the host's timing does not shift.
    outputLeft.fill(0.0f);
    outputRight.fill(0.0f);
    externalFifo.fill(0.0f);
}

int SynthEngine::takeOverload() noexcept
{
    return mixer.takeOverload();
}

int32_t SynthEngine::voiceState(int voice) const noexcept
{
    // An index out of range reads the nearest voice: -1 gives voice 0.
    return voices.state[std::clamp(voice, 0, kNumVoices - 1)];
}

int SynthEngine::renderReplacing(float* left, float* right, int* frames, int* pending) noexcept
{
    return render(left, right, frames, pending, Delivery::Replace);
}

int SynthEngine::renderAdding(float* left, float* right, int* frames, int* pending) noexcept
{
    return render(left, right, frames, pending, Delivery::Add);
}

int SynthEngine::render(float* left, float* right, int* frames, int* pending, Delivery how) noexcept
{
    // A negative request counts as 0, which renders and delivers nothing.
    const int requested = std::max(*frames, 0);
    if (!initialised)
    {
        *frames = 0;
        *pending = 0;
        // The host's buffers are left untouched here, even when replacing, so the caller must go
        // by the frame count of 0.
        return 0;
    }
    // A single test and not a loop, so a call may deliver less than requested. With 10 samples
    // waiting and 100 requested, one block of 44 makes 54; the caller then asks for the other 46.
    // A block is rendered only when the fill is below the request, so fewer than 44 samples remain
    // afterwards and the FIFO never exceeds two blocks.
    if (outputFill < requested)
    {
        renderBlock();
        outputFill += block;
    }
    const int n = std::min(outputFill, requested);

    auto deliver = [&](float* host, std::array<float, kOutputFifoLength>& fifo)
    {
        if (host != nullptr)
        {
            if (how == Delivery::Replace)
                std::memcpy(host, fifo.data(), static_cast<std::size_t>(n) * sizeof(float));
            else
                for (int i = 0; i < n; ++i)
                    host[i] += fifo[i];
        }
        // Runs even for a null buffer: both channels share one fill count and must drop the same
        // samples to stay aligned.
        std::memmove(fifo.data(), fifo.data() + n,
                     static_cast<std::size_t>(outputFill - n) * sizeof(float));
    };
    deliver(left, outputLeft);
    // In mono the right buffer is not written at all.
    if (outputs == 2)
        deliver(right, outputRight);

    // Reduced after both deliveries, because the lambda reads outputFill by reference to know how
    // much to move.
    outputFill -= n;
    *frames = n;
    *pending = outputFill > 0 ? 1 : 0;
    return 0;
}
