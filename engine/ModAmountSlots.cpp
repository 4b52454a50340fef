#include "ModAmountSlots.h"

#include <algorithm>

namespace
{
constexpr int kDefaultHistory = 12;

int limitSlot(int slot)
{
    return std::clamp(slot, 0, kModSlots - 1);
}
} // namespace

ModAmountSlots::ModAmountSlots() = default;

int ModAmountSlots::init(const ModSlotSettings& s, int code, int rate)
{
    sampleRate = static_cast<float>(rate);
    const bool fromSettings = code == slotSetVoiceCount;
    const int block = fromSettings ? s.block : kEngineBlockSize;
    const int history = fromSettings ? s.history : kDefaultHistory;
    for (int k = 0; k < kModSlots; ++k)
    {
        if (!outputs[k].allocate(history, block, 1))
        {
            release();
            return 1;
        }
        slotUses[k] = 0;
        for (auto& input : inputs[k])
            input.clear();
    }
    return 0;
}

int ModAmountSlots::set(const ModSlotSettings&, ModSlotCode) noexcept
{
    return 0;
}

void ModAmountSlots::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
}

void ModAmountSlots::process() noexcept {}

void ModAmountSlots::release() noexcept
{
    for (auto& slot : outputs)
        slot.free();
}

SignalRecord* ModAmountSlots::takeOutput(int slot, int voice) noexcept
{
    const int k = limitSlot(slot);
    ++slotUses[k];
    return &outputs[k][clampVoice(voice)].record();
}

void ModAmountSlots::releaseOutput(int slot) noexcept
{
    const int k = limitSlot(slot);
    if (slotUses[k] > 0)
        --slotUses[k];
}

int ModAmountSlots::attachInput(int slot, const SignalRecord* record, int voice,
                                int32_t key) noexcept
{
    inputs[limitSlot(slot)][clampVoice(voice)].attach(record, key);
    return 0;
}

void ModAmountSlots::detachInput(int slot, int voice, int32_t) noexcept
{
    inputs[limitSlot(slot)][clampVoice(voice)].clear();
}

int ModAmountSlots::outputUses(int slot) const noexcept
{
    return slotUses[limitSlot(slot)];
}

bool ModAmountSlots::inputAttached(int slot, int voice) const noexcept
{
    return inputs[limitSlot(slot)][clampVoice(voice)].attached();
}
