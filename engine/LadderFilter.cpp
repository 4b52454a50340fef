#include "LadderFilter.h"

#include "Chaos.h"
#include "EngineTables.h"
#include "LadderKernel.h"
#include "simd/InstructionSets.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kLowestCutoffHz = FilterCoefficients::kLowestCutoffHz;
constexpr float kMaxEmphasis = 4.0f;
constexpr float kRampThreshold = 0.5f; // semitones
constexpr float kSlotSemitones = 108.0f;
constexpr float kWheelSemitones = -60.0f;
constexpr float kSmoothingShare = 0.25f;
constexpr float kSmoothingBlocks = 13.23f;

// Runs body(n) for n = 0 ... count - 1; an engine block's count is a constant there, so that
// at -O2 the compiler vectorises the loop (it does so only for a length it knows).
template <typename Body> [[gnu::always_inline]] inline void forEachSample(int count, Body&& body)
{
    if (count == kEngineBlockSize)
    {
        for (int n = 0; n < kEngineBlockSize; ++n)
            body(n);
    }
    else
    {
        for (int n = 0; n < count; ++n)
            body(n);
    }
}

} // namespace

LadderFilter::LadderFilter() = default;

int LadderFilter::init(const FilterSettings& s, int, int rate)
{
    release();
    block = s.block;
    voiceCount = kNumVoices;
    const std::size_t laneLength = static_cast<std::size_t>(block) * kNumVoices;
    if (!outputs.allocate(s.history, block, 0) ||
        !modulation.allocate(static_cast<std::size_t>(kModHistory + block) * kNumVoices) ||
        !laneStorage.allocate(kLaneArrays * laneLength) ||
        !stagedStorage.allocate(kStagedArrays * kNumVoices * stagedStride()))
    {
        release();
        return 1;
    }
    double* lane = laneStorage.data();
    signals = LadderLaneSignals{lane,
                                lane + laneLength,
                                lane + 2 * laneLength,
                                lane + 3 * laneLength,
                                lane + 4 * laneLength,
                                lane + 5 * laneLength};
    canGather = simd::hasAvx2();
    coefficients.setGatheredReadings(canGather);
    vectorKernel = canGather;
    ratioTable = s.ratioTable;
    if (ratioTable == nullptr)
    {
        if (!buildPitchRatios(ownRatioTable))
        {
            release();
            return 1;
        }
        ratioTable = ownRatioTable.data();
    }
    coefficients.setRatioTable(ratioTable);

    monoHandling = false;
    driftCoefficient = 2e-6f;
    driftAmount = 1.0f;
    driftChaos = 0.1;
    drift = 0.0;
    noiseChaos = 0.1;
    aheadUsed = aheadCount = 0;
    clearMark = false;
    ladder = LadderLanes{};
    std::fill(std::begin(laneDirty), std::end(laneDirty), true);
    for (int v = 0; v < kNumVoices; ++v)
    {
        cutoffHz[v] = smoothedHz[v] = 1000.0f;
        emphasis[v] = 0.0f;
        contourAmount[v] = modDepth[v] = 0.0f;
        lastModulation[v] = 0.0f;
        state[v] = processedState[v] = kVoiceIdle;
        audioInput[v].clear();
        modSectionInput[v].clear();
        contourInput[v].clear();
        cutoffInputs[v].clear();
        emphasisInputs[v].clear();
    }
    setSampleRate(static_cast<float>(rate));
    return 0;
}

int LadderFilter::set(const FilterSettings& s, FilterCode code) noexcept
{
    const int v = clampVoice(s.voice);
    switch (code)
    {
    case fltSetCutoff:
        cutoffHz[v] = std::max(s.cutoffHz, kLowestCutoffHz);
        emphasis[v] = std::min(s.emphasis, kMaxEmphasis);
        break;
    case fltSetVoiceState:
        if (s.voiceState == kVoiceIdle && state[v] == kVoicePlaying)
            outputs[v].zero();
        state[v] = s.voiceState;
        break;
    case fltSetContourAmount:
        contourAmount[v] = s.contourAmount * kSlotSemitones;
        break;
    case fltSetModDepth:
        modDepth[v] = kWheelSemitones * s.modDepth;
        break;
    case fltSetVoiceCount:
        voiceCount = std::clamp<int>(s.voiceCount, 0, kNumVoices);
        break;
    case fltMonoHandling:
        monoHandling = true;
        break;
    case fltPolyHandling:
        monoHandling = false;
        break;
    case fltSetDrift:
        driftAmount = s.driftAmount;
        driftCoefficient = s.driftCoefficient;
        break;
    default:
        break;
    }
    return 0;
}

