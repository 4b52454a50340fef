/*
 * Answers every selection with a load failure, looks driver names up in an empty list, and
 * compares rates exactly, so 44100.5 is refused.
 */
#include "DriverlessManager.h"

#include "AudioCodes.h"
#include "DriverNames.h"

std::string DriverlessManager::driverName(int i) const
{
    return listedDriverName({}, i, protocolName);
}

int DriverlessManager::selectDriver(int)
{
    return kAudioDriverDidNotLoad;
}

int DriverlessManager::canSampleRate(double r)
{
    return r == 44100.0 ? kAudioOk : kAudioRateRefused;
}

int DriverlessManager::setSampleRate(double r)
{
    return r == 44100.0 ? kAudioOk : kAudioRateRefused;
}
