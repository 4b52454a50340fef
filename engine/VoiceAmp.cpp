#include "VoiceAmp.h"

namespace
{
constexpr int kDefaultHistory = 12;
} // namespace

VoiceAmp::VoiceAmp() = default;

int VoiceAmp::init(const AmpSettings& s, int code, int rate)
{
    sampleRate = static_cast<float>(rate);
    const bool fromSettings = code == ampSetVoiceCount;
    const int block = fromSettings ? s.block : kEngineBlockSize;
    const int history = fromSettings ? s.history : kDefaultHistory;
    for (int v = 0; v < kNumVoices; ++v)
    {
        if (!mainOut[v].allocate(history, block, 0) || !secondOut[v].allocate(history, block, 0))
        {
            release();
            return 1;
        }
        audioInput[v].clear();
        contourInput[v].clear();
        levelInputs[v].clear();
    }
    outputCount = 0;
    return 0;
}

int VoiceAmp::set(const AmpSettings&, AmpCode) noexcept
{
    return 0;
}

void VoiceAmp::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
}

void VoiceAmp::process() noexcept {}

void VoiceAmp::release() noexcept
{
    for (int v = 0; v < kNumVoices; ++v)
    {
        mainOut[v].free();
        secondOut[v].free();
    }
}

SignalRecord& VoiceAmp::output(AmpOutput kind, int voice) noexcept
{
    const int v = clampVoice(voice);
    ++outputCount;
    return kind == kAmpSecondOutput ? secondOut[v].record() : mainOut[v].record();
}

int VoiceAmp::attachInput(int32_t kind, const SignalRecord* record, int voice) noexcept
{
    if (kind != kAmpAudioInput)
        return 1;
    audioInput[clampVoice(voice)].attach(record, -1);
    return 0;
}

void VoiceAmp::detachInput(int32_t kind, int voice) noexcept
{
    if (kind == kAmpAudioInput)
        audioInput[clampVoice(voice)].clear();
}

int VoiceAmp::attachMod(int32_t kind, const SignalRecord* record, int voice,
                        int32_t key) noexcept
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
