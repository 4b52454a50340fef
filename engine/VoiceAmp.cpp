#include "VoiceAmp.h"

#include "VoiceBits.h"
#include "VoiceLanes.h"
#include "simd/InstructionSets.h"
#include "simd/Vectors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kDefaultHistory = 12;
constexpr double kSmoothingSeconds = 0.005;
constexpr double kDcBlockerDecadesPerSecond = 40.0; // a = 10^(-40/R): a^R = 10^-40
constexpr double kLowPassRateDivisor = 400.0;       // corner near 400/pi Hz
constexpr float kLevelModLimit = 1.1f;
constexpr float kSaturatorDrive = 0.25f; // into the saturator, undone after it
constexpr float kSmallVolume = 1e-8f;

using simd::flushed;

using simd::Float8;
using voicelanes::kWidth;

using AmpLanes = VoiceAmp::LaneSignals;
static_assert(VoiceAmp::kLaneGroup == kWidth, "a lane group is one vector");

// One sample of one group: the level factor steps toward its target, the gain (the contour
// held at 1, times the factor) is held at 0 from below, and the inverted input less its DC,
// times the gain and the volume, is the main output (0 for a voice without an input).
[[gnu::always_inline]] inline void amplifySample(const AmpLanes& a, Float8& level,
                                                 const Float8& target, Float8& dc,
                                                 const simd::Int8& mute, std::size_t at,
                                                 Float8& main) noexcept
{
    const Float8 zero{};
    const Float8 one = zero + 1.0f;
    Float8 in, gain;
    simd::load(in, a.input + at);
    simd::load(gain, a.gain + at);
    level = level - (level - target) * a.coefficient;
    gain = gain > one ? one : gain;
    const Float8 product = gain * level;
    const Float8 g = product < zero ? zero : product;
    const Float8 x = -in;
    const Float8 y = a.keep * dc + a.take * x;
    dc = y;
    const Float8 out = (x - y) * g * a.scale;
    main = mute ? zero : out;
}

// The second output: a one-pole low-pass of unity gain at DC over the main output.
[[gnu::always_inline]] inline void lowPassSample(const AmpLanes& a, const Float8& main,
                                                 Float8& lastIn, Float8& lastOut) noexcept
{
    lastOut = (main + lastIn - a.pole * lastOut) * a.lowPassScale;
    lastIn = main;
}

// Sample by sample, every group in turn: the groups of one sample are independent, so their
// chains of dependent steps overlap in the processor; made for each count of groups so that
// the states stay in registers. With `lowPass` the second output follows at once (no
// saturator comes between), else only the main output is made.
template <int kGroups, bool lowPass>
[[gnu::always_inline]] inline void runAmpLanes(const AmpLanes& signals) noexcept
{
    // A copy whose address is never taken: no store to the signals can change it, so its
    // constants stay in registers.
    const AmpLanes a = signals;
    Float8 level[kGroups], target[kGroups], dc[kGroups], lastIn[kGroups], lastOut[kGroups];
    simd::Int8 mute[kGroups];
#pragma GCC unroll 4
    for (int g = 0; g < kGroups; ++g)
    {
        std::memcpy(&mute[g], a.mute + g * kWidth, sizeof mute[g]);
        simd::load(level[g], a.level + g * kWidth);
        simd::load(target[g], a.target + g * kWidth);
        simd::load(dc[g], a.dc + g * kWidth);
        simd::load(lastIn[g], a.lastIn + g * kWidth);
        simd::load(lastOut[g], a.lastOut + g * kWidth);
    }
    const std::size_t groupLength = static_cast<std::size_t>(a.block) * kWidth;
    for (int n = 0; n < a.block; ++n)
    {
#pragma GCC unroll 4
        for (int g = 0; g < kGroups; ++g)
        {
            const std::size_t at = g * groupLength + static_cast<std::size_t>(n) * kWidth;
            Float8 main;
            amplifySample(a, level[g], target[g], dc[g], mute[g], at, main);
            simd::store(a.main + at, main);
            if (lowPass)
            {
                lowPassSample(a, main, lastIn[g], lastOut[g]);
                simd::store(a.second + at, lastOut[g]);
            }
        }
    }
#pragma GCC unroll 4
    for (int g = 0; g < kGroups; ++g)
    {
        simd::store(a.level + g * kWidth, level[g]);
        simd::store(a.dc + g * kWidth, dc[g]);
        simd::store(a.lastIn + g * kWidth, lastIn[g]);
        simd::store(a.lastOut + g * kWidth, lastOut[g]);
    }
}

template <bool lowPass> [[gnu::always_inline]] inline void ampLanes(const AmpLanes& a, int groups)
{
    switch (groups)
    {
    case 1:
        runAmpLanes<1, lowPass>(a);
        break;
    case 2:
        runAmpLanes<2, lowPass>(a);
        break;
    case 3:
        runAmpLanes<3, lowPass>(a);
        break;
    default:
        runAmpLanes<4, lowPass>(a);
        break;
    }
}

