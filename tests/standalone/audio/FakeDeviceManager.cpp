/*
 * Builds ring channels over a device that exists only as buffers the caller supplies. Each period
 * first points the channels at their buffers, then calls process() on the calling thread.
 */
#include "FakeDeviceManager.h"

#include "DriverNames.h"
#include "JackChannels.h"

FakeDeviceManager::FakeDeviceManager(Audio& owner, int inputCount, int outputCount,
                                     int periodFrames)
    : AudioManager(owner), period(periodFrames)
{
    for (int i = 0; i < inputCount; ++i)
        addInput(std::make_unique<JackAudioIn>(i, "in " + std::to_string(i + 1)));
    for (int i = 0; i < outputCount; ++i)
        addOutput(std::make_unique<JackAudioOut>(i, "out " + std::to_string(i + 1)));
    smallest = largest = preferred = periodFrames;
}

void FakeDeviceManager::replaceInput(int i, std::unique_ptr<AudioIn> input)
{
    inputs[size_t(i)] = std::move(input);
}

std::string FakeDeviceManager::driverName(int i) const
{
    return listedDriverName({"device"}, i, name());
}

void FakeDeviceManager::runPeriod(const std::vector<const float*>& in,
                                  const std::vector<float*>& out, int frames)
{
    // The casts are unchecked: a channel put in by replaceInput must derive from JackAudioIn, and
    // in needs at least as many pointers as there are inputs.
    for (size_t k = 0; k < inputs.size(); ++k)
        static_cast<JackAudioIn&>(*inputs[k]).setDevice(in[k], frames);
    for (size_t k = 0; k < outputs.size(); ++k)
        static_cast<JackAudioOut&>(*outputs[k]).setDevice(out[k], frames);
    process();
}
