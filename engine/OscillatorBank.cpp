// The bank's protocol: init and release, set codes, the block, the output stage and the matrix
// side. The per-sample rendering of one voice is in OscillatorRender.cpp.

#include "OscillatorBank.h"

#include "simd/Vectors.h"

#include "EngineTables.h"
#include "OscillatorBankRing.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>

namespace
{
// Raised by each constructor and lowered by each destructor; atomic, so banks may be built and
// destroyed on different threads without losing a count.
std::atomic<int> gBanks{0};

// The lower limit keeps a set pitch above zero, because a voice also carries the inverse of its
// frequency.
constexpr float kMinHz = 1e-6f;
constexpr float kMaxHz = 20000.0f;
// An exponential glide only approaches its target, so a weight nearer than this is set to it. From
// 0 to 1 with a 50 ms time constant that happens after about 4.6 time constants, or 230 ms.
constexpr float kWeightSnap = 0.01f;

// Coefficient of a one-pole glide: after timeMs the distance still to go has shrunk to 1/e. With
// 48 samples per ms and 50 ms it is 1 - exp(-1/2400), about 0.000417 of the distance per sample.
float smoothing(float samplesPerMs, float timeMs)
{
    return 1.0f - std::exp(-1.0f / (samplesPerMs * timeMs));
}

using simd::flushed;

// out = ring * weight * sign, or out += that; eight samples at a time so that the products run
// side by side in vector registers.
void scaleInto(float* __restrict out, const float* __restrict ring, int count, float weight,
               float sign, bool add) noexcept
{
    // n runs on from the groups of eight into the single-sample loop, which takes the last count %
    // 8 samples. The product is formed in the same order as in outputVoice's per-sample path, so
    // both paths give the same bits.
    int n = 0;
    if (add)
    {
        for (; n + 8 <= count; n += 8)
            for (int k = 0; k < 8; ++k)
                out[n + k] += ring[n + k] * weight * sign;
        for (; n < count; ++n)
            out[n] += ring[n] * weight * sign;
    }
    else
    {
        for (; n + 8 <= count; n += 8)
            for (int k = 0; k < 8; ++k)
                out[n + k] = ring[n + k] * weight * sign;
        for (; n < count; ++n)
            out[n] = ring[n] * weight * sign;
    }
}
} // namespace

OscillatorBank::OscillatorBank()
{
    ++gBanks;
}

OscillatorBank::~OscillatorBank()
{
    int banks = gBanks.load();
    // A failed exchange reloads banks, so the test against zero is repeated on the current value
    // and the count cannot fall below zero.
    while (banks > 0 && !gBanks.compare_exchange_weak(banks, banks - 1))
    {
    }
}

int OscillatorBank::bankCount() noexcept
{
    return gBanks.load();
}

// Has to run after every change of sampleRate, since both the table and the tick rate follow from
// it.
void OscillatorBank::selectStepTable() noexcept
{
    step = &stepTableFor(sampleRate);
    ticksPerSecond = static_cast<double>(sampleRate) * step->oversampling;
}

