/*
 * Feeds a stereo PCM from two mono rings, one per channel object. The left object holds the device
 * and the clock; the right one is reached through the partner pointer that pairWith sets before
 * start. Each tick asks the device how much is queued, recovers it after an error, interleaves
 * ring samples into its buffer when the queue is below the latency, and then runs the manager's
 * process. The calls go open, start, stop, close, and stop must come before either ring is
 * released.
 */
#include "AlsaAudioOut.h"

#include "AudioCodes.h"
#include "AudioManager.h"

#include <algorithm>

AlsaAudioOut::AlsaAudioOut(AudioManager& manager, int index, std::string name,
                           std::string deviceName, std::unique_ptr<PcmDevice> device,
                           std::unique_ptr<PcmClock> clock)
    : AudioOut(index, std::move(name)), owner(manager), deviceName(std::move(deviceName)),
      device(std::move(device)), clock(std::move(clock))
{
}

AlsaAudioOut::~AlsaAudioOut()
{
    AlsaAudioOut::close();
}

int AlsaAudioOut::open(int)
{
    close();
    openedLatency = owner.latency();
    // With a largest size of 4400 and a latency of 4400, the ring holds 8800 samples and starts
    // with 4400 of silence.
    samples.allocate(2 * owner.largestBufferSize(), openedLatency);
    if (!isLeft())
        return kAudioOk;
    writePosition = 0;
    if (const int result = device->open(deviceName, 2 * owner.largestBufferSize());
        result != kAudioOk)
        return result;
    bufferLength = device->bufferFrames();
    return kAudioOk;
}

int AlsaAudioOut::close()
{
    // Ends the ticks before the ring they read is released. On the right channel stop does
    // nothing, so the left one must already be stopped.
    stop();
    samples.release();
    if (isLeft())
        device->close();
    bufferLength = 0;
    return kAudioOk;
}

int AlsaAudioOut::start()
{
    if (!isLeft() || ticking)
        return kAudioOk;
    // The tick uses partner without a null check, so an unpaired channel must not start.
    if (!device->isOpen() || partner == nullptr)
        return kAudioStartWithoutPcm;
    // The first tick refills the device and starts it.
    pending.store(true);
    // The mark is set before this call because the first tick may run before start returns.
    if (clock->start(onTick, this) != kAudioOk)
    {
        pending.store(false);
        return kAudioTimerFailed;
    }
    ticking = true;
    return kAudioOk;
}

int AlsaAudioOut::stop()
{
    if (!isLeft() || !ticking)
        return kAudioOk;
    clock->stop();
    ticking = false;
    pending.store(false);
    device->stop();
    return kAudioOk;
}

int AlsaAudioOut::writableFrames() noexcept
{
    if (!isLeft())
        return 0;
    // With a latency of 4400 and 4000 samples readable, 400 are wanted. A ring fuller than the
    // latency gives a negative number, which becomes 0.
    const int wanted = openedLatency - samples.readable();
    return std::max(0, std::min(wanted, samples.contiguousWritable()));
}

void AlsaAudioOut::onTick(void* self) noexcept
{
    static_cast<AlsaAudioOut*>(self)->timerStep();
}

void AlsaAudioOut::timerStep() noexcept
{
    tickCount.fetch_add(1, std::memory_order_relaxed);
    // The exchange returns the old value, so a tick that finds true leaves after being counted.
    // Each later exit must clear the flag, or no further tick would do any work.
    if (busy.exchange(true, std::memory_order_acquire))
        return;
    int queued = device->queuedFrames();
    if (queued < 0)
    {
        // The device ran dry and stopped: ready it, refill it and start it again below.
        underrunCount.fetch_add(1, std::memory_order_relaxed);
        if (device->recover() != 0)
        {
            busy.store(false, std::memory_order_release);
            return;
        }
        pending.store(true, std::memory_order_relaxed);
        queued = std::max(0, device->queuedFrames());
    }
    // With 4000 queued, a latency of 4400, full rings and a device of 8800 frames, 4400 frames
    // move and 8400 are then queued. A device of 6000 frames has room for only 2000.
    if (queued < openedLatency)
    {
        // At most the latency, what both rings hold, and what the device has room for (a
        // device that took a buffer shorter than twice the latency).
        const int frames = std::min(
            {openedLatency, samples.readable(), partner->ring().readable(), bufferLength - queued});
        if (frames > 0)
            refill(frames);
        // Runs even when no frames moved, and with busy still set.
        owner.process();
    }
    if (pending.load(std::memory_order_relaxed) && device->start() == 0)
        pending.store(false, std::memory_order_relaxed);
    busy.store(false, std::memory_order_release);
}

void AlsaAudioOut::refill(int frames) noexcept
{
    int16_t* buffer = device->buffer();
    // With a length of 8800 and a write position of 8000, 4400 frames split into 800 at the end
    // and 3600 from the start, and the next position is 3600. Without a wrap the second piece is 0
    // frames.
    const int first = std::min(frames, bufferLength - writePosition);
    int16_t* at = buffer + size_t(writePosition) * PcmDevice::kChannels;
    samples.readInt16Interleaved(at, 0, first);
    partner->ring().readInt16Interleaved(at, 1, first);
    samples.readInt16Interleaved(buffer, 0, frames - first);
    partner->ring().readInt16Interleaved(buffer, 1, frames - first);
    device->commit(writePosition, frames);
    writePosition = (writePosition + frames) % bufferLength;
}
