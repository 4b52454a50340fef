#pragma once

// What every device channel has: its index on the device, its name and its ring of float
// samples. AudioIn and AudioOut add the operations of their direction.

#include "RingBuffer.h"

#include <string>

class AudioChannel
{
public:
    AudioChannel(int index, std::string name) : channelIndex(index), channelName(std::move(name)) {}
    virtual ~AudioChannel() = default;
    AudioChannel(const AudioChannel&) = delete;
    AudioChannel& operator=(const AudioChannel&) = delete;

    int index() const { return channelIndex; }
    const std::string& name() const { return channelName; }
    RingBuffer& ring() { return samples; }

protected:
    RingBuffer samples;

private:
    int channelIndex;
    std::string channelName;
};
