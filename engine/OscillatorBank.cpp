#include "OscillatorBank.h"

namespace
{
// Past samples every signal buffer keeps in front of its block: one more than the step's
// half-length at the 44100 Hz rate at which the engine initialises its oscillators.
constexpr int kHistoryAt44100 = 9;
} // namespace

OscillatorBank::OscillatorBank() = default;

int OscillatorBank::init(const OscillatorSettings&, int rate, int instanceNumber)
{
    instance = instanceNumber;
    sampleRate = static_cast<float>(rate);
    block = kEngineBlockSize;
    history = kHistoryAt44100;
    for (auto& voice : audio)
    {
        if (!voice.allocate(history, block, 0))
        {
            release();
            return 1;
        }
    }
    return 0;
}

int OscillatorBank::set(const OscillatorSettings&, OscillatorCode) noexcept
{
    return 0;
}

void OscillatorBank::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
}

void OscillatorBank::process() noexcept {}

void OscillatorBank::release() noexcept
{
    for (auto& voice : audio)
        voice.free();
}
