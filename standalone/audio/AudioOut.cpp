#include "AudioOut.h"

#include <algorithm>

void AudioOut::writeRegion(int frames, float*& region, int& framesOut) noexcept
{
    // Only the first part is handed out, so the index moves only past that part: a region
    // that wrapped would otherwise push samples nobody wrote.
    const int n = std::min(frames, samples.contiguousWritable());
    region = samples.writeRegion(n).first;
    framesOut = n;
}
