#pragma once

// The timer protocol's sound system for tests: devices listed as the test gives them, a device
// whose play position the test moves by hand (FakePcm), and a clock that ticks only when the
// test calls tick (ManualClock), on the test's own thread.

#include "PcmDevice.h"

#include <vector>

class FakePcm : public PcmDevice
{
public:
    // One commit: where it started and how many frames.
    struct Commit
    {
        int position;
        int frames;
    };

    int open(const std::string& name, int frames) override;
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    int bufferFrames() const override { return opened ? length : 0; }
    int16_t* buffer() noexcept override { return samples.data(); }
    // Frames committed and not yet played; an underrun once played passed them while playing.
    int queuedFrames() noexcept override;
    void commit(int position, int frames) noexcept override;
    // Refused while a refused start is owed, or with nothing queued (as ALSA refuses it).
    int start() noexcept override;
    int recover() noexcept override;
    void stop() noexcept override;

    // Moves the play position on by frames while playing.
    void play(int frames);
    // The next open answers code (0 opens).
    void failOpen(int code) { openFailure = code; }
    // The next `count` starts are refused.
    void refuseStarts(int count) { refusedStarts = count; }
    // The buffer the next open takes: 0 takes the frames asked for.
    void takeBufferOf(int frames) { offeredFrames = frames; }

    const std::string& openedName() const { return name; }
    int askedFrames() const { return asked; }
    bool playing() const { return running; }
    const std::vector<Commit>& commits() const { return committed; }
    // Frame k of the buffer: its left and right sample.
    int16_t left(int k) const { return samples[size_t(2 * k)]; }
    int16_t right(int k) const { return samples[size_t(2 * k + 1)]; }

private:
    bool opened = false;
    bool running = false;
    bool ranDry = false;
    int openFailure = 0;
    int refusedStarts = 0;
    int offeredFrames = 0;
    int asked = 0;
    int length = 0;
    long written = 0;
    long played = 0;
    std::string name;
    std::vector<int16_t> samples;
    std::vector<Commit> committed;
};

class ManualClock : public PcmClock
{
public:
    int start(Tick tick, void* user) override;
    void stop() override { function = nullptr; }

    // The next start fails.
    void failStart() { refuse = true; }
    bool running() const { return function != nullptr; }
    // One tick, when running.
    void tick();

private:
    Tick function = nullptr;
    void* functionUser = nullptr;
    bool refuse = false;
};

class FakePcmSystem : public PcmSystem
{
public:
    explicit FakePcmSystem(std::vector<PcmDeviceInfo> devices = {}) : listed(std::move(devices)) {}

    std::vector<PcmDeviceInfo> outputDevices() override { return listed; }
    std::unique_ptr<PcmDevice> makeDevice() override;
    std::unique_ptr<PcmClock> makeClock() override;

    // The device and clock made last (owned by the channel that took them).
    FakePcm& device() { return *lastDevice; }
    ManualClock& clock() { return *lastClock; }

private:
    std::vector<PcmDeviceInfo> listed;
    FakePcm* lastDevice = nullptr;
    ManualClock* lastClock = nullptr;
};
