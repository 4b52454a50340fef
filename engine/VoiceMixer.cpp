#include "VoiceMixer.h"

#include "VoiceBits.h"
#include "VoiceLanes.h"
#include "simd/InstructionSets.h"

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

// Per-sample loops run in groups of four samples, which vectorise, and then the rest one by
// one.
constexpr int kSampleGroup = 4;

// The input may be the output block itself (a channel fed its own output): a group is read
// whole before it is written.
void scale(const float* in, float* out, float level, int count) noexcept
{
    int n = 0;
    for (; n + kSampleGroup <= count; n += kSampleGroup)
    {
        float group[kSampleGroup];
        for (int j = 0; j < kSampleGroup; ++j)
            group[j] = in[n + j];
        for (int j = 0; j < kSampleGroup; ++j)
            out[n + j] = group[j] * level;
    }
    for (; n < count; ++n)
        out[n] = in[n] * level;
}

// A bus member's block: out = in × level, added into the bus block at once. Sample by sample,
// so the input may be the output block or the bus block itself.
void scaleAndAdd(const float* in, float* out, float* sum, float level, int count) noexcept
{
    int n = 0;
    for (; n + kSampleGroup <= count; n += kSampleGroup)
    {
        float group[kSampleGroup];
        for (int j = 0; j < kSampleGroup; ++j)
            group[j] = in[n + j] * level;
        float into[kSampleGroup];
        for (int j = 0; j < kSampleGroup; ++j)
            into[j] = sum[n + j] + group[j];
        for (int j = 0; j < kSampleGroup; ++j)
            out[n + j] = group[j];
        for (int j = 0; j < kSampleGroup; ++j)
            sum[n + j] = into[j];
    }
    for (; n < count; ++n)
    {
        const float x = in[n] * level;
        out[n] = x;
        sum[n] += x;
    }
}

void add(const float* __restrict from, float* __restrict into, int count) noexcept
{
    int n = 0;
    for (; n + kSampleGroup <= count; n += kSampleGroup)
        for (int j = 0; j < kSampleGroup; ++j)
            into[n + j] += from[n + j];
    for (; n < count; ++n)
        into[n] += from[n];
}

// A gliding level's gains times the input; the input may be the output block itself.
void applyGains(const float* __restrict gains, const float* in, float* out, int count) noexcept
{
    int n = 0;
    for (; n + kSampleGroup <= count; n += kSampleGroup)
    {
        float group[kSampleGroup];
        for (int j = 0; j < kSampleGroup; ++j)
            group[j] = gains[n + j] * in[n + j];
        for (int j = 0; j < kSampleGroup; ++j)
            out[n + j] = group[j];
    }
    for (; n < count; ++n)
        out[n] = gains[n] * in[n];
}

// The external input is host audio of any level: above 0.9 it lights the overload lamp (the
// answer), and it is held within +-4.
[[gnu::always_inline]] inline float limitSample(float x) noexcept
{
    const float low = x < -kExternalLimit ? -kExternalLimit : x;
    return kExternalLimit < x ? kExternalLimit : low;
}

bool limitExternal(float* __restrict out, int count) noexcept
{
    int over = 0;
    int n = 0;
    for (; n + kSampleGroup <= count; n += kSampleGroup)
        for (int j = 0; j < kSampleGroup; ++j)
        {
            over |= out[n + j] > kOverloadLevel;
            out[n + j] = limitSample(out[n + j]);
        }
    for (; n < count; ++n)
    {
        over |= out[n] > kOverloadLevel;
        out[n] = limitSample(out[n]);
    }
    return over != 0;
}

// The levels of gliding voices, one lane each, step toward their targets sample by sample; the
// levels land in lanes by group, [group][sample][lane of the group], and then go through
// transposes into one row of gains per lane. The lanes of a group are independent, so they
// vectorise, and the groups of one sample overlap in the processor. Built for AVX2 as well as
// the x86-64 baseline; the loader picks what the processor has.
static_assert(VoiceMixer::kLaneGroup == voicelanes::kWidth, "a lane group is one vector");

