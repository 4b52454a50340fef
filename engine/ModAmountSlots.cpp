/*
 * Scales one input signal per voice by that voice's amount, in each of six slots, and writes the
 * result to an output record that others read. init() sizes and resets everything, set() stores
 * amounts and voice states, and process() turns them into samples one block at a time. Work is
 * gated twice: a slot runs only while its outputs are taken, and within it only voices that play
 * or have just stopped are visited.
 */
#include "ModAmountSlots.h"

#include "VoiceBits.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kDefaultHistory = 12;
constexpr float kSmallAmount = 1e-20f;

int limitSlot(int slot)
{
    return std::clamp(slot, 0, kModSlots - 1);
}
} // namespace

ModAmountSlots::ModAmountSlots() = default;

// Returns 0 on success and 1 when an output buffer can't be allocated, after freeing the slots
// already allocated. It also detaches the inputs, zeroes the use counts and marks all voices as
// not playing, so routes and voice states have to be set up after it.
int ModAmountSlots::init(const ModSlotSettings& s, int code, int rate)
{
    release();
    sampleRate = static_cast<float>(rate);
    const bool fromSettings = code == slotSetVoiceCount;
    block = fromSettings ? s.block : kEngineBlockSize;
    history = fromSettings ? s.history : kDefaultHistory;
    voiceCount = fromSettings ? std::min<int>(s.voiceCount, kNumVoices) : kNumVoices;
    // Computed once: at every usable rate it is 1, so an amount follows its target at once.
    coefficient = 1.0f - std::exp(-static_cast<float>(block) / (sampleRate * 3e-6f));
    playing = 0;
    for (int k = 0; k < kModSlots; ++k)
    {
        if (!outputs[k].allocate(history, block, 1))
        {
            release();
            return 1;
        }
        slotUses[k] = 0;
        inUse[k] = false;
        wasPlaying[k] = 0;
        for (int v = 0; v < kNumVoices; ++v)
        {
            inputs[k][v].clear();
            states[k][v] = kVoiceIdle;
            targets[k][v] = 1.0f;
            amounts[k][v] = 1.0f;
        }
    }
    return 0;
}

int ModAmountSlots::set(const ModSlotSettings& s, ModSlotCode code) noexcept
{
    switch (code)
    {
    case slotSetAmount:
        targets[limitSlot(s.slot)][clampVoice(s.voice)] = s.amount;
        break;
    case slotSetVoiceState:
    {
        const int v = clampVoice(s.voice);
        // Voice state has no slot of its own: s.slot is ignored here, and one bit in playing
        // serves all six slots.
        for (int k = 0; k < kModSlots; ++k)
            states[k][v] = s.voiceState;
        playing = voicebits::with(playing, v, s.voiceState == kVoicePlaying);
        break;
    }
    case slotSetVoiceCount:
        voiceCount = std::min<int>(s.voiceCount, kNumVoices);
        break;
    }
    return 0;
}

void ModAmountSlots::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
}

void ModAmountSlots::process() noexcept
{
    for (int k = 0; k < kModSlots; ++k)
    {
        if (slotUses[k] < 1)
        {
            // Clears the outputs once, in the first block after the last user let go; inUse then
            // keeps later blocks from repeating it.
            if (inUse[k])
            {
                inUse[k] = false;
                outputs[k].zero();
            }
            continue;
        }
        // Every voice takes its state in all slots at once; a silent voice that has not just
        // stopped has nothing to do.
        const uint32_t counted = voicebits::first(voiceCount);
        // Each pass takes the lowest set bit and visit &= visit - 1 removes it: 1010 in binary
        // gives voice 1, then 1000 gives voice 3.
        for (uint32_t visit = (playing | wasPlaying[k]) & counted; visit != 0; visit &= visit - 1)
        {
            const int v = voicebits::lowest(visit);
            SignalBuffer& out = outputs[k][v];
            if ((playing & voicebits::bit(v)) == 0)
            {
                // Destinations that average over voices see nothing from a silent voice.
                wasPlaying[k] &= ~voicebits::bit(v);
                out.zero();
                continue;
            }
            float& amount = amounts[k][v];
            // With a coefficient of 1 this reaches the target in one step: 0.5 - (0.5 - 0.8) * 1 =
            // 0.8.
            amount -= (amount - targets[k][v]) * coefficient;
            if (std::fabs(amount) < kSmallAmount)
                amount = 0.0f;
            SignalRecord& record = out.record();
            float* data = out.block();
            const SignalRecord* input = inputs[k][v].record;
            if (input == nullptr)
            {
                data[0] = 0.0f;
                data[-1] = 0.0f;
            }
            else if (input->constantOverBlock != 0)
            {
                // Only data[0] and the sample before it are written, so a reader has to check
                // constantOverBlock before it looks further into the block.
                record.constantOverBlock = 1;
                data[0] = input->data[0] * amount;
                data[-1] = data[0];
            }
            else
            {
                record.constantOverBlock = 0;
                // Has to come before the loop, which overwrites the previous block's samples.
                out.shiftHistory();
                for (int n = 0; n < block; ++n)
                    data[n] = input->data[n] * amount;
            }
            wasPlaying[k] |= voicebits::bit(v);
        }
    }
}

void ModAmountSlots::release() noexcept
{
    for (auto& slot : outputs)
        slot.free();
}

// Uses are counted per slot, not per voice: taking voices 0 and 1 of slot 2 makes slotUses[2] 2,
// and it takes two releases to stop the slot.
SignalRecord* ModAmountSlots::takeOutput(int slot, int voice) noexcept
{
    const int k = limitSlot(slot);
    ++slotUses[k];
    inUse[k] = true;
    return &outputs[k][clampVoice(voice)].record();
}

// Only lowers the count, never below 0; the buffers are cleared later, by process().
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

// The key goes unused because a slot's input takes a single source, so there is no second route to
// tell apart.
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

const SignalRecord& ModAmountSlots::outputRecord(int slot, int voice) const noexcept
{
    return outputs[limitSlot(slot)][clampVoice(voice)].record();
}
