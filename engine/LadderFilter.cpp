#include "LadderFilter.h"

LadderFilter::LadderFilter() = default;

int LadderFilter::init(const FilterSettings& s, int, int rate)
{
    sampleRate = static_cast<float>(rate);
    if (!outputs.allocate(s.history, s.block, 0))
    {
        release();
        return 1;
    }
    for (int v = 0; v < kNumVoices; ++v)
    {
        audioInput[v].clear();
        modSectionInput[v].clear();
        contourInput[v].clear();
        cutoffInputs[v].clear();
        emphasisInputs[v].clear();
    }
    return 0;
}

int LadderFilter::set(const FilterSettings&, FilterCode) noexcept
{
    return 0;
}

void LadderFilter::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
}

void LadderFilter::process() noexcept {}

void LadderFilter::release() noexcept
{
    outputs.free();
}

SignalRecord* LadderFilter::takeOutput(int voice) noexcept
{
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
