#include "NoiseSource.h"

NoiseSource::NoiseSource() = default;

int NoiseSource::init(const NoiseSettings&, int, int rate)
{
    sampleRate = static_cast<float>(rate);
    return 0;
}

int NoiseSource::set(const NoiseSettings&, NoiseCode) noexcept
{
    return 0;
}

void NoiseSource::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
}

void NoiseSource::process() noexcept {}

void NoiseSource::release() noexcept {}
