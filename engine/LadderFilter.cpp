#include "LadderFilter.h"

LadderFilter::LadderFilter() = default;

int LadderFilter::init(const FilterSettings&, int, int rate)
{
    sampleRate = static_cast<float>(rate);
    return 0;
}

int LadderFilter::set(const FilterSettings&, FilterCode) noexcept
{
    return 0;
}

void LadderFilter::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
}

void LadderFilter::process() noexcept {}

void LadderFilter::release() noexcept {}
