#include "LadderFilter.h"

#include "Chaos.h"
#include "EngineTables.h"
#include "FilterCorrection.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr float kLowestCutoffHz = 10.0f;
constexpr float kHighestLookupHz = 19999.0f;
constexpr float kMaxEmphasis = 4.0f;
constexpr float kModulationLimit = 120.0f; // semitones either way
constexpr float kRampThreshold = 0.5f;     // semitones
constexpr float kSlotSemitones = 108.0f;
constexpr float kWheelSemitones = -60.0f;
constexpr float kSmoothingShare = 0.25f;
constexpr float kSmoothingBlocks = 13.23f;
constexpr double kSectionFlush = 1e-38;
constexpr int kSections = 4;

// Each output sample runs four sub-steps; their inputs interpolate between the last three input
// samples (two back, one back, now).
constexpr double kSubStepInput[kSections][3] = {
    {0.28125, 0.875, -0.03125},
    {0.125, 1.5, -0.125},
    {0.03125, 2.375, -0.25125},
    {0.0, 0.0, 1.0},
};

float flushed(float value)
{
    return (value > -kFlushThreshold && value < kFlushThreshold) ? 0.0f : value;
}
} // namespace

LadderFilter::LadderFilter() = default;

int LadderFilter::init(const FilterSettings& s, int, int rate)
{
    release();
    block = s.block;
    voiceCount = kNumVoices;
    if (!outputs.allocate(s.history, block, 0) ||
        !modulation.allocate(static_cast<std::size_t>(kModHistory + block)))
    {
        release();
        return 1;
    }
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

    monoHandling = false;
    driftCoefficient = 2e-6f;
    driftAmount = 1.0f;
    driftChaos = 0.1;
    drift = 0.0;
    noiseChaos = 0.1;
    clearMark = false;
    for (int v = 0; v < kNumVoices; ++v)
    {
        cutoffHz[v] = smoothedHz[v] = 1000.0f;
        emphasis[v] = 0.0f;
        contourAmount[v] = modDepth[v] = 0.0f;
        lastModulation[v] = 0.0f;
        state[v] = processedState[v] = kVoiceIdle;
        for (int j = 0; j < kSections; ++j)
            sectionOut[j][v] = sectionIn[j][v] = 0.0;
        input1[v] = input2[v] = 0.0;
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
    tableScale = kCorrectionTableRate / rate;
    smoothing = 1.0f - std::exp(-static_cast<float>(block) / kSmoothingBlocks);
}

void LadderFilter::release() noexcept
{
    outputs.free();
    modulation.free();
    ownRatioTable.free();
    ratioTable = nullptr;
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
    for (int v = 0; v < voiceCount; ++v)
    {
        if (!monoHandling && state[v] != kVoicePlaying)
        {
            if (processedState[v] == kVoicePlaying)
                outputs[v].zero();
            processedState[v] = kVoiceIdle;
            continue;
        }
        if (audioInput[v].attached())
            processVoice(v);
        processedState[v] = kVoicePlaying;
    }
}

void LadderFilter::processVoice(int v) noexcept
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

    SignalBuffer& output = outputs[v];
    output.shiftHistory();
    sumCutoffModulation(v);
    runLadder(v, source->data, output.block(), sumEmphasisModulation(v));

    for (int j = 0; j < kSections; ++j)
        if (std::fabs(sectionOut[j][v]) < kSectionFlush)
            sectionOut[j][v] = 0.0;
}

void LadderFilter::sumCutoffModulation(int v) noexcept
{
    float* m = modulation.data() + kModHistory;
    bool varying = false;
    const SignalRecord* contour = contourInput[v].record;
    if (contour != nullptr)
    {
        // The contour publishes every sample, whatever its record's flag says.
        const float amount = contourAmount[v];
        const int history = std::min(contour->history, kModHistory);
        for (int n = -kModHistory; n < block; ++n)
            m[n] = contour->data[std::max(n, -history)] * amount;
        for (int n = 0; n < block && !varying; ++n)
            varying = std::fabs(m[n] - m[n - 1]) > kRampThreshold;
    }
    else
    {
        std::fill(m - kModHistory, m + block, 0.0f);
    }

    float blockValue = kSlotSemitones * cutoffInputs[v].sumFirstSamples();
    if (const SignalRecord* section = modSectionInput[v].record)
    {
        const float depth = modDepth[v];
        if (section->constantOverBlock == 0)
        {
            for (int n = 0; n < block; ++n)
                m[n] += section->data[n] * depth;
            varying = true;
        }
        else
        {
            blockValue += depth * section->data[0];
        }
    }

    if (varying)
    {
        for (int n = 0; n < block; ++n)
            m[n] += blockValue;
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
            std::fill(m, m + block, value);
        }
    }
    lastModulation[v] = m[block - 1];
}

float LadderFilter::sumEmphasisModulation(int v) const noexcept
{
    const float sum = emphasisInputs[v].sumFirstSamples();
    const float e = sum == 0.0f ? emphasis[v] : emphasis[v] + 4.0f * sum;
    return std::clamp(e, 0.0f, kMaxEmphasis);
}

