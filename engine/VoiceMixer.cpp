#include "VoiceMixer.h"

#include <algorithm>

namespace
{
constexpr int kDefaultHistory = 12;

int limitChannel(int channel)
{
    return std::clamp(channel, 0, kMixerChannels - 1);
}
} // namespace

VoiceMixer::VoiceMixer() = default;

int VoiceMixer::init(const MixerSettings& s, int code, int rate)
{
    sampleRate = static_cast<float>(rate);
    overload = 0;
    const bool fromSettings = code == mixSetVoiceCount;
    const int block = fromSettings ? s.block : kEngineBlockSize;
    const int history = fromSettings ? s.history : kDefaultHistory;
    for (int c = 0; c < kMixerChannels; ++c)
    {
        if (!channels[c].allocate(history, block, 1))
        {
            release();
            return 1;
        }
        channelUses[c] = 0;
        for (int v = 0; v < kNumVoices; ++v)
        {
            inputs[c][v].clear();
            levelMods[c][v].clear();
        }
    }
    return 0;
}

int VoiceMixer::set(const MixerSettings&, MixerCode) noexcept
{
    return 0;
}

void VoiceMixer::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
}

void VoiceMixer::process() noexcept {}

void VoiceMixer::release() noexcept
{
    for (auto& channel : channels)
        channel.free();
}

int VoiceMixer::takeOverload() noexcept
{
    const int was = overload;
    overload = 0;
    return was;
}

SignalRecord* VoiceMixer::takeOutput(int channel, int voice) noexcept
{
    const int c = limitChannel(channel);
    ++channelUses[c];
    return &channels[c][clampVoice(voice)].record();
}

void VoiceMixer::releaseOutput(int channel) noexcept
{
    const int c = limitChannel(channel);
    if (channelUses[c] > 0)
        --channelUses[c];
}

int VoiceMixer::attachInput(int channel, const SignalRecord* record, int voice) noexcept
{
    inputs[limitChannel(channel)][clampVoice(voice)].attach(record, -1);
    return 0;
}

void VoiceMixer::detachInput(int channel, int voice) noexcept
{
    inputs[limitChannel(channel)][clampVoice(voice)].clear();
}

int VoiceMixer::attachLevelMod(int channel, const SignalRecord* record, int voice,
                               int32_t key) noexcept
{
    levelMods[limitChannel(channel)][clampVoice(voice)].attach(record, key);
    return 1; // answered whether or not a slot was free; no caller reads it
}

void VoiceMixer::detachLevelMod(int channel, int voice, int32_t key) noexcept
{
    levelMods[limitChannel(channel)][clampVoice(voice)].detach(key);
}

int VoiceMixer::outputUses(int channel) const noexcept
{
    return channelUses[limitChannel(channel)];
}

bool VoiceMixer::inputAttached(int channel, int voice) const noexcept
{
    return inputs[limitChannel(channel)][clampVoice(voice)].attached();
}

int VoiceMixer::levelModCount(int channel, int voice) const noexcept
{
    return levelMods[limitChannel(channel)][clampVoice(voice)].count();
}