// These kernels are built for AVX2 as well as the x86-64 baseline; the loader picks what the
// processor has.
TESSAPHON_CLONES(avx2)
void amplifyAndLowPass(const AmpLanes& a, int groups) noexcept
{
    ampLanes<true>(a, groups);
}

TESSAPHON_CLONES(avx2)
void amplify(const AmpLanes& a, int groups) noexcept
{
    ampLanes<false>(a, groups);
}

// The second output alone, over a main output that came back from the saturator.
TESSAPHON_CLONES(avx2)
void lowPass(const AmpLanes& signals, int groups) noexcept
{
    const AmpLanes a = signals;
    const std::size_t groupLength = static_cast<std::size_t>(a.block) * kWidth;
    for (int g = 0; g < groups; ++g)
    {
        Float8 lastIn, lastOut;
        simd::load(lastIn, a.lastIn + g * kWidth);
        simd::load(lastOut, a.lastOut + g * kWidth);
        for (int n = 0; n < a.block; ++n)
        {
            const std::size_t at = g * groupLength + static_cast<std::size_t>(n) * kWidth;
            Float8 main;
            simd::load(main, a.main + at);
            lowPassSample(a, main, lastIn, lastOut);
            simd::store(a.second + at, lastOut);
        }
        simd::store(a.lastIn + g * kWidth, lastIn);
        simd::store(a.lastOut + g * kWidth, lastOut);
    }
}

// One voice's run, sample by sample, in the same operations as the kernels above, its samples
// `stride` apart in its signals: the main output (with `main`) and the second output over it
// (with `second`), from and to the state of lane `l`.
void plainLane(const AmpLanes& a, int l, const float* input, const float* gain, float* mainOut,
               float* secondOut, std::size_t stride, bool main, bool second) noexcept
{
    const float target = a.target[l];
    const bool mute = a.mute[l] != 0;
    float level = a.level[l], dc = a.dc[l], lastIn = a.lastIn[l], lastOut = a.lastOut[l];
    for (int n = 0; n < a.block; ++n)
    {
        const std::size_t at = static_cast<std::size_t>(n) * stride;
        if (main)
        {
            level = level - (level - target) * a.coefficient;
            const float held = gain[at] > 1.0f ? 1.0f : gain[at];
            const float product = held * level;
            const float g = product < 0.0f ? 0.0f : product;
            const float x = -input[at];
            const float y = a.keep * dc + a.take * x;
            dc = y;
            const float out = (x - y) * g * a.scale;
            mainOut[at] = mute ? 0.0f : out;
        }
        if (second)
        {
            lastOut = (mainOut[at] + lastIn - a.pole * lastOut) * a.lowPassScale;
            lastIn = mainOut[at];
            secondOut[at] = lastOut;
        }
    }
    a.level[l] = level;
    a.dc[l] = dc;
    a.lastIn[l] = lastIn;
    a.lastOut[l] = lastOut;
}

