#pragma once

// What the timer-driven protocol needs from its sound system: the list of output devices, a
// playback device with a looping buffer of 16-bit stereo frames at 44100 Hz, and a clock that
// ticks every millisecond on a thread of its own. Two forms: ALSA (AlsaPcm.h) and, in the test
// kit, a fake whose play position and ticks a test moves by hand.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One output device as the system lists it: the name it opens by and the text users see.
struct PcmDeviceInfo
{
    std::string name;
    std::string description;
};

class PcmDevice
{
public:
    static constexpr int kChannels = 2;
    static constexpr int kRate = 44100;

    virtual ~PcmDevice() = default;

    // Opens the named device for interleaved 16-bit stereo at 44100 Hz with a buffer near
    // `frames`: 0, kAudioPcmDidNotOpen, kAudioPcmFormatRefused or kAudioPcmBufferRefused. The
    // device is then ready to be filled and started. UI thread.
    virtual int open(const std::string& name, int frames) = 0;
    // Stops and closes. UI thread.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The buffer's real length in frames (0 when closed).
    virtual int bufferFrames() const = 0;
    // The buffer's bufferFrames() interleaved frames, left at even positions, zeroed at open:
    // a refill writes its samples here, then commits them.
    virtual int16_t* buffer() noexcept = 0;

    // Frames still queued ahead of the play position; negative when the device has stopped
    // on its own (an underrun) and must be recovered before it plays again. Timer thread.
    virtual int queuedFrames() noexcept = 0;
    // Queues `frames` frames of the buffer from frame `position` on, wrapping at its end.
    // Timer thread.
    virtual void commit(int position, int frames) noexcept = 0;
    // Starts playing what is queued: 0, or negative (then nothing plays). A device that plays
    // already answers 0. Timer thread.
    virtual int start() noexcept = 0;
    // Drops what is queued and makes the device ready to be filled and started again; 0 or
    // negative. Timer thread.
    virtual int recover() noexcept = 0;
    // Stops at once, dropping what is queued, ready to be filled and started again. UI thread,
    // while no tick runs.
    virtual void stop() noexcept = 0;
};

class PcmClock
{
public:
    using Tick = void (*)(void* user) noexcept;

    virtual ~PcmClock() = default;
    // Calls tick(user) every millisecond on a thread of its own: 0 or kAudioTimerFailed.
    virtual int start(Tick tick, void* user) = 0;
    // Ends the ticks; no tick runs once it returns.
    virtual void stop() = 0;
};

class PcmSystem
{
public:
    virtual ~PcmSystem() = default;
    // The output devices, in the system's order.
    virtual std::vector<PcmDeviceInfo> outputDevices() = 0;
    virtual std::unique_ptr<PcmDevice> makeDevice() = 0;
    virtual std::unique_ptr<PcmClock> makeClock() = 0;
};
