#include "ContourGenerator.h"

#include "GateEvent.h"
#include "VoiceLanes.h"
#include "simd/InstructionSets.h"
#include "simd/Vectors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
constexpr int kDefaultHistory = 12;
constexpr int kFilterContour = 1;
constexpr double kFilterOvershoot = 1.5;
constexpr double kLoudnessOvershoot = 1.05;
constexpr double kUndershoot = 0.2; // times the peak scale, below the decay's and release's goal
constexpr double kSwitchThreshold = 0.001;
constexpr double kRetriggerRaise = 0.45; // a retrigger at output y peaks at 1 + 0.45 y
constexpr float kShortestAttackMs = 0.3f;
constexpr float kShortestDecayMs = 3.5f;
constexpr float kLongestFastReleaseMs = 50.0f;
constexpr float kShortestModulatedDecayMs = 1.0f;
constexpr float kAttackMsPerUnit = 1000.0f; // attack time added per unit of modulation
constexpr float kDecayMsPerUnit = 5000.0f;
constexpr float kHistoryFlush = 1e-20f;
constexpr double kStateFlush = 1e-38;

// The coefficient of a one-pole step with the time constant `ms`.
double onePole(float samplesPerMs, float ms)
{
    return 1.0 - std::exp(-1.0 / (static_cast<double>(samplesPerMs) * ms));
}

float onePoleSingle(float samplesPerMs, float ms)
{
    return 1.0f - std::exp(-1.0f / (samplesPerMs * ms));
}

double flushedState(double value)
{
    return std::fabs(value) < kStateFlush ? 0.0 : value;
}

// Decaying voices side by side, a lane each: every sample steps toward the aim and, once below
// the switch point, holds at the goal. Sixteen lanes run at once, four vectors of four doubles
// whose chains of dependent steps overlap in the processor (more would not stay in registers).
constexpr int kDecayLanes = 16;
struct DecayLanes
{
    double value[kDecayLanes];
    double aim[kDecayLanes];
    double c[kDecayLanes];
    double goal[kDecayLanes];
    double switchAt[kDecayLanes];
    bool reached[kDecayLanes]; // the switch came in this block
};

// `count` samples of every lane, written to out by group of eight lanes as
// [group][sample][lane of the group]. Built for AVX2 and AVX-512 as well as the x86-64
// baseline; the loader picks what the processor has.
// Four lanes in one vector; the default build splits it in two.
using simd::Double4;

TESSAPHON_CLONES(avx512f)
void decayLanes(DecayLanes& d, float* out, int count) noexcept
{
    constexpr int kVectors = kDecayLanes / 4;
    constexpr int kGroup = voicelanes::kWidth;
    Double4 value[kVectors], aim[kVectors], c[kVectors], goal[kVectors], switchAt[kVectors];
    Double4 reached[kVectors];
    for (int i = 0; i < kVectors; ++i)
    {
        std::memcpy(&value[i], d.value + 4 * i, sizeof(Double4));
        std::memcpy(&aim[i], d.aim + 4 * i, sizeof(Double4));
        std::memcpy(&c[i], d.c + 4 * i, sizeof(Double4));
        std::memcpy(&goal[i], d.goal + 4 * i, sizeof(Double4));
        std::memcpy(&switchAt[i], d.switchAt + 4 * i, sizeof(Double4));
        reached[i] = Double4{};
    }
    const Double4 zero{};
    const Double4 one = zero + 1.0;
    for (int n = 0; n < count; ++n)
    {
#pragma GCC unroll 4
        for (int i = 0; i < kVectors; ++i)
        {
            const Double4 next = value[i] + (aim[i] - value[i]) * c[i];
            const auto below = next < switchAt[i];
            value[i] = below ? goal[i] : next;
            c[i] = below ? zero : c[i];
            reached[i] = below ? one : reached[i];
            float* o = out + (i / 2) * count * kGroup + n * kGroup + (i % 2) * 4;
            for (int j = 0; j < 4; ++j)
                o[j] = static_cast<float>(value[i][j]);
        }
    }
    for (int i = 0; i < kVectors; ++i)
    {
        std::memcpy(d.value + 4 * i, &value[i], sizeof(Double4));
        std::memcpy(d.c + 4 * i, &c[i], sizeof(Double4));
        for (int j = 0; j < 4; ++j)
            d.reached[4 * i + j] = d.reached[4 * i + j] || reached[i][j] != 0.0;
    }
}

