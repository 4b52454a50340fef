#include "VoiceMixer.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kDefaultHistory = 12;
constexpr float kLevelSnap = 0.0001f;
constexpr float kSmallLevel = 1e-12f;
constexpr float kOverloadLevel = 0.9f;
constexpr float kExternalLimit = 4.0f;
constexpr float kLevelModLimit = 1.1f;

int limitChannel(int channel)
{
    return std::clamp(channel, 0, kMixerChannels - 1);
}
} // namespace

VoiceMixer::VoiceMixer() = default;

int VoiceMixer::init(const MixerSettings& s, int code, int rate)
{
    release();
    sampleRate = static_cast<float>(rate);
    overload = 0;
    const bool fromSettings = code == mixSetVoiceCount;
    voiceCount = fromSettings ? std::min<int>(s.voiceCount, kNumVoices) : 1;
    block = fromSettings ? s.block : kEngineBlockSize;
    const int history = fromSettings ? s.history : kDefaultHistory;
    for (int c = 0; c < kMixerChannels; ++c)
    {
        if (!channels[c].allocate(history, block, 1) || saturators[c].init(rate) != 0)
        {
            release();
            return 1;
        }
        channelUses[c] = 0;
        clearMark[c] = busMember[c] = saturation[c] = false;
        for (int v = 0; v < kNumVoices; ++v)
        {
            inputs[c][v].clear();
            levelMods[c][v].clear();
            levels[c][v] = smoothed[c][v] = 0.0f;
            states[c][v] = kVoiceIdle;
        }
    }
    for (int v = 0; v < kNumVoices; ++v)
        bus[v] = &channels[0][v].record();
    monoHandling = false;
    setSampleRate(sampleRate);
    return 0;
}

int VoiceMixer::set(const MixerSettings& s, MixerCode code) noexcept
{
    const int v = clampVoice(s.voice);
    switch (code)
    {
    case mixSetVoiceCount:
        voiceCount = std::clamp<int>(s.voiceCount, 0, kNumVoices);
        break;
    case mixSetVoiceState:
        for (int c = 0; c < kMixerChannels; ++c)
        {
            if (s.voiceState == kVoiceIdle && states[c][v] == kVoicePlaying)
                channels[c][v].zero();
            states[c][v] = s.voiceState;
        }
        break;
    case mixSetLevel:
        levels[limitChannel(s.channel)][v] = s.level;
        break;
    case mixSetBusMember:
        // Channel 0 always heads a bus.
        if (s.channel >= 1)
            busMember[limitChannel(s.channel)] = s.busMember != 0;
        break;
    case mixSetSaturation:
        saturation[limitChannel(s.channel)] = s.saturation != 0;
        break;
    case mixMonoHandling:
        monoHandling = true;
        break;
    case mixPolyHandling:
        monoHandling = false;
        break;
    }
    return 0;
}

void VoiceMixer::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
    coefficient = 1.0f - std::exp(-1.0f / (0.005f * rate));
}

bool VoiceMixer::needsProcessing(int channel) const noexcept
{
    if (channelUses[channel] != 0)
        return true;
    // A member is needed when its bus is: walk back through the members to the head.
    for (int c = channel; c > 0 && busMember[c]; --c)
        if (channelUses[c - 1] != 0)
            return true;
    return false;
}

void VoiceMixer::process() noexcept
{
    for (int c = 0; c < kMixerChannels; ++c)
    {
        if (!needsProcessing(c))
        {
            if (clearMark[c])
            {
                clearMark[c] = false;
                for (int v = 0; v < kNumVoices; ++v)
                {
                    channels[c][v].zero();
                    SignalRecord& record = channels[c][v].record();
                    record.constantOverBlock = 1;
                    bus[v] = &record;
                    if (saturation[c])
                        saturators[c].resetVoice(v);
                    smoothed[c][v] = levels[c][v];
                }
            }
            continue;
        }
        for (int v = 0; v < voiceCount; ++v)
            processVoice(c, v);
    }
}

void VoiceMixer::processVoice(int c, int v) noexcept
{
    SignalBuffer& buffer = channels[c][v];
    SignalRecord& record = buffer.record();
    float* out = buffer.block();
    const bool head = c == 0 || !busMember[c];
    if (!monoHandling && states[c][v] != kVoicePlaying)
    {
        // A voice that stopped: its block is cleared once.
        if (out[1] != 0.0f)
        {
            if (saturation[c])
                saturators[c].resetVoice(v);
            buffer.zero();
            smoothed[c][v] = levels[c][v];
        }
        return;
    }
    buffer.shiftHistory();
    const SignalRecord* input = inputs[c][v].record;
    if (input == nullptr || levels[c][v] == 0.0f)
    {
        std::fill(out, out + block, 0.0f);
        if (head)
        {
            record.constantOverBlock = 1;
            bus[v] = &record;
        }
        return;
    }
    record.constantOverBlock = input->constantOverBlock;
    applyLevel(c, v, input->data, out);
    if (saturation[c] && input->constantOverBlock == 0)
        saturators[c].process(out, block, v);
    if (head)
    {
        bus[v] = &record;
        return;
    }
    SignalRecord& sum = *bus[v];
    if (sum.constantOverBlock == 1)
        sum.constantOverBlock = input->constantOverBlock;
    for (int n = 0; n < block; ++n)
        sum.data[n] += out[n];
}

float VoiceMixer::levelModulation(int c, int v) const noexcept
{
    const InputSlots& slots = levelMods[c][v];
    if (slots.empty())
        return 1.0f;
    const float s = std::clamp(slots.sumFirstSamples(), -kLevelModLimit, kLevelModLimit);
    return std::pow(10.0f, 2.0f * s);
}

void VoiceMixer::applyLevel(int c, int v, const float* in, float* out) noexcept
{
    const float target = std::max(0.0f, levels[c][v] * levelModulation(c, v));
    float& s = smoothed[c][v];
    if (std::fabs(s - target) < kLevelSnap)
    {
        s = target;
        for (int n = 0; n < block; ++n)
            out[n] = in[n] * s;
    }
    else
    {
        for (int n = 0; n < block; ++n)
        {
            s -= (s - target) * coefficient;
            out[n] = s * in[n];
        }
        if (s < kSmallLevel)
            s = 0.0f;
    }
    if (c == kExternalChannel)
    {
        // The external input is host audio of any level: it lights the overload lamp and is
        // held within +-4.
        for (int n = 0; n < block; ++n)
        {
            if (out[n] > kOverloadLevel)
                overload = 1;
            out[n] = std::clamp(out[n], -kExternalLimit, kExternalLimit);
        }
    }
}

void VoiceMixer::release() noexcept
{
    for (auto& channel : channels)
        channel.free();
    for (auto& saturator : saturators)
        saturator.release();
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
    clearMark[c] = true;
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

const SignalRecord& VoiceMixer::outputRecord(int channel, int voice) const noexcept
{
    return channels[limitChannel(channel)][clampVoice(voice)].record();
}
