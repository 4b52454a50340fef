#pragma once

// The timer-driven protocol on ALSA. Its drivers are the output PCMs that ALSA's device hints
// list, "default" first (on Linux it is the device that shares the sound card with other
// programs); users see their descriptions. Selecting one makes the channel pair (AlsaAudioOut):
// the left one plays 16-bit stereo at 44100 Hz through the PCM, refilled by a 1 ms timer thread,
// which is the audio thread of this protocol. No inputs, no control panel, 44100 Hz only.
//
// Buffer sizes: smallest 220, largest 4400, preferred 4400, granularity 44 frames. The latency
// (4400 at first) is held to the smallest and largest sizes and takes effect at the next open.

#include "AudioManager.h"
#include "PcmDevice.h"

#include <memory>

class AlsaAudioOut;

class AlsaManager : public AudioManager
{
public:
    static constexpr int kMaxDevices = 256;
    static constexpr int kSmallestFrames = 220;
    static constexpr int kLargestFrames = 4400;
    static constexpr int kGranularityFrames = 44;
    static constexpr const char* kDefaultDevice = "default";

    explicit AlsaManager(Audio& owner); // ALSA itself
    AlsaManager(Audio& owner, std::unique_ptr<PcmSystem> system);
    ~AlsaManager() override;

    std::string name() const override { return "ALSA"; }
    int driverCount() const override { return int(devices.size()); }
    // The device's description ("none (index error)" out of range).
    std::string driverName(int i) const override;
    // Makes the channel pair of device i, both named with its description; an index out of
    // range makes none and answers kAudioDriverDidNotLoad.
    int selectDriver(int i) override;
    // Lists the devices afresh (the channels are released: indexes may move).
    int refreshDrivers() override;
    int releaseChannels() override;
    void setLatency(int frames) override;
    bool hasControlPanel() const override { return false; }
    int canSampleRate(double rate) override;
    int setSampleRate(double) override { return 0; } // the rate stays 44100

    // The name ALSA opens device i by, "" out of range.
    std::string deviceName(int i) const;
    // Channel i of the selected device (0 left, 1 right), or null.
    AlsaAudioOut* channel(int i) const;

private:
    std::unique_ptr<PcmSystem> system;
    std::vector<PcmDeviceInfo> devices;
};
