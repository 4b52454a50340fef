#include "DelayEffect.h"

DelayEffect::DelayEffect() = default;

int DelayEffect::init(int rate, int)
{
    sampleRate = static_cast<float>(rate);
    return 0;
}

int DelayEffect::set(const DelaySettings&, DelayCode) noexcept
{
    return 0;
}

void DelayEffect::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
}

void DelayEffect::process(float*, float*) noexcept {}

void DelayEffect::clear() noexcept {}

void DelayEffect::release() noexcept {}