// The lanes of each group of eight back into the voices' blocks.
TESSAPHON_CLONES(avx2)
void lanesToBlocks(const float* lanes, float* const* rows, int groups, int count) noexcept
{
    voicelanes::groupLanesToRows(lanes, rows, groups, count);
}
} // namespace

ContourGenerator::ContourGenerator()
{
    setStartValues();
}

void ContourGenerator::setStartValues() noexcept
{
    releaseSwitch = 1;
    sustainHold = 0;
    inUse = clearRequested = false;
    for (int v = 0; v < kNumVoices; ++v)
    {
        gateInput[v].clear();
        gateEvent[v] = nullptr;
        sustainInputs[v].clear();
        attackInputs[v].clear();
        decayInputs[v].clear();
        levelInputs[v].clear();
        sustainLevel[v] = 0.0f;
        attackMs[v] = decayMs[v] = 1.0f;
        holdFlag[v] = holdSinceBlock[v] = false;
        attackSet[v] = decaySet[v] = fastRelease[v] = 1.0;
        attackInUse[v] = decayInUse[v] = releaseInUse[v] = 1.0;
        sustain[v] = level[v] = 1.0;
        stages[v] = kStageIdle;
        lastGate[v] = 0;
        blockWritten[v] = false;
        y[v] = 0.0;
        peakScale[v] = 1.0;
        restingBlocks[v] = 0;
        restingValue[v] = 0.0f;
    }
}

int ContourGenerator::init(const ContourSettings& s, int code, int rate)
{
    release();
    const bool fromSettings = code == contourSetVoiceCount;
    voiceCount = fromSettings ? std::min<int>(s.voiceCount, kNumVoices) : 1;
    block = fromSettings ? s.block : kEngineBlockSize;
    const int history = fromSettings ? s.history : kDefaultHistory;
    overshoot = s.contourNumber == kFilterContour ? kFilterOvershoot : kLoudnessOvershoot;
    sampleRate = static_cast<float>(rate);
    samplesPerMs = sampleRate / 1000.0f;
    if (!outputs.allocate(history, block, 1) ||
        !laneStorage.allocate(static_cast<std::size_t>(kDecayLanes) * block) ||
        !spareRow.allocate(static_cast<std::size_t>(block)))
    {
        release();
        return 1;
    }
    setStartValues();
    blocksToRest = 1 + (history + block - 1) / block;
    return 0;
}

int ContourGenerator::set(const ContourSettings& s, ContourCode code) noexcept
{
    const int v = clampVoice(s.voice);
    switch (code)
    {
    case contourStartAttack:
        if (inUse)
            startAttack(v);
        break;
    case contourSetVoiceCount:
        voiceCount = std::min<int>(s.voiceCount, kNumVoices);
        break;
    case contourForceIdle:
        stages[v] = kStageIdle;
        break;
    case contourSetTimes:
        sustainLevel[v] = s.sustainLevel;
        attackMs[v] = s.attackMs;
        decayMs[v] = s.decayMs;
        // The instrument sends a negative third value for a loudness decay at its maximum: the
        // voice then holds its sustain level after the gate ends.
        holdFlag[v] = holdSinceBlock[v] = s.thirdValue < 0.0f;
        computeCoefficients(v);
        break;
    }
    return 0;
}

void ContourGenerator::computeCoefficients(int v) noexcept
{
    attackSet[v] = onePole(samplesPerMs, std::max(attackMs[v], kShortestAttackMs));
    if (decayMs[v] >= kShortestDecayMs)
    {
        decaySet[v] = onePole(samplesPerMs, decayMs[v]);
        const float fastMs =
            std::clamp(decayMs[v] / 10.0f, kShortestDecayMs, kLongestFastReleaseMs);
        fastRelease[v] = onePoleSingle(samplesPerMs, fastMs);
    }
    else
    {
        decaySet[v] = fastRelease[v] = onePoleSingle(samplesPerMs, kShortestDecayMs);
    }
}

void ContourGenerator::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
    samplesPerMs = rate / 1000.0f;
    for (int v = 0; v < kNumVoices; ++v)
        computeCoefficients(v);
}

// Inlined into the loop over the voices, which mostly finds a voice at rest with its gate as
// it was.
[[gnu::always_inline]] inline void ContourGenerator::readGate(int v) noexcept
{
    if (gateEvent[v] == nullptr)
        return;
    const GateEvent& gate = *gateEvent[v];
    if (gate.gate != lastGate[v] || gate.retrigger == 1)
    {
        if (gate.gate == 1)
            startAttack(v);
        // An idle voice has nothing to release. Were it to enter the release, a hold would
        // lift it to its sustain level: a voice silenced while its key was down (a reset, a
        // sample-rate change) would sound again when the key comes up.
        else if (gate.gate == 0 && stages[v] != kStageIdle)
            stages[v] = kStageRelease;
    }
    lastGate[v] = gate.gate;
}