// Can be called again on a bank in use: it releases first, then rebuilds everything. The order
// matters: the rate selects the step table, the table gives the history length, and that length
// sizes the buffers.
int OscillatorBank::init(const OscillatorSettings& s, int rate, int instanceNumber)
{
    release();
    instance = instanceNumber;
    sampleRate = static_cast<float>(rate);
    samplesPerMs = sampleRate / 1000.0f;
    activeVoices = kNumVoices;
    selectStepTable();
    // The buffers below are sized by this length, and setSampleRate leaves it unchanged.
    history = step->lookahead + 1;
    pulseLevelMode = s.invertedSaw != 0 ? 1 : 0;

    ratioTable = s.ratioTable;
    // A lent table is used through its pointer and not copied, so it must outlive the bank's use
    // of it; without one the bank builds its own.
    if (ratioTable == nullptr)
    {
        if (!buildPitchRatios(ownRatioTable))
            return 1;
        ratioTable = ownRatioTable.data();
    }

    constexpr std::size_t kFloatRings = 6; // saw, pulse, triangle pulse, triangle, 1/f, width
    constexpr std::size_t kTickRings = 2;  // tick and edge histories
    const std::size_t syncLength = static_cast<std::size_t>(history + kEngineBlockSize);
    const std::size_t perVoiceInts = kRingLength + syncLength; // tick ring, sync output
    // One allocation per element type is cut into equal parts for the voices: 32 voices with 6
    // float rings of 256 take 49152 floats. The chain stops at the first failure, and release then
    // frees what was obtained before it.
    if (!ringStorage.allocate(kNumVoices * kFloatRings * kRingLength) ||
        !tickStorage.allocate(kNumVoices * kTickRings * kRingLength) ||
        !syncTickStorage.allocate(kNumVoices * perVoiceInts) ||
        !pitchModulation.allocate(syncLength) || !audio.allocate(history, kEngineBlockSize, 0) ||
        !sync.allocate(history, kEngineBlockSize, 0))
    {
        release();
        return 1;
    }
    // The bit masks must agree with the voices' own state and started fields, which the loop below
    // sets back to idle and not started.
    playingVoices = startedVoices = 0;
    for (int i = 0; i < kNumVoices; ++i)
    {
        Voice& v = voices[i];
        // This also drops the voice's attached inputs and nulls its ring pointers, so the pointers
        // are assigned after it.
        v = Voice{};
        // For voice 2 the part begins at 2 * 6 * 256 = 3072, which puts its triangle at 3840, its
        // 1/f history at 4096 and its width history at 4352.
        float* rings = ringStorage.data() + i * kFloatRings * kRingLength;
        v.saw = rings;
        v.pulse = rings + kRingLength;
        v.trianglePulse = rings + 2 * kRingLength;
        v.triangle = rings + 3 * kRingLength;
        v.periodHistory = rings + 4 * kRingLength;
        v.widthHistory = rings + 5 * kRingLength;
        int64_t* ticks = tickStorage.data() + i * kTickRings * kRingLength;
        v.tickHistory = ticks;
        v.edgeHistory = ticks + kRingLength;
        int32_t* ints = syncTickStorage.data() + i * perVoiceInts;
        v.ticks = ints;
        SignalRecord& record = sync[i].record();
        record.kind = kSignalSync;
        // The voice's ints hold the tick ring, then the history, then the block. Pointing at the
        // block lets index -1 reach the last sample before it and -history the oldest one kept.
        record.syncTicks = ints + kRingLength + history;
        // Comes last because it fills the rings and the sync buffer through the pointers just
        // assigned.
        resetVoice(v);
    }

    weightCoefficient = smoothing(samplesPerMs, 50.0f);
    widthCoefficient = smoothing(samplesPerMs, 0.4f);
    // The triangle's leak is set once at the rate of init and kept at other rates.
    leakNormal = static_cast<float>(std::pow(10.0, -48.0 / sampleRate));
    // Taken once per sample, this factor comes to 10^-0.16, about 0.69, over one second, against
    // 10^-48 for leakNormal.
    leakLow = static_cast<float>(std::pow(10.0, -0.16 / sampleRate));
    driftState = 0;
    driftValue = 0.0f;
    driftCoefficient = 2e-6f;
    driftAmount = 1.0f;
    // The starting values grow with the instance number, 0.1 and 0.01 for instance 1, 0.2 and 0.02
    // for instance 2, so the banks do not all start from the same point.
    phaseChaos = 0.1 * instance;
    jitterChaos = 0.01 * instance;
    jitter = 0.0f;
    bendRangeSemitones = 12;
    sharedVoice = monoHandling = lowFrequency = selfModulation = false;
    head = 0;
    clearPending = false;
    return 0;
}

