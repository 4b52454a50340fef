#include "VoiceAmp.h"

#include <algorithm>

namespace
{
constexpr int kDefaultHistory = 12;
}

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
    }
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
    const int v = std::clamp(voice, 0, kNumVoices - 1);
    return kind == kAmpSecondOutput ? secondOut[v].record() : mainOut[v].record();
}