void ContourGenerator::process() noexcept
{
    std::fill(std::begin(holdSinceBlock), std::end(holdSinceBlock), false);
    if (!inUse)
    {
        if (clearRequested)
        {
            clearRequested = false;
            outputs.zero();
            std::fill(std::begin(stages), std::end(stages), kStageIdle);
            std::fill(std::begin(restingBlocks), std::end(restingBlocks), 0);
        }
        return;
    }
    if (outputs[0].block() == nullptr)
        return;
    // Voices above a reduced voice count run until they have finished.
    int count = voiceCount;
    for (int v = kNumVoices - 1; v >= count; --v)
    {
        if (stages[v] != kStageFinished && stages[v] != kStageIdle)
        {
            count = v + 1;
            break;
        }
    }
    decayCount = 0;
    for (int v = 0; v < count; ++v)
    {
        readGate(v);
        // An idle voice uses none of what the modulation sets; it is worked out again in the
        // block its attack is requested. One at rest, its block already cleared, has nothing
        // more to do.
        if (stages[v] == kStageIdle && !blockWritten[v])
        {
            restingBlocks[v] = 0;
            continue;
        }
        if (stages[v] != kStageIdle)
            modulate(v);
        runStage(v);
    }
    runDecays();
}

void ContourGenerator::startAttack(int v) noexcept
{
    stages[v] = stages[v] == kStageIdle ? kStageAttackRequested : kStageAttack;
    peakScale[v] = static_cast<float>(1.0 + kRetriggerRaise * y[v]);
}

void ContourGenerator::modulate(int v) noexcept
{
    const float sustainSum = sustainInputs[v].sumFirstSamples();
    sustain[v] = sustainSum == 0.0f ? sustainLevel[v] : sustainLevel[v] * (1.0f + sustainSum);

    const float attackSum = attackInputs[v].sumFirstSamples();
    if (attackSum == 0.0f)
        attackInUse[v] = attackSet[v];
    else
        attackInUse[v] = onePoleSingle(
            samplesPerMs, std::max(attackMs[v] + kAttackMsPerUnit * attackSum, kShortestAttackMs));

    const float decaySum = decayInputs[v].sumFirstSamples();
    if (decaySum == 0.0f)
    {
        decayInUse[v] = decaySet[v];
    }
    else
    {
        const float t = decayMs[v] + kDecayMsPerUnit * decaySum;
        decayInUse[v] = onePoleSingle(
            samplesPerMs, t < kShortestModulatedDecayMs ? kShortestModulatedDecayMs : t);
    }

    const float levelSum = levelInputs[v].sumFirstSamples();
    level[v] = levelSum == 0.0f ? 1.0 : 1.0f + levelSum;
    releaseInUse[v] = releaseSwitch != 0 ? decayInUse[v] : fastRelease[v];
}

void ContourGenerator::moveHistory(int v) noexcept
{
    SignalBuffer& buffer = outputs[v];
    buffer.shiftHistory();
    float* out = buffer.block();
    if (buffer.record().history > 0 && std::fabs(out[-1]) < kHistoryFlush)
        out[-1] = 0.0f;
}

void ContourGenerator::runStage(int v) noexcept
{
    SignalBuffer& buffer = outputs[v];
    if (stages[v] == kStageIdle)
    {
        restingBlocks[v] = 0;
        if (blockWritten[v])
        {
            y[v] = 0.0;
            buffer.zero();
            blockWritten[v] = false;
        }
        return;
    }
    blockWritten[v] = true;
    if (stages[v] == kStageFinished)
    {
        restingBlocks[v] = 0;
        return;
    }
    // Decay and sustain (and the release held at the sustain level) move their history in
    // runDecays, which knows whether the block changes at all.
    const bool held = stages[v] == kStageRelease && (holdFlag[v] || sustainHold != 0);
    if (stages[v] == kStageDecay || stages[v] == kStageSustain || held)
    {
        queueDecay(v, buffer.block());
        return;
    }
    restingBlocks[v] = 0;

    moveHistory(v);
    float* out = buffer.block();
    if (stages[v] == kStageAttackRequested)
    {
        stages[v] = kStageAttack;
        // From silence the attack begins with the next block.
        if (y[v] == 0.0)
        {
            fillBlock(out, block, 0.0f);
            return;
        }
    }
    switch (stages[v])
    {
    case kStageAttack:
        attackSegment(v, out);
        break;
    case kStageRelease:
        releaseSegment(v, out);
        break;
    }
}