void OscillatorBank::release() noexcept
{
    ownRatioTable.free();
    ringStorage.free();
    tickStorage.free();
    syncTickStorage.free();
    pitchModulation.free();
    audio.free();
    sync.free();
    // These pointers led into the storage just freed. A lent ratio table is only forgotten below,
    // since the engine owns it.
    for (Voice& v : voices)
    {
        v.saw = v.pulse = v.trianglePulse = v.triangle = nullptr;
        v.periodHistory = v.widthHistory = nullptr;
        v.tickHistory = v.edgeHistory = nullptr;
        v.ticks = nullptr;
    }
    ratioTable = nullptr;
}

// Reworks the values that follow from the rate and allocates nothing: the rings, the history
// length and the ratio table stay those of init.
void OscillatorBank::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
    samplesPerMs = rate / 1000.0f;
    selectStepTable();
    weightCoefficient = smoothing(samplesPerMs, 50.0f);
    widthCoefficient = smoothing(samplesPerMs, 0.4f);
    head = 0;
    blocks += 2; // the head jumps: no voice goes on from the block it rendered last
}

// Puts the signal state back to silence and asks for a restart, but keeps the voice's settings,
// mix weights, inputs and started flag. The voice must be an element of this bank's array, as its
// index is taken from its address, and its rings must be allocated.
void OscillatorBank::resetVoice(Voice& v) noexcept
{
    v.integrator = 0.0;
    v.leak = 0.0f;
    const int index = static_cast<int>(&v - voices);
    audio[index].zero();
    SignalRecord& record = sync[index].record();
    std::fill(record.syncTicks - history, record.syncTicks + kEngineBlockSize, kNoSyncTick);
    std::fill(v.saw, v.saw + kRingLength, 0.0f);
    std::fill(v.pulse, v.pulse + kRingLength, 0.0f);
    std::fill(v.trianglePulse, v.trianglePulse + kRingLength, 0.0f);
    std::fill(v.triangle, v.triangle + kRingLength, 0.0f);
    // An inverse of 1 matches the frequency of 1 Hz set below.
    std::fill(v.periodHistory, v.periodHistory + kRingLength, 1.0f);
    std::fill(v.widthHistory, v.widthHistory + kRingLength, 0.5f);
    std::fill(v.tickHistory, v.tickHistory + kRingLength, 0);
    std::fill(v.edgeHistory, v.edgeHistory + kRingLength, 0);
    std::fill(v.ticks, v.ticks + kRingLength, kNoSyncTick);
    v.frequency = 1.0f;
    v.inverseFrequency = 1.0;
    v.widthInUse = 0.0f;
    v.widthChanged = v.frequencyChanged = false;
    v.jitterToggle = false;
    v.restartPending = true;
    v.sawQuiet = v.pulseQuiet = 0;
}