void LadderFilter::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
    coefficients.setRate(rate);
    smoothing = 1.0f - std::exp(-static_cast<float>(block) / kSmoothingBlocks);
}

void LadderFilter::release() noexcept
{
    outputs.free();
    modulation.free();
    laneStorage.free();
    stagedStorage.free();
    ownRatioTable.free();
    ratioTable = nullptr;
    coefficients.setRatioTable(nullptr);
}

void LadderFilter::process() noexcept
{
    if (outputs.totalUses() == 0)
    {
        if (clearMark)
        {
            clearMark = false;
            outputs.zero();
        }
        return;
    }

    int laneCount = 0;
    for (int v = 0; v < voiceCount; ++v)
    {
        if (!monoHandling && state[v] != kVoicePlaying)
        {
            if (processedState[v] == kVoicePlaying)
                outputs[v].zero();
            processedState[v] = kVoiceIdle;
            continue;
        }
        if (audioInput[v].attached() && prepareLane(v, laneCount))
            ++laneCount;
        processedState[v] = kVoicePlaying;
    }
    if (laneCount == 0)
        return;

    // The spare lanes of the last group run on silence; a lane left over from a voice that
    // ran there before is cleaned once.
    const int groups = (laneCount + kLadderLaneGroup - 1) / kLadderLaneGroup;
    for (int l = laneCount; l < groups * kLadderLaneGroup; ++l)
    {
        if (laneDirty[l])
            clearLane(l);
        laneDirty[l] = false;
    }
    for (int l = 0; l < laneCount; ++l)
        laneDirty[l] = true;
    // A group whose lanes all hold their coefficients reads them from the first row; any other
    // needs every row of every lane.
    for (int group = 0; group < groups; ++group)
    {
        bool steady = true;
        bool withoutFeedback = true;
        for (int l = group * kLadderLaneGroup;
             l < std::min(laneCount, (group + 1) * kLadderLaneGroup); ++l)
        {
            steady = steady && laneSteady[l];
            withoutFeedback = withoutFeedback && laneWithoutFeedback[l];
        }
        groupStride[group] = steady ? 0 : kNumVoices;
        groupWithoutFeedback[group] = withoutFeedback;
        if (!steady)
            fillSteadyLanes(group);
    }
    handOverStaged(laneCount);
    packLanes(ladder, lanes, laneVoice, laneCount);

    // Once the steps worked out ahead are all taken, the kernel works out the next block's.
    NoiseAhead ahead{noiseChaos, noiseAhead, 0};
    if (aheadUsed == aheadCount)
        ahead.count = std::min(block, kEngineBlockSize);
    runLadderLanes(lanes, signals, groupStride, groupWithoutFeedback, groups, laneCount, block,
                   vectorKernel, ahead);
    if (ahead.count > 0)
    {
        aheadUsed = 0;
        aheadCount = ahead.count;
    }

    unpackLanes(lanes, ladder, laneVoice, laneCount);
    float* out[kNumVoices];
    for (int l = 0; l < laneCount; ++l)
        out[l] = outputs[laneVoice[l]].block();
    handBackOutputs(signals.output, out, laneCount, block);
}