void ContourGenerator::attackSegment(int v, float* out) noexcept
{
    const double peak = level[v] * peakScale[v];
    const double switchAt = peak - kSwitchThreshold;
    double aim = overshoot * peak;
    double c = attackInUse[v];
    double value = y[v];
    for (int n = 0; n < block; ++n)
    {
        value += (aim - value) * c;
        // After the peak the block goes on decaying, but the test stays the attack's: a decay
        // that falls by less than the threshold per sample stays at the peak until the block
        // ends.
        if (value > switchAt)
        {
            value = peak;
            stages[v] = kStageDecay;
            c = decayInUse[v];
            aim = sustain[v] * level[v] - kUndershoot * peakScale[v];
        }
        out[n] = static_cast<float>(value);
    }
    y[v] = value;
}

void ContourGenerator::queueDecay(int v, float* out) noexcept
{
    decayVoices[decayCount] = v;
    decayBlocks[decayCount] = out;
    ++decayCount;
}

void ContourGenerator::runDecays() noexcept
{
    const int32_t reached = sustainHold != 0 ? kStageRelease : kStageSustain;
    // A voice that switches at its first step holds at its goal for the whole block (the step
    // from the goal with c = 0 stays below the switch point): its block is the goal throughout.
    // The others decay in lanes.
    int moving = 0;
    for (int i = 0; i < decayCount; ++i)
    {
        const int v = decayVoices[i];
        const double goal = sustain[v] * level[v];
        const double switchAt = goal + kSwitchThreshold;
        const double aim = goal - kUndershoot * peakScale[v];
        const double c = decayInUse[v];
        const double value = flushedState(y[v]);
        const double first = value + (aim - value) * c;
        const double held = goal + (aim - goal) * 0.0;
        if (first < switchAt && held < switchAt)
        {
            y[v] = goal;
            stages[v] = holdFlag[v] ? kStageRelease : reached;
            // Once enough blocks have filled the history too with the same goal, moving and
            // filling would leave every sample as it is. A goal that the history's flush below
            // 1e-20 would change never rests.
            const float g = static_cast<float>(goal);
            const bool same = sameBits(g, restingValue[v]);
            if (same && restingBlocks[v] >= blocksToRest)
                continue;
            moveHistory(v);
            fillBlock(decayBlocks[i], block, g);
            const bool rests = std::fabs(g) >= kHistoryFlush || sameBits(g, 0.0f);
            restingBlocks[v] = !rests ? 0 : (same ? restingBlocks[v] + 1 : 1);
            restingValue[v] = g;
            continue;
        }
        moveHistory(v);
        restingBlocks[v] = 0;
        decayVoices[moving] = v;
        decayBlocks[moving] = decayBlocks[i];
        ++moving;
    }

    if (!decaysInLanes)
    {
        for (int i = 0; i < moving; ++i)
            decaySegment(decayVoices[i], decayBlocks[i], reached);
        return;
    }
    for (int first = 0; first < moving; first += kDecayLanes)
    {
        const int lanes = std::min(kDecayLanes, moving - first);
        if (lanes == 1)
        {
            // A voice alone: its lane of the vectors, without the spare lanes around it.
            decaySegment(decayVoices[first], decayBlocks[first], reached);
            continue;
        }
        // Spare lanes hold at zero: no value falls below a switch point of minus infinity.
        DecayLanes d{};
        std::fill(std::begin(d.switchAt), std::end(d.switchAt), -HUGE_VAL);
        float* rows[kDecayLanes];
        for (int j = 0; j < kDecayLanes; ++j)
        {
            if (j >= lanes)
            {
                rows[j] = spareRow.data();
                continue;
            }
            const int v = decayVoices[first + j];
            d.goal[j] = sustain[v] * level[v];
            d.switchAt[j] = d.goal[j] + kSwitchThreshold;
            d.aim[j] = d.goal[j] - kUndershoot * peakScale[v];
            d.c[j] = decayInUse[v];
            d.value[j] = flushedState(y[v]);
            rows[j] = decayBlocks[first + j];
        }
        const int groups = (lanes + voicelanes::kWidth - 1) / voicelanes::kWidth;
        decayLanes(d, laneStorage.data(), block);
        lanesToBlocks(laneStorage.data(), rows, groups, block);
        for (int j = 0; j < lanes; ++j)
        {
            const int v = decayVoices[first + j];
            y[v] = d.value[j];
            if (d.reached[j])
                stages[v] = holdFlag[v] ? kStageRelease : reached;
        }
    }
}

