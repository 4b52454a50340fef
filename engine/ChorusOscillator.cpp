#include "ChorusOscillator.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr float kLowestHz = 1e-6f;
constexpr float kExpCentre = 4095.0f; // T[4095] = 1; 0 and 8190 hold 1/4 and 4
constexpr float kExpLast = 8190.0f;
} // namespace

int ChorusOscillator::init(const ChorusOscillatorSettings& s)
{
    release();
    if (!expTable.allocate(kExpPoints))
        return 1;
    for (int i = 0; i < kExpPoints; ++i)
        expTable[static_cast<std::size_t>(i)] =
            static_cast<float>(std::pow(4.0, (2.0 * i - kExpLast) / kExpLast));
    if (s.sineTable != nullptr && s.sineTableSize == kSinePoints)
        sineTable = s.sineTable;
    else
    {
        if (!ownSine.allocate(kSinePoints + 1))
        {
            release();
            return 1;
        }
        for (int i = 0; i < kSinePoints; ++i)
            ownSine[static_cast<std::size_t>(i)] =
                static_cast<float>(std::sin(kTwoPi * i / kSinePoints));
        ownSine[kSinePoints] = ownSine[0];
        sineTable = ownSine.data();
    }
    samplesPerTick = s.samplesPerTick;
    frequencyHz = 0.1f;
    phase = 0.0;
    sine = 0.0f;
    setSampleRate(s.rate);
    return 0;
}

void ChorusOscillator::release() noexcept
{
    expTable.free();
    ownSine.free();
    sineTable = nullptr;
}

void ChorusOscillator::setFrequency(ChorusOscillatorCode code, float hz) noexcept
{
    if (code == chorusOscSetFrequency)
        frequencyHz = std::max(hz, kLowestHz);
}

void ChorusOscillator::setSampleRate(float r) noexcept
{
    rate = r;
    secondsPerTick = static_cast<double>(samplesPerTick) / static_cast<double>(r);
}

void ChorusOscillator::tick() noexcept
{
    phase += static_cast<double>(frequencyHz) * kSinePoints * secondsPerTick;
    while (phase > kSinePoints - 1)
        phase -= kSinePoints;
    // Just past 8191 the phase comes back slightly below 0: point 0 and its neighbour then
    // extrapolate the sine's first slope, which is where the phase really is.
    const int i = static_cast<int>(phase);
    const float f = static_cast<float>(phase - i);
    sine = (1.0f - f) * sineTable[i] + f * sineTable[i + 1];
}

float ChorusOscillator::modulator(float depth) const noexcept
{
    // Held inside the table's read range also for a depth below -1.
    const float p = std::clamp(kExpCentre + kExpCentre * depth * sine, 0.0f, kExpLast);
    const int i = static_cast<int>(p);
    const float f = p - static_cast<float>(i);
    return (1.0f - f) * expTable[static_cast<std::size_t>(i)] +
           f * expTable[static_cast<std::size_t>(i) + 1];
}
