#include "VoiceAmp.h"

#include "TargetClones.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kDefaultHistory = 12;
constexpr double kSmoothingSeconds = 0.005;
constexpr double kDcBlockerDecadesPerSecond = 40.0; // a = 10^(-40/R): a^R = 10^-40
constexpr double kLowPassRateDivisor = 400.0;       // corner near 400/pi Hz
constexpr float kLevelModLimit = 1.1f;
constexpr float kSaturatorDrive = 0.25f; // into the saturator, undone after it
constexpr float kSmallVolume = 1e-8f;

float flushed(float value)
{
    return std::fabs(value) < kFlushThreshold ? 0.0f : value;
}

// A voice's block into its lane and back; a lane's samples lie kLaneGroup apart.
void toLane(const float* __restrict from, float* __restrict lane, int block) noexcept
{
    for (int n = 0; n < block; ++n)
        lane[n * VoiceAmp::kLaneGroup] = from[n];
}

void contourToLane(const float* __restrict contour, float* __restrict lane, int block) noexcept
{
    for (int n = 0; n < block; ++n)
        lane[n * VoiceAmp::kLaneGroup] = contour[n] > 1.0f ? 1.0f : contour[n];
}

void fillLane(float value, float* __restrict lane, int block) noexcept
{
    for (int n = 0; n < block; ++n)
        lane[n * VoiceAmp::kLaneGroup] = value;
}

void fromLane(const float* __restrict lane, float* __restrict to, int block) noexcept
{
    for (int n = 0; n < block; ++n)
        to[n] = lane[n * VoiceAmp::kLaneGroup];
}

// One group of lanes through one sample of the gain and the DC blocker: the level factor steps
// toward its target, the gain (contour times factor) is held at 0 from below, and the inverted
// input less its DC, times the gain and the volume, is the main output.
[[gnu::always_inline]] inline void
amplifyGroupSample(const float* __restrict input, const float* __restrict gain,
                   float* __restrict main, const float* __restrict target, float* __restrict level,
                   float* __restrict dc, float coefficient, float keep, float take,
                   float scale) noexcept
{
    for (int j = 0; j < VoiceAmp::kLaneGroup; ++j)
    {
        float l = level[j];
        l -= (l - target[j]) * coefficient;
        level[j] = l;
        const float product = gain[j] * l;
        const float g = product < 0.0f ? 0.0f : product;
        const float x = -input[j];
        const float y = keep * dc[j] + take * x;
        dc[j] = y;
        main[j] = (x - y) * g * scale;
    }
}

// Sample by sample, every group in turn: the groups of one sample are independent, so their
// chains of dependent steps overlap in the processor. This and lowPassLanes are built for AVX2
// as well as the x86-64 baseline; the loader picks what the processor has.
TESSAPHON_TARGET_CLONES("avx2", "default")
void amplifyLanes(const VoiceAmp::LaneSignals& signals, int lanes, int block,
                  const float* __restrict target, float* __restrict level, float* __restrict dc,
                  float coefficient, float keep, float take, float scale) noexcept
{
    for (int n = 0; n < block; ++n)
        for (int first = 0; first < lanes; first += VoiceAmp::kLaneGroup)
        {
            const std::size_t at =
                static_cast<std::size_t>(first) * block + n * VoiceAmp::kLaneGroup;
            amplifyGroupSample(signals.input + at, signals.gain + at, signals.main + at,
                               target + first, level + first, dc + first, coefficient, keep, take,
                               scale);
        }
}

// The second output: a one-pole low-pass of unity gain at DC over the main output.
[[gnu::always_inline]] inline void
lowPassGroupSample(const float* __restrict main, float* __restrict second, float* __restrict lastIn,
                   float* __restrict lastOut, float pole, float scale) noexcept
{
    for (int j = 0; j < VoiceAmp::kLaneGroup; ++j)
    {
        const float out = (main[j] + lastIn[j] - pole * lastOut[j]) * scale;
        lastIn[j] = main[j];
        lastOut[j] = out;
        second[j] = out;
    }
}

TESSAPHON_TARGET_CLONES("avx2", "default")
void lowPassLanes(const VoiceAmp::LaneSignals& signals, int lanes, int block,
                  float* __restrict lastIn, float* __restrict lastOut, float pole,
                  float scale) noexcept
{
    for (int n = 0; n < block; ++n)
        for (int first = 0; first < lanes; first += VoiceAmp::kLaneGroup)
        {
            const std::size_t at =
                static_cast<std::size_t>(first) * block + n * VoiceAmp::kLaneGroup;
            lowPassGroupSample(signals.main + at, signals.second + at, lastIn + first,
                               lastOut + first, pole, scale);
        }
}
} // namespace

VoiceAmp::VoiceAmp()
{
    setStartValues();
}