bool LadderFilter::prepareLane(int v, int l) noexcept
{
    // The drift generator is shared by the voices and advances once per voice block.
    driftChaos = logisticStep(driftChaos, 1.0);
    drift -= (drift - (1.0 - 2.0 * driftChaos)) * driftCoefficient;
    const float target = cutoffHz[v] * static_cast<float>(1.0 + driftAmount * drift);
    smoothedHz[v] -= kSmoothingShare * smoothing * (smoothedHz[v] - target);

    // A source common to all voices publishes its block on voice 0's record only.
    const SignalRecord* source = audioInput[v].record;
    const SignalRecord* first = audioInput[0].record;
    if (first != nullptr && first->common == 1)
        source = first;
    const float* in = source->data;
    outputs[v].shiftHistory();
    sumCutoffModulation(v);
    const float e = sumEmphasisModulation(v);
    const float* m = modulationOf(v);
    if (e == 0.0f && isSilent(v, in))
    {
        // Nothing to filter and no noise to inject: the output is exactly silence.
        fillBlock(outputs[v].block(), block, 0.0f);
        return false;
    }
    laneVoice[l] = v;

    // A trace of noise and of the cutoff control enters the input, growing with the emphasis.
    // The noise generator is shared too: it advances sample by sample, voice after voice.
    const float noiseLevel = 0.00005f * e * e * e * e;
    const float controlLevel = 0.00125f * e;
    const float cutoff = smoothedHz[v];

    // The coefficients follow the cutoff offset. A block that holds it has them once, in the
    // first row; the others follow the offset sample by sample.
    int moves = 0;
    forEachSample(block, [&](int n) { moves += m[n] != m[0]; });
    moves -= m[0] != m[0]; // the first sample's own count (not a number differs from itself)
    const bool steady = moves == 0;
    laneSteady[l] = steady;
    laneStaged[l] = !steady;
    laneWithoutFeedback[l] = !(e > 0.0f);
    if (steady)
    {
        const LadderCoefficients k = coefficients.at(cutoff * coefficients.ratio(m[0]), e);
        signals.gain[l] = k.g;
        signals.feedback[l] = k.k;
        signals.pole[l] = k.p;
        signals.scale[l] = k.q;
    }
    else
    {
        followOffset(m, e, l);
    }
    double* input = signals.input + l;
    if (e > 0.0f)
    {
        // The generator's chain of steps runs in a register, not through the member. Steps that
        // the kernel worked out ahead come first.
        double chaos = noiseChaos;
        const auto inject = [&](int n) {
            input[n * kNumVoices] =
                in[n] + (noiseLevel * (2.0 * chaos - 1.0) + controlLevel * m[n]);
        };
        int n = 0;
        for (; n < block && aheadUsed < aheadCount; ++n)
        {
            chaos = noiseAhead[aheadUsed++];
            inject(n);
        }
        for (; n < block; ++n)
        {
            chaos = logisticStep(chaos, kLadderNoiseShape);
            inject(n);
        }
        noiseChaos = chaos;
    }
    else
    {
        for (int n = 0; n < block; ++n)
            input[n * kNumVoices] = in[n];
    }
    return true;
}

void LadderFilter::fillSteadyLanes(int group) noexcept
{
    for (int l = group * kLadderLaneGroup; l < (group + 1) * kLadderLaneGroup; ++l)
    {
        if (!laneSteady[l])
            continue;
        for (int n = 1; n < block; ++n)
        {
            const int at = n * kNumVoices + l;
            signals.gain[at] = signals.gain[l];
            signals.feedback[at] = signals.feedback[l];
            signals.pole[at] = signals.pole[l];
            signals.scale[at] = signals.scale[l];
        }
    }
}

bool LadderFilter::isSilent(int v, const float* in) const noexcept
{
    for (int n = 0; n < block; ++n)
        if (in[n] != 0.0f)
            return false;
    for (int j = 0; j < 4; ++j)
        if (ladder.y[j * kNumVoices + v] != 0.0 || ladder.u[j * kNumVoices + v] != 0.0)
            return false;
    return ladder.x[v] == 0.0 && ladder.x[kNumVoices + v] == 0.0;
}

void LadderFilter::clearLane(int l) noexcept
{
    laneSteady[l] = false; // every row is written here
    laneWithoutFeedback[l] = true;
    // A spare lane of the last group runs on silence with harmless coefficients.
    for (int j = 0; j < 4; ++j)
        lanes.y[j * kNumVoices + l] = lanes.u[j * kNumVoices + l] = 0.0;
    for (int j = 0; j < 2; ++j)
        lanes.x[j * kNumVoices + l] = 0.0;
    double* input = signals.input;
    double* gain = signals.gain;
    double* feedback = signals.feedback;
    double* pole = signals.pole;
    double* scale = signals.scale;
    for (int n = 0; n < block; ++n)
    {
        const int at = n * kNumVoices + l;
        input[at] = gain[at] = feedback[at] = pole[at] = 0.0;
        scale[at] = 0.5;
    }
}

