#pragma once

#include "EngineConstants.h"
#include "HeapArray.h"
#include "InputSlots.h"
#include "OversampledSaturator.h"
#include "VoiceOutputs.h"

#include <cstdint>

struct MixerSettings
{
    int32_t voiceCount; // 0
    int32_t block;      // 1 init
    int32_t history;    // 2 init
    int32_t voice;      // 3
    int32_t channel;    // 4
    int32_t voiceState; // 5
    float level;        // 6
    int32_t unused7;    // 7
    int32_t busMember;  // 8
    int32_t saturation; // 9
};

enum MixerCode : int32_t
{
    mixSetVoiceCount = 116, // also the init code that takes the sizes from the settings
    mixSetVoiceState = 118,
    mixSetLevel = 119,
    mixSetBusMember = 121,
    mixSetSaturation = 128,
    mixMonoHandling = 129,
    mixPolyHandling = 130,
};

constexpr int kMixerChannels = 7;

// Seven channels per voice, each with a level, a level-modulation input and a switchable
// oversampled saturator. A channel whose bus-member flag is 0 heads a bus and every following
// member adds into it: as the engine sets it up, bus A is channels 0 to 4 (oscillators, noise,
// external input, into the filter) and bus B channels 5 and 6 (the modulation mix).
class VoiceMixer
{
public:
    VoiceMixer();
    [[nodiscard]] int init(const MixerSettings& s, int code, int sampleRate);
    int set(const MixerSettings& s, MixerCode code) noexcept; // audio thread
    void setSampleRate(float rate) noexcept;
    void process() noexcept; // audio thread
    void release() noexcept;

    int takeOverload() noexcept; // the overload flag, cleared by the reading
    // Gliding levels one voice at a time, sample by sample, instead of side by side in lanes.
    void setPlainGlides(bool on) noexcept { plainGlides = on; }
    // The channels' saturators in their plain one-voice kernel (see OversampledSaturator).
    void setPlainSaturators(bool on) noexcept
    {
        for (OversampledSaturator& s : saturators)
            s.setPlainKernel(on);
    }

    // Matrix side. Channel 0's output is the voice's bus A, channel 5's its bus B. Channels and
    // voices outside their ranges are held at the nearest.
    SignalRecord* takeOutput(int channel, int voice) noexcept;
    void releaseOutput(int channel) noexcept;
    int attachInput(int channel, const SignalRecord* record, int voice) noexcept;
    void detachInput(int channel, int voice) noexcept;
    int attachLevelMod(int channel, const SignalRecord* record, int voice, int32_t key) noexcept;
    void detachLevelMod(int channel, int voice, int32_t key) noexcept;

    int outputUses(int channel) const noexcept;
    bool inputAttached(int channel, int voice) const noexcept;
    int levelModCount(int channel, int voice) const noexcept;
    const SignalRecord& outputRecord(int channel, int voice) const noexcept;

    // Voices whose levels glide run side by side, in groups of this many.
    static constexpr int kLaneGroup = 8;

private:
    static constexpr int kExternalChannel = 4;

    bool needsProcessing(int channel) const noexcept;
    bool isHead(int channel) const noexcept { return channel == 0 || !busMember[channel]; }
    // One channel block of one voice: startVoice does all of it when the level is settled and
    // answers false; otherwise it answers true, and glideVoices applies the gliding levels of
    // all such voices at once. finishVoice then limits the block and joinVoice adds it into the
    // bus; a block to saturate waits for saturateVoices, which saturates all of the channel's
    // at once, side by side in lanes, and then joins them.
    bool startVoice(int channel, int voice) noexcept;
    void glideVoices(int channel, int count) noexcept;
    void finishVoice(int channel, int voice) noexcept;
    void joinVoice(int channel, int voice) noexcept;
    void saturateVoices(int channel) noexcept;
    // The bus block a member's block adds into; a member that moves makes the bus move.
    float* joinBus(int voice, const SignalRecord& member) noexcept;
    float levelModulation(int channel, int voice) noexcept;

    float sampleRate = kInitialSampleRate;
    int voiceCount = kNumVoices;
    int block = kEngineBlockSize;
    float coefficient = 0.0f; // 5 ms
    bool monoHandling = false;
    int overload = 0;
    VoiceOutputs channels[kMixerChannels];
    int channelUses[kMixerChannels] = {};
    bool clearMark[kMixerChannels] = {};
    bool busMember[kMixerChannels] = {};
    bool saturation[kMixerChannels] = {};
    OversampledSaturator saturators[kMixerChannels];
    bool plainGlides = false;
    SingleInput inputs[kMixerChannels][kNumVoices];
    InputSlots levelMods[kMixerChannels][kNumVoices];
    float levels[kMixerChannels][kNumVoices];
    float smoothed[kMixerChannels][kNumVoices];
    float modulationSum[kMixerChannels][kNumVoices];    // the level slots' sum at the last block
    float modulationFactor[kMixerChannels][kNumVoices]; // and the factor it gave
    int32_t states[kNumVoices] = {};                    // as last sent, the same for every channel
    uint32_t playing = 0;                               // bit v: states[v] is playing
    // A stopped voice's block already looked at: nothing writes it until the voice plays, so
    // the next blocks need not read it again.
    uint32_t stoppedSeen[kMixerChannels] = {}; // bit v for voice v
    SignalRecord* bus[kNumVoices] = {};        // the head channel last processed for each voice
    // A member's silent blocks in a row (input or level missing), up to the number that leaves
    // its history and block all zeros.
    int silentBlocks[kMixerChannels][kNumVoices] = {};
    int silentBlocksToRest = 2;

    // The voices of one channel whose levels glide this block, in lanes.
    int glidingVoices[kNumVoices] = {};
    float glideTargets[kNumVoices] = {}; // by voice
    float laneLevels[kNumVoices] = {};
    float laneTargets[kNumVoices] = {};
    HeapArray<float> glide;      // the gliding levels, [group][sample][lane of the group]
    HeapArray<float> glideGains; // and as one row of gains per lane
    float* glideRows[kNumVoices] = {};

    // The voices of one channel whose blocks wait to be saturated, and their lanes.
    int saturating[kNumVoices] = {};
    int saturatingCount = 0;
    HeapArray<float> saturationLanes; // [group][sample][lane of the group]
    HeapArray<float> spareRow;        // the spare lanes' block
    float* saturationRows[kNumVoices] = {};
};