TESSAPHON_CLONES(avx2)
void glideLanes(float* __restrict level, const float* __restrict target, float coefficient,
                int lanes, int block, float* __restrict gains, float* const* rows) noexcept
{
    for (int n = 0; n < block; ++n)
        for (int first = 0; first < lanes; first += VoiceMixer::kLaneGroup)
            for (int j = 0; j < VoiceMixer::kLaneGroup; ++j)
            {
                float l = level[first + j];
                l -= (l - target[first + j]) * coefficient;
                level[first + j] = l;
                gains[first * block + n * VoiceMixer::kLaneGroup + j] = l;
            }
    voicelanes::groupLanesToRows(gains, rows, lanes / VoiceMixer::kLaneGroup, block);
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
    if (!glide.allocate(static_cast<std::size_t>(block) * kNumVoices) ||
        !glideGains.allocate(static_cast<std::size_t>(block) * kNumVoices) ||
        !saturationLanes.allocate(static_cast<std::size_t>(block) * kNumVoices) ||
        !spareRow.allocate(static_cast<std::size_t>(block)))
    {
        release();
        return 1;
    }
    for (int l = 0; l < kNumVoices; ++l)
        glideRows[l] = glideGains.data() + static_cast<std::size_t>(l) * block;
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
            modulationSum[c][v] = 0.0f;
            modulationFactor[c][v] = 1.0f;
        }
    }
    for (int v = 0; v < kNumVoices; ++v)
    {
        bus[v] = &channels[0][v].record();
        states[v] = kVoiceIdle;
        playing &= ~voicebits::bit(v);
    }
    std::fill(&silentBlocks[0][0], &silentBlocks[0][0] + kMixerChannels * kNumVoices, 0);
    silentBlocksToRest = 1 + (history + block - 1) / block;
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
        // Every channel takes the state at once, so one state serves them all.
        if (s.voiceState == kVoiceIdle && states[v] == kVoicePlaying)
            for (int c = 0; c < kMixerChannels; ++c)
                channels[c][v].zero();
        states[v] = s.voiceState;
        playing = voicebits::with(playing, v, s.voiceState == kVoicePlaying);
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
        // Voices whose level is settled are done at once; those whose level glides wait, and
        // then glide side by side. A stopped voice already seen is passed over.
        const uint32_t counted = voicebits::first(voiceCount);
        uint32_t visit = (monoHandling ? ~0u : playing | ~stoppedSeen[c]) & counted;
        int gliding = 0;
        for (; visit != 0; visit &= visit - 1)
        {
            const int v = voicebits::lowest(visit);
            if (startVoice(c, v))
                glidingVoices[gliding++] = v;
        }
        if (gliding > 0)
            glideVoices(c, gliding);
        if (saturatingCount > 0)
            saturateVoices(c);
    }
}

bool VoiceMixer::startVoice(int c, int v) noexcept
{
    if (!monoHandling && states[v] != kVoicePlaying)
    {
        if ((stoppedSeen[c] & voicebits::bit(v)) != 0)
            return false;
        stoppedSeen[c] |= voicebits::bit(v);
        // A voice that stopped: its block is cleared once.
        SignalBuffer& buffer = channels[c][v];
        if (buffer.block()[1] != 0.0f)
        {
            if (saturation[c])
                saturators[c].resetVoice(v);
            buffer.zero();
            smoothed[c][v] = levels[c][v];
        }
        return false;
    }
    stoppedSeen[c] &= ~voicebits::bit(v);
    SignalBuffer& buffer = channels[c][v];
    SignalRecord& record = buffer.record();
    float* out = buffer.block();
    const SignalRecord* input = inputs[c][v].record;
    const bool silent = input == nullptr || levels[c][v] == 0.0f;
    if (silent && !isHead(c))
    {
        // Nothing but a member's own processing writes its buffer: once enough silent blocks
        // have filled its history and its block with zeros, moving and filling them would
        // leave them as they are.
        if (silentBlocks[c][v] >= silentBlocksToRest)
            return false;
        ++silentBlocks[c][v];
    }
    else
    {
        silentBlocks[c][v] = 0;
    }
    buffer.shiftHistory();
    if (silent)
    {
        fillBlock(out, block, 0.0f);
        if (isHead(c))
        {
            record.constantOverBlock = 1;
            bus[v] = &record;
        }
        return false;
    }
    record.constantOverBlock = input->constantOverBlock;
    const float target = std::max(0.0f, levels[c][v] * levelModulation(c, v));
    float& s = smoothed[c][v];
    if (std::fabs(s - target) < kLevelSnap)
    {
        s = target;
        if (!isHead(c) && c != kExternalChannel &&
            !(saturation[c] && record.constantOverBlock == 0))
        {
            // A plain bus member: scaled straight into the bus.
            scaleAndAdd(input->data, out, joinBus(v, record), s, block);
            return false;
        }
        scale(input->data, out, s, block);
        finishVoice(c, v);
        return false;
    }
    glideTargets[v] = target;
    return true;
}