// The lanes one at a time, in their groups' layout.
void plainLanes(const AmpLanes& a, int groups, bool main, bool second) noexcept
{
    const std::size_t groupLength = static_cast<std::size_t>(a.block) * kWidth;
    for (int l = 0; l < groups * kWidth; ++l)
    {
        const std::size_t first = static_cast<std::size_t>(l / kWidth) * groupLength + l % kWidth;
        plainLane(a, l, a.input + first, a.gain + first, a.main + first, a.second + first, kWidth,
                  main, second);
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
    playing = dcHeld = 0;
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
    if (!laneStorage.allocate(kLaneArrays * laneLength + kSpareRows * block) ||
        saturator.init(rate) != 0)
    {
        release();
        return 1;
    }
    float* lane = laneStorage.data();
    lanes = AmpLanes{};
    lanes.input = lane;
    lanes.gain = lane + laneLength;
    lanes.main = lane + 2 * laneLength;
    lanes.second = lane + 3 * laneLength;
    lanes.target = levelTarget;
    lanes.level = levelState;
    lanes.dc = dcLane;
    lanes.mute = muteLane;
    lanes.lastIn = inLane;
    lanes.lastOut = outLane;
    lanes.block = block;
    std::fill(onesRow(), onesRow() + block, 1.0f);
    setStartValues();
    const double a = std::pow(10.0, -kDcBlockerDecadesPerSecond / rate);
    dcKeep = static_cast<float>(a);
    dcTake = static_cast<float>(1.0 - a);
    const double p = 1.0 - rate / kLowPassRateDivisor;
    lowPassPole = static_cast<float>(p);
    lowPassScale = static_cast<float>(1.0 / (2.0 - p));
    lanes.keep = dcKeep;
    lanes.take = dcTake;
    lanes.pole = lowPassPole;
    lanes.lowPassScale = lowPassScale;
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
        playing = voicebits::with(playing, v, s.voiceState == kVoicePlaying);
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
    lanes.coefficient = smoothingCoefficient;
}

float* VoiceAmp::zerosRow() noexcept
{
    return laneStorage.data() + kLaneArrays * static_cast<std::size_t>(block) * kNumVoices;
}

float* VoiceAmp::onesRow() noexcept
{
    return zerosRow() + block;
}

float* VoiceAmp::spareRow() noexcept
{
    return zerosRow() + 2 * block;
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
    // Only the playing voices and those with a DC state still to clear have anything to do.
    const uint32_t counted = voicebits::first(voiceCount);
    for (uint32_t visit = (playing | dcHeld) & counted; visit != 0; visit &= visit - 1)
    {
        const int v = voicebits::lowest(visit);
        if (states[v] == kVoicePlaying)
            prepareLane(v, count++);
        else if (dcState[v] != 0.0f)
            silence(v); // a voice that stopped is cleared once more
    }
    if (count == 0)
        return;
    if (count == 1 && !saturation)
    {
        // A voice alone runs on its own rows, without the transposes into a group of lanes of
        // which seven would be spare.
        lanes.scale = volume;
        plainLane(lanes, 0, inputRows[0], gainRows[0], mainRows[0], secondRows[0], 1, true, true);
        finishLane(laneVoice[0], 0);
        return;
    }
    const int groups = (count + kLaneGroup - 1) / kLaneGroup;
    for (int l = count; l < groups * kLaneGroup; ++l)
        clearLane(l);

    voicelanes::toLaneGroups(inputRows, lanes.input, groups, block);
    voicelanes::toLaneGroups(gainRows, lanes.gain, groups, block);
    if (!saturation)
    {
        lanes.scale = volume;
        if (plainLaneKernels)
            plainLanes(lanes, groups, true, true);
        else
            amplifyAndLowPass(lanes, groups);
        voicelanes::fromLaneGroups(lanes.main, mainRows, groups, block);
    }
    else
    {
        // The saturator works on the lanes in place, before the main output goes out to the
        // rows and the second output follows it.
        lanes.scale = volume * kSaturatorDrive;
        if (plainLaneKernels)
            plainLanes(lanes, groups, true, false);
        else
            amplify(lanes, groups);
        saturateLanes(count, groups);
        voicelanes::fromLaneGroups(lanes.main, mainRows, groups, block);
        if (plainLaneKernels)
            plainLanes(lanes, groups, false, true);
        else
            lowPass(lanes, groups);
    }
    voicelanes::fromLaneGroups(lanes.second, secondRows, groups, block);
    for (int l = 0; l < count; ++l)
        finishLane(laneVoice[l], l);
}

void VoiceAmp::prepareLane(int v, int l) noexcept
{
    laneVoice[l] = v;
    mainOut[v].shiftHistory();
    secondOut[v].shiftHistory();
    // The gain: the contour, at most 1 (1 without a contour), times the level factor.
    const SignalRecord* contour = contourInput[v].record;
    gainRows[l] = contour != nullptr ? contour->data : onesRow();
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

    // A voice without an audio input still moves its level factor; its outputs are silent and
    // its filters start again from 0.
    const SignalRecord* audio = audioInput[v].record;
    const bool muted = audio == nullptr;
    inputRows[l] = muted ? zerosRow() : audio->data;
    muteLane[l] = muted ? -1 : 0;
    dcLane[l] = dcState[v];
    inLane[l] = muted ? 0.0f : lastMain[v];
    outLane[l] = muted ? 0.0f : lastSecond[v];
    mainRows[l] = mainOut[v].block();
    secondRows[l] = secondOut[v].block();
}

void VoiceAmp::clearLane(int l) noexcept
{
    inputRows[l] = zerosRow();
    gainRows[l] = zerosRow();
    mainRows[l] = secondRows[l] = spareRow();
    muteLane[l] = 0;
    levelTarget[l] = levelState[l] = dcLane[l] = 0.0f;
    inLane[l] = outLane[l] = 0.0f;
}

void VoiceAmp::saturateLanes(int count, int groups) noexcept
{
    // A voice without an audio input is silent and its saturator starts again from 0; it and
    // the last group's spare lanes run from silence.
    int voices[kNumVoices];
    for (int l = 0; l < groups * kLaneGroup; ++l)
    {
        const int v = l < count ? laneVoice[l] : -1;
        const bool silent = v < 0 || audioInput[v].record == nullptr;
        if (silent && v >= 0)
            saturator.resetVoice(v);
        voices[l] = silent ? -1 : v;
    }
    saturator.processLanes(lanes.main, block, groups, voices, 1.0f / kSaturatorDrive);
}

void VoiceAmp::finishLane(int v, int l) noexcept
{
    levelFactor[v] = levelState[l];
    dcState[v] = audioInput[v].record == nullptr ? 0.0f : flushed(dcLane[l]);
    dcHeld = voicebits::with(dcHeld, v, dcState[v] != 0.0f);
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
    dcHeld &= ~voicebits::bit(v);
}

void VoiceAmp::release() noexcept
{
    for (int v = 0; v < kNumVoices; ++v)
    {
        mainOut[v].free();
        secondOut[v].free();
    }
    laneStorage.free();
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
