/*
 * Hands out input samples as single contiguous regions; a region shorter than asked tells
 * AudioManager::process to stop.
 */
#include "AudioIn.h"

#include <algorithm>

int AudioIn::readableFrames(int atMost) noexcept
{
    return std::min(samples.contiguousReadable(), atMost);
}

void AudioIn::readRegion(int frames, float*& region, int& framesOut) noexcept
{
    samples.makeContiguousReadable(frames);
    const int n = std::min(frames, samples.contiguousReadable());
    region = samples.readRegion(n).first;
    framesOut = n;
}