void VoiceAmp::setStartValues() noexcept
{
    for (int v = 0; v < kNumVoices; ++v)
    {
        audioInput[v].clear();
        contourInput[v].clear();
        levelInputs[v].clear();
        states[v] = kVoiceIdle;
        levelFactor[v] = 0.0f; // a voice's first milliseconds fade in
        levelSum[v] = 0.0f;
        levelGoal[v] = 1.0f;
        dcState[v] = lastMain[v] = lastSecond[v] = 0.0f;
    }
    volumeTarget = volume = 1.0f;
    audioInputs = outputCount = 0;
    saturation = false;
    clearMark = false;
}

int VoiceAmp::init(const AmpSettings& s, int code, int rate)
{
    release();
    sampleRate = static_cast<float>(rate);
    const bool fromSettings = code == ampSetVoiceCount;
    voiceCount = fromSettings ? std::min<int>(s.voiceCount, kNumVoices) : 1;
    block = fromSettings ? s.block : kEngineBlockSize;
    const int history = fromSettings ? s.history : kDefaultHistory;
    for (int v = 0; v < kNumVoices; ++v)
    {
        if (!mainOut[v].allocate(history, block, 0) || !secondOut[v].allocate(history, block, 0))
        {
            release();
            return 1;
        }
    }
    const std::size_t laneLength = static_cast<std::size_t>(block) * kNumVoices;
    if (!laneStorage.allocate(kLaneArrays * laneLength) || saturator.init(rate) != 0)
    {
        release();
        return 1;
    }
    float* lane = laneStorage.data();
    laneSignals =
        LaneSignals{lane, lane + laneLength, lane + 2 * laneLength, lane + 3 * laneLength};
    setStartValues();
    const double a = std::pow(10.0, -kDcBlockerDecadesPerSecond / rate);
    dcKeep = static_cast<float>(a);
    dcTake = static_cast<float>(1.0 - a);
    const double p = 1.0 - rate / kLowPassRateDivisor;
    lowPassPole = static_cast<float>(p);
    lowPassScale = static_cast<float>(1.0 / (2.0 - p));
    setSampleRate(sampleRate);
    return 0;
}

int VoiceAmp::set(const AmpSettings& s, AmpCode code) noexcept
{
    switch (code)
    {
    case ampSetVoiceCount:
        voiceCount = std::min<int>(s.voiceCount, kNumVoices);
        break;
    case ampSetVoiceState:
    {
        const int v = clampVoice(s.voice);
        if (s.voiceState == kVoiceIdle && states[v] == kVoicePlaying)
        {
            mainOut[v].zero();
            secondOut[v].zero();
        }
        states[v] = s.voiceState;
        break;
    }
    case ampSetVolume:
        volumeTarget = s.volume * 0.5f;
        break;
    case ampSetSaturation:
        saturation = s.saturation != 0;
        break;
    }
    return 0;
}

void VoiceAmp::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
    const double samples = kSmoothingSeconds * rate;
    smoothingCoefficient = static_cast<float>(1.0 - std::exp(-1.0 / samples));
    blockSmoothingCoefficient = static_cast<float>(1.0 - std::exp(-block / samples));
}

void VoiceAmp::process() noexcept
{
    if (laneStorage.empty())
        return;
    if (!active())
    {
        if (clearMark)
        {
            clearMark = false;
            for (int v = 0; v < kNumVoices; ++v)
                silence(v);
        }
        return;
    }
    volume -= (volume - volumeTarget) * blockSmoothingCoefficient;
    if (volume < kSmallVolume)
        volume = 0.0f;

    // Every playing voice takes a lane; the last group's spare lanes run on silence.
    int count = 0;
    for (int v = 0; v < voiceCount; ++v)
    {
        if (states[v] == kVoicePlaying)
            prepareLane(v, count++);
        else if (dcState[v] != 0.0f)
            silence(v); // a voice that stopped is cleared once more
    }
    if (count == 0)
        return;
    const int lanes = (count + kLaneGroup - 1) / kLaneGroup * kLaneGroup;
    for (int l = count; l < lanes; ++l)
        clearLane(l);

    const float scale = saturation ? volume * kSaturatorDrive : volume;
    amplifyLanes(laneSignals, lanes, block, levelTarget, levelState, dcLane, smoothingCoefficient,
                 dcKeep, dcTake, scale);
    for (int l = 0; l < count; ++l)
        finishMain(laneVoice[l], l);
    lowPassLanes(laneSignals, lanes, block, inLane, outLane, lowPassPole, lowPassScale);
    for (int l = 0; l < count; ++l)
        finishSecond(laneVoice[l], l);
}

