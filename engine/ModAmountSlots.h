#pragma once

#include "EngineConstants.h"
#include "VoiceOutputs.h"

#include <cstdint>

struct ModSlotSettings
{
    int32_t block;      // 0
    int32_t history;    // 1
    int32_t voiceState; // 2
    int32_t voiceCount; // 3
    int32_t voice;      // 4
    int32_t slot;       // 5
    float amount;       // 6
};

enum ModSlotCode : int32_t
{
    slotSetAmount = 1,
    slotSetVoiceState = 2,
    slotSetVoiceCount = 5, // also the init code that takes the sizes from the settings
};

constexpr int kModSlots = 6;

// The six user modulation slots: per voice, the slot's input times its amount.
class ModAmountSlots
{
public:
    ModAmountSlots();
    [[nodiscard]] int init(const ModSlotSettings& s, int code, int sampleRate);
    int set(const ModSlotSettings& s, ModSlotCode code) noexcept; // audio thread
    void setSampleRate(float rate) noexcept;
    void process() noexcept; // audio thread
    void release() noexcept;

    // Matrix side: per slot and voice one input and one output (slot limited to 0-5, a negative
    // slot meaning slot 0; voice to 0-31).
    SignalRecord* takeOutput(int slot, int voice) noexcept;
    void releaseOutput(int slot) noexcept;
    int attachInput(int slot, const SignalRecord* record, int voice, int32_t key) noexcept;
    void detachInput(int slot, int voice, int32_t key) noexcept;

    int outputUses(int slot) const noexcept;
    bool inputAttached(int slot, int voice) const noexcept;
    const SignalRecord& outputRecord(int slot, int voice) const noexcept;

private:
    float sampleRate = kInitialSampleRate;
    int voiceCount = kNumVoices;
    int block = kEngineBlockSize;
    int history = 0;
    float coefficient = 1.0f;
    VoiceOutputs outputs[kModSlots];
    int slotUses[kModSlots] = {};
    bool inUse[kModSlots] = {};
    SingleInput inputs[kModSlots][kNumVoices];
    int32_t states[kModSlots][kNumVoices];
    uint32_t playing = 0;                // bit v: voice v plays (in every slot)
    uint32_t wasPlaying[kModSlots] = {}; // bit v: voice v's output written, not yet cleared
    float targets[kModSlots][kNumVoices];
    float amounts[kModSlots][kNumVoices];
};