void VoiceMixer::glideVoices(int c, int count) noexcept
{
    // The last group's spare lanes glide from 0 to 0.
    const int lanes = (count + kLaneGroup - 1) / kLaneGroup * kLaneGroup;
    for (int l = 0; l < lanes; ++l)
    {
        const bool used = l < count;
        laneLevels[l] = used ? smoothed[c][glidingVoices[l]] : 0.0f;
        laneTargets[l] = used ? glideTargets[glidingVoices[l]] : 0.0f;
    }
    if (!plainGlides)
    {
        glideLanes(laneLevels, laneTargets, coefficient, lanes, block, glide.data(), glideRows);
    }
    else
    {
        // One lane at a time, sample by sample, in the same operations.
        for (int l = 0; l < lanes; ++l)
            for (int n = 0; n < block; ++n)
            {
                laneLevels[l] -= (laneLevels[l] - laneTargets[l]) * coefficient;
                glideRows[l][n] = laneLevels[l];
            }
    }
    for (int l = 0; l < count; ++l)
    {
        const int v = glidingVoices[l];
        applyGains(glideRows[l], inputs[c][v].record->data, channels[c][v].block(), block);
        smoothed[c][v] = laneLevels[l] < kSmallLevel ? 0.0f : laneLevels[l];
        finishVoice(c, v);
    }
}

void VoiceMixer::finishVoice(int c, int v) noexcept
{
    SignalRecord& record = channels[c][v].record();
    if (c == kExternalChannel && limitExternal(record.data, block))
        overload = 1;
    if (saturation[c] && record.constantOverBlock == 0)
    {
        saturating[saturatingCount++] = v; // saturated beside the channel's others, then joined
        return;
    }
    joinVoice(c, v);
}

void VoiceMixer::joinVoice(int c, int v) noexcept
{
    SignalRecord& record = channels[c][v].record();
    if (isHead(c))
    {
        bus[v] = &record;
        return;
    }
    add(record.data, joinBus(v, record), block);
}

void VoiceMixer::saturateVoices(int c) noexcept
{
    // The last group's spare lanes run from silence, on the spare row.
    const int groups = (saturatingCount + kLaneGroup - 1) / kLaneGroup;
    int voices[kNumVoices];
    for (int l = 0; l < groups * kLaneGroup; ++l)
    {
        const bool used = l < saturatingCount;
        voices[l] = used ? saturating[l] : -1;
        saturationRows[l] = used ? channels[c][saturating[l]].block() : spareRow.data();
    }
    voicelanes::toLaneGroups(saturationRows, saturationLanes.data(), groups, block);
    saturators[c].processLanes(saturationLanes.data(), block, groups, voices, 1.0f);
    voicelanes::fromLaneGroups(saturationLanes.data(), saturationRows, groups, block);
    for (int l = 0; l < saturatingCount; ++l)
        joinVoice(c, saturating[l]);
    saturatingCount = 0;
}

float* VoiceMixer::joinBus(int v, const SignalRecord& member) noexcept
{
    SignalRecord& sum = *bus[v];
    if (sum.constantOverBlock == 1)
        sum.constantOverBlock = member.constantOverBlock;
    return sum.data;
}

float VoiceMixer::levelModulation(int c, int v) noexcept
{
    const InputSlots& slots = levelMods[c][v];
    if (slots.empty())
        return 1.0f;
    // The sum mostly holds from block to block; the factor is worked out when it moves.
    const float s = std::clamp(slots.sumFirstSamples(), -kLevelModLimit, kLevelModLimit);
    if (!(s == modulationSum[c][v]))
    {
        modulationSum[c][v] = s;
        modulationFactor[c][v] = std::pow(10.0f, 2.0f * s);
    }
    return modulationFactor[c][v];
}

void VoiceMixer::release() noexcept
{
    for (auto& channel : channels)
        channel.free();
    for (auto& saturator : saturators)
        saturator.release();
    glide.free();
    glideGains.free();
    saturationLanes.free();
    spareRow.free();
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
