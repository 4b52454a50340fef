#include "ChorusEffect.h"

ChorusEffect::ChorusEffect() = default;

int ChorusEffect::init(const ChorusSettings& s)
{
    sampleRate = s.sampleRate;
    return 0;
}

int ChorusEffect::set(const ChorusSettings&, ChorusCode) noexcept
{
    return 0;
}

void ChorusEffect::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
}

void ChorusEffect::process(float*, float*) noexcept {}

void ChorusEffect::clear() noexcept {}

void ChorusEffect::release() noexcept {}
