#include "ContourGenerator.h"

ContourGenerator::ContourGenerator() = default;

int ContourGenerator::init(const ContourSettings&, int, int rate)
{
    sampleRate = static_cast<float>(rate);
    return 0;
}

int ContourGenerator::set(const ContourSettings&, ContourCode) noexcept
{
    return 0;
}

void ContourGenerator::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
}

void ContourGenerator::process() noexcept {}

void ContourGenerator::release() noexcept {}

int32_t ContourGenerator::stage(int) const noexcept
{
    return kStageIdle;
}

void ContourGenerator::setReleaseSwitch(int on) noexcept
{
    releaseSwitch = on;
}

void ContourGenerator::setSustainHold(int on) noexcept
{
    sustainHold = on;
}