void VoiceAmp::prepareLane(int v, int l) noexcept
{
    laneVoice[l] = v;
    mainOut[v].shiftHistory();
    secondOut[v].shiftHistory();
    // The gain: the contour, at most 1 (1 without a contour), times the level factor.
    if (const SignalRecord* contour = contourInput[v].record)
        contourToLane(contour->data, laneOf(laneSignals.gain, l), block);
    else
        fillLane(1.0f, laneOf(laneSignals.gain, l), block);
    // The factor's target follows the level sum, which mostly holds from block to block.
    const float s = levelInputs[v].sumFirstSamples();
    if (!(s == levelSum[v]))
    {
        levelSum[v] = s;
        levelGoal[v] = s == 0.0f
                           ? 1.0f
                           : std::pow(10.0f, 3.0f * std::clamp(s, -kLevelModLimit, kLevelModLimit));
    }
    levelTarget[l] = levelGoal[v];
    levelState[l] = levelFactor[v];

    // A voice without an audio input still moves its level factor; its outputs are silent.
    if (const SignalRecord* audio = audioInput[v].record)
        toLane(audio->data, laneOf(laneSignals.input, l), block);
    else
        fillLane(0.0f, laneOf(laneSignals.input, l), block);
    dcLane[l] = dcState[v];
}

float* VoiceAmp::laneOf(float* array, int l) const noexcept
{
    return array + static_cast<std::size_t>(l / kLaneGroup * kLaneGroup) * block + l % kLaneGroup;
}

void VoiceAmp::clearLane(int l) noexcept
{
    fillLane(0.0f, laneOf(laneSignals.input, l), block);
    fillLane(0.0f, laneOf(laneSignals.gain, l), block);
    levelTarget[l] = levelState[l] = dcLane[l] = 0.0f;
    inLane[l] = outLane[l] = 0.0f;
}

void VoiceAmp::finishMain(int v, int l) noexcept
{
    levelFactor[v] = levelState[l];
    float* out = mainOut[v].block();
    float* main = laneOf(laneSignals.main, l);
    if (audioInput[v].record == nullptr)
    {
        std::fill(out, out + block, 0.0f);
        if (saturation)
            saturator.resetVoice(v);
        dcState[v] = lastMain[v] = lastSecond[v] = 0.0f;
        fillLane(0.0f, main, block);
    }
    else
    {
        dcState[v] = flushed(dcLane[l]);
        fromLane(main, out, block);
        if (saturation)
        {
            saturator.process(out, block, v);
            for (int n = 0; n < block; ++n)
                out[n] *= 1.0f / kSaturatorDrive;
            toLane(out, main, block);
        }
    }
    inLane[l] = lastMain[v];
    outLane[l] = lastSecond[v];
}

void VoiceAmp::finishSecond(int v, int l) noexcept
{
    fromLane(laneOf(laneSignals.second, l), secondOut[v].block(), block);
    lastMain[v] = inLane[l];
    lastSecond[v] = outLane[l];

    float* out = mainOut[v].block();
    if (std::fabs(out[0]) < kFlushThreshold)
        for (int n = 0; n < block; ++n)
            out[n] = flushed(out[n]);
}

void VoiceAmp::silence(int v) noexcept
{
    mainOut[v].zero();
    secondOut[v].zero();
    if (saturation)
        saturator.resetVoice(v);
    dcState[v] = lastMain[v] = lastSecond[v] = 0.0f;
}

void VoiceAmp::release() noexcept
{
    for (int v = 0; v < kNumVoices; ++v)
    {
        mainOut[v].free();
        secondOut[v].free();
    }
    laneStorage.free();
    laneSignals = LaneSignals{};
    saturator.release();
}

SignalRecord& VoiceAmp::output(AmpOutput kind, int voice) noexcept
{
    const int v = clampVoice(voice);
    ++outputCount;
    if (audioInputs > 0)
        clearMark = true;
    return kind == kAmpSecondOutput ? secondOut[v].record() : mainOut[v].record();
}

int VoiceAmp::attachInput(int32_t kind, const SignalRecord* record, int voice) noexcept
{
    if (kind != kAmpAudioInput)
        return 1;
    audioInput[clampVoice(voice)].attach(record, -1);
    ++audioInputs;
    if (outputCount > 0)
        clearMark = true;
    return 0;
}

void VoiceAmp::detachInput(int32_t kind, int voice) noexcept
{
    if (kind != kAmpAudioInput)
        return;
    audioInput[clampVoice(voice)].clear();
    if (audioInputs > 0)
        --audioInputs;
}

int VoiceAmp::attachMod(int32_t kind, const SignalRecord* record, int voice, int32_t key) noexcept
{
    const int v = clampVoice(voice);
    if (kind == kAmpLevelInput)
        return levelInputs[v].attach(record, key);
    if (kind == kAmpContourInput)
    {
        contourInput[v].attach(record, key);
        return 0;
    }
    return 1;
}

void VoiceAmp::detachMod(int32_t kind, int voice, int32_t key) noexcept
{
    const int v = clampVoice(voice);
    if (kind == kAmpLevelInput)
        levelInputs[v].detach(key);
    else if (kind == kAmpContourInput)
        contourInput[v].clear();
}

int VoiceAmp::inputCount(int32_t kind, int voice) const noexcept
{
    const int v = clampVoice(voice);
    switch (kind)
    {
    case kAmpAudioInput:
        return audioInput[v].attached() ? 1 : 0;
    case kAmpContourInput:
        return contourInput[v].attached() ? 1 : 0;
    case kAmpLevelInput:
        return levelInputs[v].count();
    default:
        return 0;
    }
}