float* LadderFilter::modulationOf(int v) noexcept
{
    return modulation.data() + static_cast<std::size_t>(v) * (kModHistory + block) + kModHistory;
}

const float* LadderFilter::modulationOf(int v) const noexcept
{
    return modulation.data() + static_cast<std::size_t>(v) * (kModHistory + block) + kModHistory;
}

// At -O2 GCC vectorises a loop only when it needs no check at run time; the offset's loops read
// records that might overlap the buffer, so this function lets it check (bench/README.md,
// "Steering options").
#pragma GCC push_options
#pragma GCC optimize("vect-cost-model=cheap")
void LadderFilter::sumCutoffModulation(int v) noexcept
{
    float* m = modulationOf(v);
    bool varying = false;
    const SignalRecord* contour = contourInput[v].record;
    const SignalRecord* section = modSectionInput[v].record;
    const bool sectionMoves = section != nullptr && section->constantOverBlock == 0;
    if (contour != nullptr)
    {
        // The contour publishes every sample, whatever its record's flag says.
        const float amount = contourAmount[v];
        const int history = std::min(contour->history, kModHistory);
        for (int n = -kModHistory; n < 0; ++n)
            m[n] = contour->data[std::max(n, -history)] * amount;
        const float* data = contour->data;
        if (sectionMoves)
        {
            // Both move sample by sample: one pass sums them, and the offset varies whatever
            // the contour's steps.
            const float* moves = section->data;
            const float depth = modDepth[v];
            forEachSample(block, [&](int n) { m[n] = data[n] * amount + moves[n] * depth; });
            varying = true;
        }
        else
        {
            forEachSample(block, [&](int n) { m[n] = data[n] * amount; });
            // Whether any step is steep, counted without an early exit so that the loop
            // vectorises.
            int steep = 0;
            forEachSample(block,
                          [&](int n) { steep += std::fabs(m[n] - m[n - 1]) > kRampThreshold; });
            varying = steep != 0;
        }
    }
    else
    {
        std::fill(m - kModHistory, m + block, 0.0f);
    }

    float blockValue = kSlotSemitones * cutoffInputs[v].sumFirstSamples();
    if (section != nullptr)
    {
        const float depth = modDepth[v];
        if (!sectionMoves)
        {
            blockValue += depth * section->data[0];
        }
        else if (contour == nullptr) // with a contour, summed with it above
        {
            const float* data = section->data;
            forEachSample(block, [&](int n) { m[n] += data[n] * depth; });
            varying = true;
        }
    }

    if (varying)
    {
        forEachSample(block, [&](int n) { m[n] += blockValue; });
    }
    else
    {
        // A block-rate value: a jump of more than half a semitone is ramped across the block.
        const float value = m[0] + blockValue;
        const float previous = lastModulation[v];
        if (std::fabs(value - previous) > kRampThreshold)
        {
            m[-2] = m[-1] = previous;
            const float step = (value - previous) / static_cast<float>(block);
            for (int n = 0; n < block; ++n)
                m[n] = previous + step * static_cast<float>(n + 1);
            m[block - 1] = value;
        }
        else
        {
            fillBlock(m, block, value);
        }
    }
    // An offset that is not a number (a host's input carries one into the matrix) counts as
    // none: it would otherwise enter the ladder's input with the control trace and stay in its
    // sections for good.
    forEachSample(block, [&](int n) { m[n] = m[n] == m[n] ? m[n] : 0.0f; });
    lastModulation[v] = m[block - 1];
}
#pragma GCC pop_options

float LadderFilter::sumEmphasisModulation(int v) const noexcept
{
    const float sum = emphasisInputs[v].sumFirstSamples();
    const float e = sum == 0.0f ? emphasis[v] : emphasis[v] + 4.0f * sum;
    return std::clamp(e, 0.0f, kMaxEmphasis);
}

void LadderFilter::followOffset(const float* m, float e, int l) noexcept
{
    const float cutoff = smoothedHz[laneVoice[l]];
    for (int start = 0; start < block; start += FilterCoefficients::kRun)
    {
        const int count = std::min(FilterCoefficients::kRun, block - start);
        coefficients.follow(m + start, count, cutoff, e, staged(0, l) + start, staged(1, l) + start,
                            staged(2, l) + start, staged(3, l) + start);
    }
}