void ContourGenerator::decaySegment(int v, float* out, int32_t reached) noexcept
{
    // One lane of decayLanes, sample by sample, in the same operations.
    const double goal = sustain[v] * level[v];
    const double switchAt = goal + kSwitchThreshold;
    const double aim = goal - kUndershoot * peakScale[v];
    double c = decayInUse[v];
    double value = flushedState(y[v]);
    bool below = false;
    for (int n = 0; n < block; ++n)
    {
        const double next = value + (aim - value) * c;
        const bool now = next < switchAt;
        value = now ? goal : next;
        c = now ? 0.0 : c;
        below = below || now;
        out[n] = static_cast<float>(value);
    }
    y[v] = value;
    if (below)
        stages[v] = holdFlag[v] ? kStageRelease : reached;
}

void ContourGenerator::releaseSegment(int v, float* out) noexcept
{
    const double aim = -kUndershoot * peakScale[v];
    double c = releaseInUse[v];
    double value = flushedState(y[v]);
    for (int n = 0; n < block; ++n)
    {
        value += (aim - value) * c;
        if (value < kSwitchThreshold)
        {
            value = 0.0;
            c = 0.0;
            stages[v] = kStageFinished;
        }
        out[n] = static_cast<float>(value);
    }
    y[v] = value;
}

void ContourGenerator::release() noexcept
{
    outputs.free();
    laneStorage.free();
    spareRow.free();
}

// A change clears the hold flags set in earlier blocks. The settings that arrive between two
// blocks (a program re-sent, a chunk restored, a preset loaded) belong together: the hold they
// set survives the change of the release switch that comes with them, in either order.
void ContourGenerator::setReleaseSwitch(int on) noexcept
{
    if (on != releaseSwitch)
        for (int v = 0; v < kNumVoices; ++v)
            holdFlag[v] = holdFlag[v] && holdSinceBlock[v];
    releaseSwitch = on;
}

void ContourGenerator::setSustainHold(int on) noexcept
{
    sustainHold = on;
}

SignalRecord* ContourGenerator::takeOutput(int voice) noexcept
{
    inUse = true;
    clearRequested = true;
    return outputs.take(clampVoice(voice));
}

void ContourGenerator::releaseOutput(int voice) noexcept
{
    outputs.release(clampVoice(voice));
    if (outputs.totalUses() == 0)
        inUse = false;
}

void ContourGenerator::attachGate(const SignalRecord* record, int voice) noexcept
{
    const int v = clampVoice(voice);
    gateInput[v].attach(record, -1);
    gateEvent[v] = record != nullptr && record->kind == kSignalGate ? record->gate : nullptr;
}

void ContourGenerator::detachGate(int voice) noexcept
{
    gateInput[clampVoice(voice)].clear();
    gateEvent[clampVoice(voice)] = nullptr;
}

InputSlots* ContourGenerator::modulationInputs(int32_t kind, int voice) noexcept
{
    const int v = clampVoice(voice);
    switch (kind)
    {
    case kContourSustainInput:
        return &sustainInputs[v];
    case kContourAttackInput:
        return &attackInputs[v];
    case kContourDecayInput:
        return &decayInputs[v];
    case kContourLevelInput:
        return &levelInputs[v];
    default:
        return nullptr;
    }
}

int ContourGenerator::attachInput(int32_t kind, const SignalRecord* record, int voice,
                                  int32_t key) noexcept
{
    InputSlots* slots = modulationInputs(kind, voice);
    return slots != nullptr ? slots->attach(record, key) : 1;
}

void ContourGenerator::detachInput(int32_t kind, int voice, int32_t key) noexcept
{
    if (InputSlots* slots = modulationInputs(kind, voice))
        slots->detach(key);
}

int ContourGenerator::inputCount(int32_t kind, int voice) const noexcept
{
    if (kind == kContourGateInput)
        return gateInput[clampVoice(voice)].attached() ? 1 : 0;
    const InputSlots* slots = const_cast<ContourGenerator*>(this)->modulationInputs(kind, voice);
    return slots != nullptr ? slots->count() : 0;
}