// Applies the fields of one code; the voice number is clamped first. The answer is 0 except for
// oscSetBendRange, which returns the range in semitones. A code without a case changes nothing.
int OscillatorBank::set(const OscillatorSettings& s, OscillatorCode code) noexcept
{
    Voice& v = voices[clampVoice(s.voice)];
    switch (code)
    {
    case oscSetPitch:
    {
        v.state = s.voiceState;
        // The state and its bit must change together: renderVoices picks the voices to visit by
        // the bits and then tests the state.
        markPlaying(clampVoice(s.voice), v.state);
        v.baseHz = std::clamp(s.frequencyHz, kMinHz, kMaxHz);
        v.waveValue = s.waveValue;
        v.syncMode = s.syncMode;
        // The output's flag belongs to this voice, but lowFrequency belongs to the whole bank, so
        // the voice set last decides it.
        const bool low = s.lowFrequency == 1;
        audio[clampVoice(s.voice)].record().constantOverBlock = low ? 1 : 0;
        lowFrequency = low;
        if (sharedVoice)
        {
            // One oscillator serves every voice: voice 0 follows the voice just set.
            Voice& first = voices[0];
            first.state = v.state;
            markPlaying(0, first.state);
            first.baseHz = v.baseHz;
            first.waveValue = v.waveValue;
            // The shared oscillator does not sync and counts as low-frequency whatever the
            // settings say. This follows the per-voice assignments so that it wins when the voice
            // set is voice 0 itself.
            first.syncMode = 0;
            audio[0].record().constantOverBlock = 1;
            lowFrequency = true;
        }
        return 0;
    }
    case oscSetDrift:
        driftAmount = s.driftAmount;
        driftCoefficient = s.driftCoefficient;
        return 0;
    case oscSetWaves:
    {
        const float triangle = static_cast<float>(s.triangle);
        // Only a change to a nonzero triangle restarts the voice: 0 to 1 does, while 1 to 1 and 1
        // to 0 do not. The test must come before the old target is overwritten.
        if (triangle != v.triangleTarget && s.triangle != 0)
            v.restartPending = true;
        v.sawTarget = static_cast<float>(s.saw);
        v.pulseTarget = static_cast<float>(s.pulse);
        v.triangleTarget = triangle;
        v.sawTriangle = s.sawTriangle != 0;
        // A voice that is not playing takes its new mix at once, so its next note does not begin
        // with a glide from the old one. A playing voice glides in outputVoice instead.
        if (v.state != kVoicePlaying)
        {
            v.sawWeight = v.sawTarget;
            v.pulseWeight = v.pulseTarget;
            v.triangleWeight = v.triangleTarget;
        }
        v.invertedSaw = s.invertedSaw != 0;
        return 0;
    }
    case oscSetVoiceCount:
        // A count of 0 is allowed: startBlock then renders nothing but still moves the head.
        activeVoices = std::clamp<int>(s.voiceCount, 0, kNumVoices);
        return 0;
    case oscSetBendRange:
        // Adding 0.5 before the cut rounds to the nearest semitone: 0.17 octaves give 2.54, hence
        // 2.
        bendRangeSemitones = static_cast<int>(s.bendRangeOctaves * 12.0f + 0.5f);
        return bendRangeSemitones;
    case oscSetModDepth:
        v.modDepth = -18.0f * s.modDepth;
        return 0;
    case oscSetShared:
        sharedVoice = s.sharedVoice != 0;
        return 0;
    case oscMonoHandling:
        monoHandling = true;
        return 0;
    case oscPolyHandling:
        monoHandling = false;
        return 0;
    }
    return 0;
}

void OscillatorBank::process() noexcept
{
    if (!startBlock())
        return;
    // Every voice renders, then the triangles run side by side, then every voice's waveforms
    // go out.
    OscillatorBank* none = nullptr;
    renderVoices(none);
    renderTriangles();
    // Has to be last: it mixes the triangle ring the pass before has filled, and it moves the
    // head.
    finishBlock();
}

// While pending is set, the first bank has rendered its voices but still owes its triangles and
// its output. Whoever finishes that bank clears the pointer or is the last to use it, so its block
// is finished once.
void OscillatorBank::processPair(OscillatorBank& first, OscillatorBank& second) noexcept
{
    OscillatorBank* pending = nullptr;
    if (first.startBlock())
    {
        first.renderVoices(pending);
        pending = &first;
    }
    const bool secondRuns = second.startBlock();
    if (secondRuns)
        second.renderVoices(pending);
    // Still set here means that no voice of the second bank read the first, so both triangle
    // passes can be joined.
    if (pending != nullptr)
    {
        if (secondRuns)
            renderTrianglesBeside(first, second);
        else
            first.renderTriangles();
        first.finishBlock();
    }
    else if (secondRuns)
    {
        // Reached when the first bank had nothing to render, or when it was already finished
        // inside the second's renderVoices.
        second.renderTriangles();
    }
    if (secondRuns)
        second.finishBlock();
}

bool OscillatorBank::startBlock() noexcept
{
    // With no output in use the head and the block count stand still. The buffers are zeroed once
    // after the last use ends, and later idle blocks cost only this test.
    if (audio.totalUses() + sync.totalUses() == 0)
    {
        if (clearPending)
        {
            for (int i = 0; i < kNumVoices; ++i)
            {
                audio[i].zero();
                SignalRecord& record = sync[i].record();
                std::fill(record.syncTicks - history, record.syncTicks + kEngineBlockSize,
                          kNoSyncTick);
            }
            clearPending = false;
        }
        return false;
    }
    if (activeVoices < 1)
    {
        // Outputs are in use but no voice is active: the head and block count advance just as
        // finishBlock would move them.
        head = (head + kEngineBlockSize) & kRingMask;
        ++blocks;
        return false;
    }
    return true;
}

