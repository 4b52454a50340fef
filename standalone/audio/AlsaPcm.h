#pragma once

// The ALSA form of the timer protocol's sound system. The device is a PCM opened non-blocking
// for interleaved S16_LE stereo at 44100 Hz; its buffer here is a copy of the PCM's ring, and a
// commit writes the committed frames into the PCM (ALSA's own write position moves with it).
// The PCM starts only when told, never by itself on the first write, so the refill comes before
// the start. The clock is a TimerThread of 1 ms.

#include "PcmDevice.h"
#include "TimerThread.h"

#include <alsa/asoundlib.h>

class AlsaPcm : public PcmDevice
{
public:
    AlsaPcm() = default;
    ~AlsaPcm() override;

    int open(const std::string& name, int frames) override;
    void close() override;
    bool isOpen() const override { return pcm != nullptr; }
    int bufferFrames() const override { return frames; }
    int16_t* buffer() noexcept override { return copy.data(); }
    int queuedFrames() noexcept override;
    void commit(int position, int frames) noexcept override;
    int start() noexcept override;
    int recover() noexcept override;
    void stop() noexcept override;

private:
    // Sets the format and the buffer; an ALSA code's mapping on failure.
    int configure(int wantedFrames);
    void write(const int16_t* interleaved, int count) noexcept;

    snd_pcm_t* pcm = nullptr;
    int frames = 0;
    std::vector<int16_t> copy;
};

class AlsaClock : public PcmClock
{
public:
    int start(Tick tick, void* user) override;
    void stop() override { timer.stop(); }

private:
    static void onTimer(void* self, int64_t dueNanoseconds) noexcept;

    TimerThread timer;
    Tick function = nullptr;
    void* functionUser = nullptr;
};

class AlsaSystem : public PcmSystem
{
public:
    // ALSA's device hints for PCMs that play (output or both), with their descriptions.
    std::vector<PcmDeviceInfo> outputDevices() override;
    std::unique_ptr<PcmDevice> makeDevice() override { return std::make_unique<AlsaPcm>(); }
    std::unique_ptr<PcmClock> makeClock() override { return std::make_unique<AlsaClock>(); }
};
