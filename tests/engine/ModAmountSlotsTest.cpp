/*
 * Feeds hand-filled signal records into the modulation slots and checks what a slot delivers for
 * one voice: the input times the amount while that voice plays, and zero once it stops or when
 * nothing is attached. A test takes the output record once, attaches a source, sets amount and
 * voice state, and rereads the same record after each process() call.
 */
#include "ModAmountSlots.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// data points at samples + 9, leaving nine history values before the block. The record points into
// its own object, so a copied Source would still refer to the original's samples.
struct Source
{
    explicit Source(bool constant) { record.constantOverBlock = constant ? 1 : 0; }
    void fill(float start)
    {
        for (int n = -9; n < kEngineBlockSize; ++n)
            samples[n + 9] = start + 0.01f * static_cast<float>(n);
    }
    float samples[9 + kEngineBlockSize] = {};
    SignalRecord record{1, 0, samples + 9, 9, kEngineBlockSize, nullptr, nullptr, 0, 0, 0};
};

struct SlotRig
{
    ModAmountSlots slots;
    ModSlotSettings settings{kEngineBlockSize, 9, kVoiceIdle, kNumVoices, 0, 0, 1.0f};
    SlotRig() { EXPECT_EQ(slots.init(settings, slotSetVoiceCount, 44100), 0); }
    void state(int v, int32_t s)
    {
        settings.voice = v;
        settings.voiceState = s;
        slots.set(settings, slotSetVoiceState);
    }
    void amount(int slot, int v, float a)
    {
        settings.slot = slot;
        settings.voice = v;
        settings.amount = a;
        slots.set(settings, slotSetAmount);
    }
};
} // namespace

TEST(ModAmountSlots, AConstantSourceIsScaledWhileTheVoicePlaysAndSilentAfter)
{
    SlotRig rig;
    Source wheel(true);
    // Index 9 is data[0], the first sample of the block; the rest stay zero, so a constant source
    // must be read there.
    wheel.samples[9] = 0.8f;
    const SignalRecord* out = rig.slots.takeOutput(2, 4);
    rig.slots.attachInput(2, &wheel.record, 4, 1);
    rig.amount(2, 4, 0.5f);
    rig.state(4, kVoicePlaying);
    rig.slots.process();
    EXPECT_FLOAT_EQ(out->data[0], 0.4f);
    EXPECT_EQ(out->constantOverBlock, 1);
    // An amount change takes effect in the next block, completely.
    rig.amount(2, 4, -1.0f);
    rig.slots.process();
    EXPECT_FLOAT_EQ(out->data[0], -0.8f);
    rig.state(4, kVoiceIdle);
    rig.slots.process();
    EXPECT_EQ(out->data[0], 0.0f);
}

TEST(ModAmountSlots, ABlockSourceIsScaledSampleBySampleWithItsHistory)
{
    SlotRig rig;
    Source oscillator(false);
    const SignalRecord* out = rig.slots.takeOutput(0, 0);
    rig.slots.attachInput(0, &oscillator.record, 0, 1);
    rig.amount(0, 0, 2.0f);
    rig.state(0, kVoicePlaying);
    oscillator.fill(0.0f);
    rig.slots.process();
    // Saved now, because the next process() overwrites the block; it must reappear as data[-1].
    const float lastOfFirst = out->data[kEngineBlockSize - 1];
    oscillator.fill(1.0f);
    rig.slots.process();
    EXPECT_EQ(out->constantOverBlock, 0);
    for (int n = 0; n < kEngineBlockSize; ++n)
        EXPECT_FLOAT_EQ(out->data[n], 2.0f * (1.0f + 0.01f * n));
    EXPECT_EQ(out->data[-1], lastOfFirst);
}

TEST(ModAmountSlots, ASlotWithoutInputDeliversNothing)
{
    SlotRig rig;
    const SignalRecord* out = rig.slots.takeOutput(5, 1);
    // The voice is playing, so the zero below comes from the missing input and not from an idle
    // voice.
    rig.state(1, kVoicePlaying);
    rig.slots.process();
    EXPECT_EQ(out->data[0], 0.0f);
}
