#include "VoiceMixer.h"

VoiceMixer::VoiceMixer() = default;

int VoiceMixer::init(const MixerSettings&, int, int rate)
{
    sampleRate = static_cast<float>(rate);
    overload = 0;
    return 0;
}

int VoiceMixer::set(const MixerSettings&, MixerCode) noexcept
{
    return 0;
}

void VoiceMixer::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
}

void VoiceMixer::process() noexcept {}

void VoiceMixer::release() noexcept {}

int VoiceMixer::takeOverload() noexcept
{
    const int was = overload;
    overload = 0;
    return was;
}
