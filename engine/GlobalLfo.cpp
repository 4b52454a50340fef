#include "GlobalLfo.h"

GlobalLfo::GlobalLfo() = default;

int GlobalLfo::init(const LfoSettings&, int, int rate)
{
    sampleRate = static_cast<float>(rate);
    return 0;
}

int GlobalLfo::set(const LfoSettings&, LfoCode) noexcept
{
    return 0;
}

void GlobalLfo::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
}

void GlobalLfo::process() noexcept {}

void GlobalLfo::release() noexcept {}