// Tells whether a record lies in this bank's audio or sync outputs by comparing addresses, which
// relies on those outputs lying in one run ordered by voice. A null record answers false.
bool OscillatorBank::publishes(const SignalRecord* record) const noexcept
{
    // std::less orders pointers into unrelated objects consistently, which the plain operator does
    // not promise.
    const std::less<const SignalRecord*> before;
    const auto within = [&](const VoiceOutputs& outputs)
    {
        return !before(record, &outputs[0].record()) &&
               !before(&outputs[kNumVoices - 1].record(), record);
    };
    return record != nullptr && (within(audio) || within(sync));
}

// The bend input is looked up on voice 0 whichever voice is asked about, so a bend taken from the
// other bank makes every voice depend on it.
bool OscillatorBank::readsFrom(const Voice& v, const OscillatorBank& other) const noexcept
{
    const auto published = [&](const SignalRecord* record) { return other.publishes(record); };
    // The sync input is read only while the voice syncs.
    return (v.syncMode != 0 && published(v.syncInput.record)) ||
           published(v.modSectionInput.record) || published(voices[0].bendInput.record) ||
           v.fmInputs.any(published) || v.pwmInputs.any(published);
}

void OscillatorBank::renderVoices(OscillatorBank*& pending) noexcept
{
    rendered = 0;
    triangleSpanCount = 0;
    // A voice neither playing nor started has nothing to render or to reset.
    const uint32_t counted = voicebits::first(activeVoices);
    // Mono handling and a shared voice visit every counted voice. The mask is a copy, so clearing
    // a voice's started bit inside the loop does not disturb the walk, and visit & (visit - 1)
    // drops the lowest bit each time.
    uint32_t visit = (monoHandling || sharedVoice ? ~0u : playingVoices | startedVoices) & counted;
    for (; visit != 0; visit &= visit - 1)
    {
        const int i = voicebits::lowest(visit);
        Voice& v = voices[i];
        if (sharedVoice && i > 0)
            continue;
        const bool used = audio.uses(i) > 0 || sync.uses(i) > 0;
        const bool needed =
            (v.state == kVoicePlaying && used) || monoHandling || (sharedVoice && i == 0);
        if (!needed)
        {
            // A started voice that is no longer needed, because it stopped playing or lost its
            // last output, is reset once. With its flag and bit cleared, later blocks pass over it
            // until it plays again.
            if (v.started && !sharedVoice)
            {
                resetVoice(v);
                v.started = false;
                startedVoices &= ~voicebits::bit(i);
            }
            continue;
        }
        if (pending != nullptr && readsFrom(v, *pending))
        {
            // The voice reads the other bank's block: that bank finishes it first.
            pending->renderTriangles();
            pending->finishBlock();
            // The caller's pointer is cleared through the reference, so later voices skip the test
            // and processPair does not finish that bank again; a second finishBlock would move its
            // head two blocks.
            pending = nullptr;
        }
        // A restarting voice drops its old position ahead of the head and begins at the head
        // itself.
        if (v.restartPending)
            v.renderPosition = head;
        renderVoice(v, i);
        renderedVoices[rendered++] = i;
    }
}

void OscillatorBank::finishBlock() noexcept
{
    for (int k = 0; k < rendered; ++k)
        outputVoice(voices[renderedVoices[k]], renderedVoices[k]);
    if (sharedVoice)
    {
        // Every other voice hears voice 0's oscillator.
        const SignalRecord& first = audio[0].record();
        // Runs after voice 0's output is written, and copies history and block together so that
        // readers looking back find a continuous signal. Only audio is shared; the sync outputs
        // are not copied.
        for (int i = 1; i < activeVoices; ++i)
        {
            SignalRecord& own = audio[i].record();
            std::memcpy(own.data - history, first.data - history,
                        static_cast<std::size_t>(history + kEngineBlockSize) * sizeof(float));
        }
    }
    // The mask wraps the head and needs a power-of-two ring length. The head moves only now
    // because outputVoice reads and clears the rings relative to it.
    head = (head + kEngineBlockSize) & kRingMask;
    ++blocks;
}

