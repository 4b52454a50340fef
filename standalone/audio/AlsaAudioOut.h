#pragma once

// One of the two output channels of the timer protocol. Both hold a ring of twice the manager's
// largest buffer size, opened with the latency's worth of silence readable. The left one owns
// the device: it opens it with a buffer of that many frames (L, the size the device took), and
// a clock calls its timer step every millisecond, which refills the device from both rings
// whenever fewer than the latency are queued and then runs AudioManager::process, so the clock's
// thread is the audio thread. The right one only holds its ring.
//
// The latency in force is the one stored when the channel opened: it sets the ring's initial
// silence and the refill threshold.

#include "AudioOut.h"
#include "PcmDevice.h"

#include <atomic>
#include <memory>

class AudioManager;

class AlsaAudioOut : public AudioOut
{
public:
    // The right channel (index 1) gets no device and no clock.
    AlsaAudioOut(AudioManager& manager, int index, std::string name, std::string deviceName,
                 std::unique_ptr<PcmDevice> device, std::unique_ptr<PcmClock> clock);
    ~AlsaAudioOut() override;

    // The left channel reads its partner's ring at every refill.
    void pairWith(AlsaAudioOut& right) { partner = &right; }
    bool isLeft() const { return device != nullptr; }

    int open(int frames) override; // frames is not used
    int close() override;
    int start() override;
    int stop() override;
    // Left: the latency less the ring's readable samples, within its free piece; right: 0.
    int writableFrames() noexcept override;
    void pushToDevice() noexcept override {} // the timer step moves the samples

    // Left channel, read on any thread.
    int deviceFrames() const { return bufferLength; }
    bool playPending() const { return pending.load(std::memory_order_relaxed); }
    long underruns() const { return underrunCount.load(std::memory_order_relaxed); }
    long ticks() const { return tickCount.load(std::memory_order_relaxed); }

private:
    static void onTick(void* self) noexcept;
    void timerStep() noexcept;
    // E frames from both rings into the device buffer at the write position, in at most two
    // pieces (the second from the buffer's start).
    void refill(int frames) noexcept;

    AudioManager& owner;
    std::string deviceName;
    std::unique_ptr<PcmDevice> device;
    std::unique_ptr<PcmClock> clock;
    AlsaAudioOut* partner = nullptr;

    bool ticking = false;
    int openedLatency = 0;
    int bufferLength = 0; // L
    int writePosition = 0;
    // The busy flag keeps a tick out while another runs; the play mark asks every tick to start
    // the device until it starts.
    std::atomic<bool> busy{false};
    std::atomic<bool> pending{false};
    std::atomic<long> underrunCount{0};
    std::atomic<long> tickCount{0};
};