void LadderFilter::runLadder(int v, const float* in, float* out, float e) noexcept
{
    const float* m = modulation.data() + kModHistory;
    // A trace of noise and of the cutoff control enters the input, growing with the emphasis.
    const float noiseLevel = 0.00005f * e * e * e * e;
    const float controlLevel = 0.00125f * e;
    const float cutoff = smoothedHz[v];
    const double rate8 = 8.0 * static_cast<double>(sampleRate);

    double y[kSections];
    double u[kSections];
    for (int j = 0; j < kSections; ++j)
    {
        y[j] = sectionOut[j][v];
        u[j] = sectionIn[j][v];
    }
    double x1 = input1[v];
    double x2 = input2[v];

    // The coefficients follow the cutoff offset; within a block that holds it they stay put.
    float lastOffset = 0.0f;
    double p = 0.0;
    double q = 0.0;
    double g = 1.0;
    double k = 0.0;
    for (int n = 0; n < block; ++n)
    {
        if (n == 0 || m[n] != lastOffset)
        {
            lastOffset = m[n];
            const float f = cutoff * ratio(m[n]);
            const double omega = correctedOmega(f, e);
            g = inputGain(f, e);
            k = e > 0.0f ? feedbackFactor(f, e) * e / g : 0.0;
            p = 1.0 - rate8 / omega;
            q = 1.0 / (2.0 - p);
        }

        double x = in[n];
        if (e > 0.0f)
        {
            noiseChaos = logisticStep(noiseChaos, 0.999);
            x += noiseLevel * (2.0 * noiseChaos - 1.0) + controlLevel * m[n];
        }

        double sum = 0.0;
        for (const auto& weights : kSubStepInput)
        {
            double stage = (weights[0] * x2 + weights[1] * x1 + weights[2] * x) * g;
            if (k != 0.0)
                stage -= k * std::atan(y[3]);
            for (int j = 0; j < kSections; ++j)
            {
                const double next = (u[j] + stage - p * y[j]) * q;
                u[j] = stage;
                y[j] = next;
                stage = next;
            }
            sum += y[3];
        }
        x2 = x1;
        x1 = x;
        out[n] = flushed(static_cast<float>(0.5 * sum));
    }

    for (int j = 0; j < kSections; ++j)
    {
        sectionOut[j][v] = y[j];
        sectionIn[j][v] = u[j];
    }
    input1[v] = x1;
    input2[v] = x2;
}

float LadderFilter::ratio(float semitones) const noexcept
{
    return interpolatePitchRatio(ratioTable,
                                 std::clamp(semitones, -kModulationLimit, kModulationLimit));
}

float LadderFilter::lookupHz(float f) const noexcept
{
    // The table was measured at its own rate; the ladder depends on f only through f / R.
    return f * tableScale;
}

float LadderFilter::tableLookup(int row, float f) const noexcept
{
    f = std::min(f, kHighestLookupHz);
    float u;
    int column;
    if (f < 100.0f)
    {
        u = f / 10.0f;
        column = static_cast<int>(u) - 1;
    }
    else if (f < 1000.0f)
    {
        u = f / 100.0f;
        column = static_cast<int>(u) + 8;
    }
    else if (f < 10000.0f)
    {
        u = f / 1000.0f;
        column = static_cast<int>(u) + 17;
    }
    else
    {
        u = f / 1000.0f - 10.0f;
        column = static_cast<int>(u) + 27;
    }
    const float phi = u - static_cast<float>(static_cast<int>(u));
    const float* values = kFilterCorrection[row];
    return (1.0f - phi) * values[column] + phi * values[column + 1];
}

double LadderFilter::correctedOmega(float f, float e) const noexcept
{
    const float fl = lookupHz(f);
    if (fl < kLowestCutoffHz)
        return kTwoPi * f;
    // The two frequency rows that bracket the emphasis, weighted by its distance from each.
    const int lower = std::min(static_cast<int>(2.0f * e), 8);
    double hz;
    if (lower == 8)
    {
        hz = tableLookup(kCorrectionFrequencyRow + 8, fl);
    }
    else
    {
        const float w = static_cast<float>(lower + 1) - 2.0f * e;
        hz = w * tableLookup(kCorrectionFrequencyRow + lower, fl) +
             (1.0f - w) * tableLookup(kCorrectionFrequencyRow + lower + 1, fl);
    }
    return kTwoPi * hz / tableScale;
}

float LadderFilter::feedbackFactor(float f, float e) const noexcept
{
    const float fl = lookupHz(f);
    if (fl < kLowestCutoffHz)
        return 1.0f;
    return tableLookup(kCorrectionFeedbackRow + std::min(static_cast<int>(2.0f * e), 8), fl);
}

float LadderFilter::inputGain(float f, float e) const noexcept
{
    const float fl = lookupHz(f);
    if (fl < kLowestCutoffHz)
        return 1.0f;
    return tableLookup(kCorrectionGainRow + std::min(static_cast<int>(2.0f * e), 8), fl);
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