std::size_t LadderFilter::stagedStride() const noexcept
{
    // Each run writes FilterCoefficients::kRun entries, the last one past the block too.
    constexpr int run = FilterCoefficients::kRun;
    return static_cast<std::size_t>((block + run - 1) / run) * run;
}

double* LadderFilter::staged(int array, int l) noexcept
{
    return stagedStorage.data() +
           (static_cast<std::size_t>(array) * kNumVoices + static_cast<std::size_t>(l)) *
               stagedStride();
}

void LadderFilter::handOverStaged(int laneCount) noexcept
{
    double* const rows[kStagedArrays] = {signals.gain, signals.feedback, signals.pole,
                                         signals.scale};
    for (int l = 0; l < laneCount; l += 4)
    {
        const int end = std::min(l + 4, laneCount);
#if defined(__x86_64__)
        if (canGather && end == l + 4 && laneStaged[l] && laneStaged[l + 1] && laneStaged[l + 2] &&
            laneStaged[l + 3])
        {
            for (int a = 0; a < kStagedArrays; ++a)
                handOverFourLanes(staged(a, l), stagedStride(), rows[a] + l, block, true);
            continue;
        }
#endif
        for (int j = l; j < end; ++j)
        {
            if (!laneStaged[j])
                continue;
            for (int a = 0; a < kStagedArrays; ++a)
            {
                const double* from = staged(a, j);
                for (int n = 0; n < block; ++n)
                    rows[a][static_cast<std::size_t>(n) * kNumVoices + j] = from[n];
            }
        }
    }
}

double LadderFilter::correctedOmega(float f, float e) const noexcept
{
    return coefficients.correction(f, e).omega;
}

float LadderFilter::feedbackFactor(float f, float e) const noexcept
{
    return coefficients.correction(f, e).feedback;
}

float LadderFilter::inputGain(float f, float e) const noexcept
{
    return coefficients.correction(f, e).gain;
}

SignalRecord* LadderFilter::takeOutput(int voice) noexcept
{
    clearMark = true;
    return outputs.take(clampVoice(voice));
}

void LadderFilter::releaseOutput(int voice) noexcept
{
    outputs.release(clampVoice(voice));
}

int LadderFilter::attachInput(const SignalRecord* record, int voice) noexcept
{
    audioInput[clampVoice(voice)].attach(record, -1);
    return 0;
}

int LadderFilter::attachMod(int32_t kind, const SignalRecord* record, int voice,
                            int32_t key) noexcept
{
    const int v = clampVoice(voice);
    switch (kind)
    {
    case kFilterModSectionInput:
        modSectionInput[v].attach(record, key);
        return 0;
    case kFilterContourInput:
        contourInput[v].attach(record, key);
        return 0;
    case kFilterCutoffInput:
        return cutoffInputs[v].attach(record, key);
    case kFilterEmphasisInput:
        return emphasisInputs[v].attach(record, key);
    default:
        return 1;
    }
}

void LadderFilter::detachMod(int32_t kind, int voice, int32_t key) noexcept
{
    const int v = clampVoice(voice);
    switch (kind)
    {
    case kFilterModSectionInput:
        modSectionInput[v].clear();
        break;
    case kFilterContourInput:
        contourInput[v].clear();
        break;
    case kFilterCutoffInput:
        cutoffInputs[v].detach(key);
        break;
    case kFilterEmphasisInput:
        emphasisInputs[v].detach(key);
        break;
    case kFilterAudioInput:
        audioInput[v].clear();
        break;
    default:
        break;
    }
}

int LadderFilter::inputCount(int32_t kind, int voice) const noexcept
{
    const int v = clampVoice(voice);
    switch (kind)
    {
    case kFilterModSectionInput:
        return modSectionInput[v].attached() ? 1 : 0;
    case kFilterContourInput:
        return contourInput[v].attached() ? 1 : 0;
    case kFilterCutoffInput:
        return cutoffInputs[v].count();
    case kFilterEmphasisInput:
        return emphasisInputs[v].count();
    case kFilterAudioInput:
        return audioInput[v].attached() ? 1 : 0;
    default:
        return 0;
    }
}
