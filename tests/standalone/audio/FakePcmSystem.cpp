/*
 * Simulates playback with two running totals, written and played, whose difference is the queue:
 * commit raises the first, play the second. When play overtakes written, the device stops and
 * reports an underrun until recover, stop or a successful open clears it.
 */
#include "FakePcmSystem.h"

#include "AudioCodes.h"

#include <algorithm>
#include <cerrno>

int FakePcm::open(const std::string& deviceName, int frames)
{
    name = deviceName;
    asked = frames;
    if (openFailure != 0)
    {
        const int code = openFailure;
        openFailure = 0;
        return code;
    }
    length = offeredFrames > 0 ? offeredFrames : frames;
    samples.assign(size_t(2 * length), 0);
    committed.clear();
    written = played = 0;
    running = ranDry = false;
    opened = true;
    return kAudioOk;
}

int FakePcm::queuedFrames() noexcept
{
    if (ranDry)
        return -EPIPE;
    return int(written - played);
}

void FakePcm::commit(int position, int frames) noexcept
{
    committed.push_back({position, frames});
    written += frames;
}

int FakePcm::start() noexcept
{
    if (running)
        return 0;
    if (refusedStarts > 0)
    {
        --refusedStarts;
        return -EIO;
    }
    if (written == played)
        return -EPIPE;
    running = true;
    return 0;
}

int FakePcm::recover() noexcept
{
    running = ranDry = false;
    // Whatever was still queued counts as played, so start is refused until the next commit.
    played = written;
    return 0;
}

void FakePcm::stop() noexcept
{
    recover();
}

void FakePcm::play(int frames)
{
    if (!running)
        return;
    played += frames;
    // Playing exactly to the end is no underrun: with 256 written, play(256) leaves an empty queue
    // and keeps running, while play(257) clamps played to 256 and sets ranDry.
    if (played > written)
    {
        played = written;
        running = false;
        ranDry = true;
    }
}

int ManualClock::start(Tick tick, void* user)
{
    if (refuse)
    {
        refuse = false;
        return kAudioTimerFailed;
    }
    function = tick;
    functionUser = user;
    return kAudioOk;
}

void ManualClock::tick()
{
    if (function != nullptr)
        function(functionUser);
}

std::unique_ptr<PcmDevice> FakePcmSystem::makeDevice()
{
    auto device = std::make_unique<FakePcm>();
    lastDevice = device.get();
    return device;
}

std::unique_ptr<PcmClock> FakePcmSystem::makeClock()
{
    auto clock = std::make_unique<ManualClock>();
    lastClock = clock.get();
    return clock;
}
