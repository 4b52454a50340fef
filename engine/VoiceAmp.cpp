#include "VoiceAmp.h"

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
    if (!gain.allocate(static_cast<std::size_t>(block)) || saturator.init(rate) != 0)
    {
        release();
        return 1;
    }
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
    if (gain.empty())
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
    for (int v = 0; v < voiceCount; ++v)
    {
        if (states[v] == kVoicePlaying)
            amplify(v);
        else if (dcState[v] != 0.0f)
            silence(v); // a voice that stopped is cleared once more
    }
}

void VoiceAmp::computeGain(int v) noexcept
{
    float* g = gain.data();
    if (const SignalRecord* contour = contourInput[v].record)
        for (int n = 0; n < block; ++n)
            g[n] = contour->data[n] > 1.0f ? 1.0f : contour->data[n];
    else
        std::fill(g, g + block, 1.0f);

    const float s = levelInputs[v].sumFirstSamples();
    const float target =
        s == 0.0f ? 1.0f : std::pow(10.0f, 3.0f * std::clamp(s, -kLevelModLimit, kLevelModLimit));
    float l = levelFactor[v];
    for (int n = 0; n < block; ++n)
    {
        l -= (l - target) * smoothingCoefficient;
        const float product = g[n] * l;
        g[n] = product < 0.0f ? 0.0f : product;
    }
    levelFactor[v] = l;
}

void VoiceAmp::amplify(int v) noexcept
{
    computeGain(v);
    mainOut[v].shiftHistory();
    secondOut[v].shiftHistory();
    float* __restrict out = mainOut[v].block();
    if (const SignalRecord* input = audioInput[v].record)
    {
        const float* __restrict in = input->data;
        const float* __restrict g = gain.data();
        const float scale = saturation ? volume * kSaturatorDrive : volume;
        float y = dcState[v];
        for (int n = 0; n < block; ++n)
        {
            const float x = -in[n];
            y = dcKeep * y + dcTake * x;
            out[n] = (x - y) * g[n] * scale;
        }
        dcState[v] = flushed(y);
        if (saturation)
        {
            saturator.process(out, block, v);
            for (int n = 0; n < block; ++n)
                out[n] *= 1.0f / kSaturatorDrive;
        }
    }
    else
    {
        std::fill(out, out + block, 0.0f);
        if (saturation)
            saturator.resetVoice(v);
        dcState[v] = lastMain[v] = lastSecond[v] = 0.0f;
    }

    // A one-pole low-pass of unity gain at DC.
    float* __restrict second = secondOut[v].block();
    float previousIn = lastMain[v];
    float previousOut = lastSecond[v];
    for (int n = 0; n < block; ++n)
    {
        previousOut = (out[n] + previousIn - lowPassPole * previousOut) * lowPassScale;
        previousIn = out[n];
        second[n] = previousOut;
    }
    lastMain[v] = previousIn;
    lastSecond[v] = previousOut;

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
    gain.free();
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
