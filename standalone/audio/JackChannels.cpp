/*
 * Moves samples between the JACK port buffers set by setDevice and the channel rings; the inputs
 * start with silence in hand, the outputs start empty.
 */
#include "JackChannels.h"

#include <algorithm>

namespace
{
constexpr int kInputRoundingFrames = 44;
}

int JackAudioIn::open(int frames)
{
    openedFrames = frames;
    // For 256 frames this gives 299 / 44 * 44 = 264, so the ring holds 1056 samples, 264 of them
    // readable.
    ringFrames = (frames + kInputRoundingFrames - 1) / kInputRoundingFrames * kInputRoundingFrames;
    samples.allocate(4 * ringFrames, ringFrames);
    return 0;
}

int JackAudioIn::close()
{
    samples.release();
    device = nullptr;
    deviceFrames = 0;
    return 0;
}

void JackAudioIn::pullFromDevice() noexcept
{
    if (device == nullptr || samples.size() == 0)
        return;
    // Never more than the free space: a ring nobody reads (no outputs) must not overwrite
    // what it holds.
    const int n = std::min(deviceFrames, samples.size() - 1 - samples.readable());
    const RingBuffer::Region region = samples.writeRegion(n);
    std::copy_n(device, region.firstLength, region.first);
    std::copy_n(device + region.firstLength, region.secondLength, region.second);
}

int JackAudioOut::open(int frames)
{
    openedFrames = frames;
    samples.allocate(4 * frames, 0);
    return 0;
}

int JackAudioOut::close()
{
    samples.release();
    device = nullptr;
    deviceFrames = 0;
    return 0;
}

int JackAudioOut::writableFrames() noexcept
{
    // Tops the ring up to one period: with 256 opened and 100 readable, 156 are wanted. If only 60
    // lie before the ring's end, 60 go out first and the next call asks for 96.
    const int wanted = std::max(0, openedFrames - samples.readable());
    const int free = samples.contiguousWritable();
    return free >= wanted ? wanted : free;
}

void JackAudioOut::pushToDevice() noexcept
{
    if (device == nullptr || samples.size() == 0)
        return;
    // With too few samples, the rest of the port buffer keeps the silence runCycle wrote.
    const int n = std::min(deviceFrames, samples.readable());
    const RingBuffer::Region region = samples.readRegion(n);
    std::copy_n(region.first, region.firstLength, device);
    std::copy_n(region.second, region.secondLength, device + region.firstLength);
}
