/*
 * Prepares the tables and the tick length that the inline tick, advance and modulator read. init
 * must succeed before any of them is called, since release leaves no tables behind. A lent sine
 * table is used in place, not copied, so it has to outlive its use here.
 */
#include "ChorusOscillator.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr float kLowestHz = 1e-6f;
constexpr float kExpLast = 8190.0f;
} // namespace

int ChorusOscillator::init(const ChorusOscillatorSettings& s)
{
    release();
    if (!expTable.allocate(kExpPoints))
        return 1;
    // Entry 0 is 0.25, 4095 is 1 and 8190 is 4; entry 8191 is there because modulator also reads
    // the neighbour above 8190.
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
        // At phase 8191 readSine also touches point 8192.
        ownSine[kSinePoints] = ownSine[0];
        sineTable = ownSine.data();
    }
    samplesPerTick = s.samplesPerTick;
    frequencyHz = 0.1f;
    phase = 0.0;
    sine = 0.0f;
    // Needs samplesPerTick, so it comes after that assignment.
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
