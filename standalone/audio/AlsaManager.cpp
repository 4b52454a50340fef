/*
 * Presents the PCMs listed by a PcmSystem as drivers and builds the left and right channel objects
 * for the selected one. The device list is rebuilt by refreshDrivers, and an index is good only
 * until the next rebuild. Selecting or refreshing first releases the current channels, which stops
 * the timer, closes both channels and then hands over to the base class.
 */
#include "AlsaManager.h"

#include "AlsaAudioOut.h"
#include "AlsaPcm.h"
#include "AudioCodes.h"

#include <algorithm>

namespace
{
// Descriptions may hold several lines; a driver list shows one.
std::string oneLine(std::string text)
{
    // The search resumes where the replacement was put. That text holds no line break, so the loop
    // ends.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
        text.replace(at, 1, ", ");
    return text;
}
} // namespace

AlsaManager::AlsaManager(Audio& owner) : AlsaManager(owner, std::make_unique<AlsaSystem>()) {}

AlsaManager::AlsaManager(Audio& owner, std::unique_ptr<PcmSystem> pcmSystem)
    : AudioManager(owner), system(std::move(pcmSystem))
{
    smallest = kSmallestFrames;
    largest = kLargestFrames;
    preferred = kLargestFrames;
    granularity = kGranularityFrames;
    latencyFrames = kLargestFrames;
    rate = double(PcmDevice::kRate);
    // Comes last because it uses system. From here on the list has at least one entry, since the
    // default device is added even when the system lists nothing.
    refreshDrivers();
}

AlsaManager::~AlsaManager()
{
    // Runs while system and devices still exist; the channels hold a reference to this manager and
    // call it from their ticks.
    AlsaManager::releaseChannels();
}

int AlsaManager::refreshDrivers()
{
    releaseChannels();
    devices.clear();
    std::vector<PcmDeviceInfo> listed = system->outputDevices();
    const auto isDefault = [](const PcmDeviceInfo& d) { return d.name == kDefaultDevice; };
    const auto found = std::find_if(listed.begin(), listed.end(), isDefault);
    if (found != listed.end())
        devices.push_back(*found);
    else
        devices.push_back({kDefaultDevice, "Default ALSA device"});
    // The default entry already counts towards the limit, so at most 255 others follow. Further
    // entries with the default's name are skipped.
    for (const PcmDeviceInfo& device : listed)
    {
        if (devices.size() >= size_t(kMaxDevices))
            break;
        if (!isDefault(device))
            devices.push_back(device);
    }
    for (PcmDeviceInfo& device : devices)
        device.description = device.description.empty() ? device.name : oneLine(device.description);
    return kAudioOk;
}

std::string AlsaManager::driverName(int i) const
{
    return i >= 0 && i < driverCount() ? devices[size_t(i)].description : "none (index error)";
}

std::string AlsaManager::deviceName(int i) const
{
    return i >= 0 && i < driverCount() ? devices[size_t(i)].name : std::string();
}

int AlsaManager::selectDriver(int i)
{
    // Comes before the index check, so a bad index also leaves no channels behind.
    releaseChannels();
    if (i < 0 || i >= driverCount())
        return kAudioDriverDidNotLoad;
    const PcmDeviceInfo& device = devices[size_t(i)];
    auto left = std::make_unique<AlsaAudioOut>(*this, 0, device.description, device.name,
                                               system->makeDevice(), system->makeClock());
    // The null device is what makes this the right channel: isLeft tests for it.
    auto right =
        std::make_unique<AlsaAudioOut>(*this, 1, device.description, device.name, nullptr, nullptr);
    // Pairing stores a plain pointer. Moving the unique_ptr afterwards does not move the channel
    // itself, so the pointer stays good until the channels are released.
    left->pairWith(*right);
    addOutput(std::move(left));
    addOutput(std::move(right));
    return kAudioOk;
}

int AlsaManager::releaseChannels()
{
    // The left channel's timer reads the right one's ring: it stops before either goes.
    stop();
    close();
    return AudioManager::releaseChannels();
}

// A request for 100 frames becomes 220 and one for 9000 becomes 4400.
void AlsaManager::setLatency(int frames)
{
    // A stored latency beyond the largest size would start the ring's write index past its end.
    latencyFrames = std::clamp(frames, kSmallestFrames, kLargestFrames);
}

// The exact comparison works because 44100 has an exact double value; even 44100.5 is refused.
int AlsaManager::canSampleRate(double r)
{
    return r == double(PcmDevice::kRate) ? kAudioOk : kAudioRateRefused;
}

// The cast relies on outputs holding nothing but the AlsaAudioOut objects that selectDriver adds.
AlsaAudioOut* AlsaManager::channel(int i) const
{
    return i >= 0 && i < outputCount() ? static_cast<AlsaAudioOut*>(outputs[size_t(i)].get())
                                       : nullptr;
}
