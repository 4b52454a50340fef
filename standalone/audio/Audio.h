#pragma once

// The program's one road to a sound device.
//
// Audio switches between two protocols, each an AudioManager: protocol 0 "ALSA" and protocol 1
// "JACK". A manager lists drivers, opens one, keeps one ring per device channel and, once per
// device period on the device's thread, hands the program contiguous float regions of one
// period through the audio callback: a table of pointers per direction, one per channel, null
// beyond the channel count, never interleaved. Conversion to device formats happens only at the
// device edge.
//
// Threads: every operation here runs on the user-interface thread except deliver (device
// thread) and postDeviceEvent (any thread). Selecting a driver opens and starts it; closing it
// stops the device first, so no period is processing while channels are closed or released.
// A device's own notices (period or rate changed, device gone) arrive on its threads; they
// are only posted, and the host runs handleDeviceEvent on the user-interface thread, where the
// driver is re-opened or dropped.

#include "AudioManager.h"

#include <atomic>
#include <memory>
#include <string>

// The audio callback: regions of frames samples per channel; the outputs arrive zeroed.
using AudioCallback = int (*)(float** inputs, int inputCount, float** outputs, int outputCount,
                              int frames, void* user);

enum class DeviceEvent
{
    PeriodChanged, // the device runs another period length
    RateChanged,   // the device runs another sample rate
    DeviceLost,    // the device or its server went away
};

// Hands a device event to the user-interface thread, where the host calls
// Audio::handleDeviceEvent with the same arguments. Called on a device thread: it must only
// queue (no waiting on the user-interface thread).
using DeviceEventPoster = void (*)(void* user, int protocol, DeviceEvent event);

class Audio
{
public:
    static constexpr int kProtocolCount = 2;
    static constexpr int kProtocolAlsa = 0;
    static constexpr int kProtocolJack = 1;

    Audio();
    ~Audio(); // closes the driver and the protocol
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Creates the program's managers and selects protocol 0.
    void init();
    // The same with the given managers, which must have been made with this Audio (tests).
    void init(std::unique_ptr<AudioManager> protocol0, std::unique_ptr<AudioManager> protocol1);

    // Closes the current protocol and refreshes the drivers of protocol i; the current protocol
    // again answers 0, an index out of range kAudioInvalidParameter.
    [[nodiscard]] int selectProtocol(int i);
    // Selects, opens and starts driver i of the current protocol; after any error no driver is
    // selected. A negative i leaves no driver and answers 0.
    [[nodiscard]] int selectDriver(int i);
    // Stops and closes the current driver; the answer of the close, 0 without a driver.
    int closeDriver();
    void closeProtocol();
    int protocol() const { return currentProtocol; }
    int driver() const { return currentDriver; }
    // The manager of protocol i, or null.
    AudioManager* manager(int i) const;

    // Set while no driver runs.
    void setCallback(AudioCallback callback, void* user);
    void clearCallback();
    // Runs the callback; 0 without one. Device thread.
    int deliver(float** inputs, int inputCount, float** outputs, int outputCount,
                int frames) noexcept;

    // Forwarders to the current manager; without a protocol: 0, "", nothing or -350.
    int driverCount() const;
    std::string driverName(int i) const;
    int outputCount() const;
    std::string outputName(int i) const;
    int inputCount() const;
    std::string inputName(int i) const;
    void bufferSizeLimits(int& smallestFrames, int& largestFrames, int& granularityFrames) const;
    int preferredBufferSize() const;
    void setLatency(int frames);
    int canSampleRate(double rate) const;
    [[nodiscard]] int setSampleRate(double rate);
    double sampleRate() const; // 0 without a protocol
    bool hasControlPanel() const;
    int showControlPanel();

    // Device events. The poster is set while no driver runs; without one, events are dropped.
    void setDeviceEventPoster(DeviceEventPoster poster, void* user);
    // Any thread: hands the event of manager `from` to the poster.
    void postDeviceEvent(const AudioManager& from, DeviceEvent event) noexcept;
    // UI thread. An event of another protocol than the current one, or without a driver, is
    // ignored. A period or rate change re-opens the driver; a lost device, or a re-open that
    // fails, leaves no driver and is reported once in a message box.
    void handleDeviceEvent(int protocol, DeviceEvent event);

private:
    // The operation's answer on the current manager, or fallback without a protocol.
    template <typename Operation, typename Result>
    Result forward(Operation operation, Result fallback) const;
    void dropDriver(const char* reason, int code);

    std::unique_ptr<AudioManager> managers[kProtocolCount];
    int currentProtocol = -1;
    int currentDriver = -1;
    std::atomic<AudioCallback> callback{nullptr};
    std::atomic<void*> callbackUser{nullptr};
    std::atomic<DeviceEventPoster> poster{nullptr};
    std::atomic<void*> posterUser{nullptr};
};
