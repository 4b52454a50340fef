#include "ModAmountSlots.h"

ModAmountSlots::ModAmountSlots() = default;

int ModAmountSlots::init(const ModSlotSettings&, int, int rate)
{
    sampleRate = static_cast<float>(rate);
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

void ModAmountSlots::release() noexcept {}