// Mixes the voice's rings at the head into its output block, clears ring slots for reuse and, if
// used, publishes the sync output.
void OscillatorBank::outputVoice(Voice& v, int index) noexcept
{
    SignalBuffer& out = audio[index];
    // Must precede any write to the block, whose last samples become the history.
    out.shiftHistory();
    float* block = out.block();
    // The first waveform assigns and the later ones add, so the block needs no clearing
    // beforehand.
    bool wrote = false;

    // One waveform into the block: its weight glides toward its target over about 50 ms and
    // takes it once close; a weight that has reached 0 gives nothing. Once the weight sits on
    // its target every later step leaves it there, and the rest of the block is one product.
    auto mix = [&](const float* ring, float& weight, float target, float sign)
    {
        if (target == 0.0f && weight == 0.0f)
            return;
        int n = 0;
        // With weight 0.995 and target 1, the first sample snaps the weight to 1 and the loop ends
        // at n = 1, leaving the rest to the single pass. A target that flushed would alter is not
        // treated as settled, because each per-sample step would change it again.
        for (; n < kEngineBlockSize && !(weight == target && flushed(target) == target); ++n)
        {
            weight -= (weight - target) * weightCoefficient;
            if (std::fabs(weight - target) < kWeightSnap)
                weight = target;
            weight = flushed(weight);
            const float sample = ring[(head + n) & kRingMask] * weight * sign;
            block[n] = wrote ? block[n] + sample : sample;
        }
        if (n < kEngineBlockSize)
        {
            // The step a settled weight takes snaps it to the target's own bits.
            weight = target;
            forEachRingSpan(
                (head + n) & kRingMask, kEngineBlockSize - n,
                [&](int from, int count, int offset)
                { scaleInto(block + n + offset, ring + from, count, target, sign, wrote); });
        }
        // Set only after all spans are done: a stretch that crosses the ring's end comes in two
        // parts, and the second must still assign if the first did.
        wrote = true;
    };
    // The order fixes how the floating-point sums round, so swapping these calls can change the
    // last bits of the output.
    mix(v.triangle, v.triangleWeight, v.triangleTarget, 1.0f);
    mix(v.pulse, v.pulseWeight, v.pulseTarget, 1.0f);
    mix(v.saw, v.sawWeight, v.sawTarget, v.invertedSaw ? -1.0f : 1.0f);

    // The rings accumulate: the slots one lead behind the head, read long ago, are cleared
    // before the voice renders into them again. The clears pass over the whole ring in six
    // blocks: a ring not written for longer holds only zeros and is left as it is.
    if (v.sawQuiet < kQuietBlocks)
        clearRingBlock(v.saw, head - kLead);
    if (v.pulseQuiet < kQuietBlocks)
    {
        // Both pulse rings share one quiet counter and are cleared together. With the head at 40
        // the position is -48, which is slot 208 of the 256-slot ring.
        clearRingBlock(v.pulse, head - kLead);
        clearRingBlock(v.trianglePulse, head - kLead);
    }

    if (sync.uses(index) > 0)
    {
        SignalRecord& record = sync[index].record();
        record.frequency = v.frequency;
        record.periodSeconds = static_cast<float>(v.inverseFrequency);
        // The end of the last block is moved into the history before the new ticks overwrite it.
        moveHistory(record.syncTicks - history, history, kEngineBlockSize);
        copyRingBlock(v.ticks, head, record.syncTicks);
    }

    if (wrote)
    {
        // After the last block with a waveform, three blocks carry the tiny signal as the count
        // goes to 2, 1 and 0; the fourth is plain zero.
        v.tailBlocks = 3;
    }
    else if (v.tailBlocks > 0)
    {
        // A waveform has just stopped: a vanishing signal for a few blocks, then silence.
        --v.tailBlocks;
        for (int n = 0; n < kEngineBlockSize; ++n)
            block[n] = static_cast<float>(nextPhaseChaos() * 1e-20);
    }
    else
    {
        fillBlock(block, kEngineBlockSize, 0.0f);
    }
}

// Counts one more user of the output; a kind other than kOscSyncOutput means audio. Each take
// needs a matching releaseOutput of the same kind and voice.
SignalRecord* OscillatorBank::takeOutput(int32_t kind, int voice) noexcept
{
    const int v = clampVoice(voice);
    clearPending = true;
    return kind == kOscSyncOutput ? sync.take(v) : audio.take(v);
}

void OscillatorBank::releaseOutput(int32_t kind, int voice) noexcept
{
    const int v = clampVoice(voice);
    if (kind == kOscSyncOutput)
    {
        sync.release(v);
        // The last release empties the buffer, so the next user does not start with old ticks.
        if (sync.uses(v) == 0)
        {
            SignalRecord& record = sync[v].record();
            std::fill(record.syncTicks - history, record.syncTicks + kEngineBlockSize, kNoSyncTick);
        }
    }
    else
    {
        audio.release(v);
        if (audio.uses(v) == 0)
            audio[v].zero();
    }
    // With no output left, startBlock returns before renderVoices could reset the started voices,
    // so they are all reset here.
    if (audio.totalUses() + sync.totalUses() == 0)
        for (Voice& each : voices)
            resetVoice(each);
}

// The single inputs answer 0; only the FM and PWM inputs can refuse for lack of a slot. For a sync
// input the record must not be null, as its kind is read.
int OscillatorBank::attachInput(int32_t kind, const SignalRecord* record, int voice,
                                int32_t key) noexcept
{
    Voice& v = voices[clampVoice(voice)];
    switch (kind)
    {
    case kOscSyncInput:
        // Sync records are the ones given a tick buffer in init, so another kind is ignored.
        if (record->kind == kSignalSync)
            v.syncInput.attach(record, key);
        return 0;
    case kOscModSectionInput:
        v.modSectionInput.attach(record, key);
        return 0;
    case kOscBendInput:
        v.bendInput.attach(record, key);
        return 0;
    case kOscFmInput:
        return v.fmInputs.attach(record, key);
    case kOscPwmInput:
        return v.pwmInputs.attach(record, key);
    default:
        return 1;
    }
}

// The three single inputs are cleared whatever the key; FM and PWM remove the entry attached under
// it.
void OscillatorBank::detachInput(int32_t kind, int voice, int32_t key) noexcept
{
    Voice& v = voices[clampVoice(voice)];
    switch (kind)
    {
    case kOscSyncInput:
        v.syncInput.clear();
        break;
    case kOscModSectionInput:
        v.modSectionInput.clear();
        break;
    case kOscBendInput:
        v.bendInput.clear();
        break;
    case kOscFmInput:
        v.fmInputs.detach(key);
        break;
    case kOscPwmInput:
        v.pwmInputs.detach(key);
        break;
    default:
        break;
    }
}

int OscillatorBank::outputUses(int32_t kind, int voice) const noexcept
{
    const int v = clampVoice(voice);
    return kind == kOscSyncOutput ? sync.uses(v) : audio.uses(v);
}

// A single input counts as 0 or 1, an FM or PWM input as its number of attached records, and an
// unknown kind as 0.
int OscillatorBank::inputCount(int32_t kind, int voice) const noexcept
{
    const Voice& v = voices[clampVoice(voice)];
    switch (kind)
    {
    case kOscSyncInput:
        return v.syncInput.attached() ? 1 : 0;
    case kOscModSectionInput:
        return v.modSectionInput.attached() ? 1 : 0;
    case kOscBendInput:
        return v.bendInput.attached() ? 1 : 0;
    case kOscFmInput:
        return v.fmInputs.count();
    case kOscPwmInput:
        return v.pwmInputs.count();
    default:
        return 0;
    }
}
