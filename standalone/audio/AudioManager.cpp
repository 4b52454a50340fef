/*
 * Holds the channels of one protocol and runs the period loop shared by the back-ends. On the
 * user-interface thread, open, start, stop and close apply one operation to all channels through
 * firstError. On the device thread, process pulls the inputs, passes regions to Audio::deliver
 * while framesAvailable finds any, and then pushes the outputs.
 */
#include "AudioManager.h"

#include "Audio.h"

#include <algorithm>
#include <cstring>

namespace
{
// Runs an operation on every channel of the first group, then of the second; the first error.
template <typename First, typename Second, typename Operation>
int firstError(First& first, Second& second, Operation operation)
{
    // An error does not end the loops: with answers 0, -305, 0, -309 all four channels are still
    // handled and -305 is returned. A failing close therefore does not keep later channels open.
    int result = 0;
    for (auto& channel : first)
        if (const int r = operation(channel); r != 0 && result == 0)
            result = r;
    for (auto& channel : second)
        if (const int r = operation(channel); r != 0 && result == 0)
            result = r;
    return result;
}
} // namespace

AudioManager::~AudioManager() = default;

int AudioManager::open(int frames)
{
    return firstError(inputs, outputs, [&](auto& channel) { return channel->open(frames); });
}

int AudioManager::close()
{
    return firstError(outputs, inputs, [&](auto& channel) { return channel->close(); });
}

std::string AudioManager::outputName(int i) const
{
    return i >= 0 && i < outputCount() ? outputs[size_t(i)]->name() : std::string();
}

std::string AudioManager::inputName(int i) const
{
    return i >= 0 && i < inputCount() ? inputs[size_t(i)]->name() : std::string();
}

int AudioManager::start()
{
    return firstError(inputs, outputs, [&](auto& channel) { return channel->start(); });
}

int AudioManager::stop()
{
    return firstError(inputs, outputs, [&](auto& channel) { return channel->stop(); });
}

int AudioManager::releaseChannels()
{
    inputs.clear();
    outputs.clear();
    // The regions point into rings that were just destroyed with their channels.
    inputRegions.fill(nullptr);
    outputRegions.fill(nullptr);
    return 0;
}

bool AudioManager::addInput(std::unique_ptr<AudioIn> input)
{
    // process indexes the region arrays by channel, so the count may not exceed their size. A
    // refused channel is destroyed on return.
    if (inputs.size() >= size_t(kMaxChannels))
        return false;
    inputs.push_back(std::move(input));
    return true;
}

bool AudioManager::addOutput(std::unique_ptr<AudioOut> output)
{
    if (outputs.size() >= size_t(kMaxChannels))
        return false;
    outputs.push_back(std::move(output));
    return true;
}

int AudioManager::framesAvailable() noexcept
{
    // Starts at 0, so a device without outputs never reaches the callback. Outputs with 256 and
    // 128 writable give 256; an input with 200 in one piece lowers that to 200.
    int frames = 0;
    for (auto& output : outputs)
        frames = std::max(frames, output->writableFrames());
    for (auto& input : inputs)
        frames = std::min(frames, input->readableFrames(frames));
    return frames;
}

void AudioManager::process() noexcept
{
    pullInputs();
    const int inputCount = int(inputs.size());
    const int outputCount = int(outputs.size());
    for (int n = framesAvailable(); n >= 1; n = framesAvailable())
    {
        for (int i = 0; i < inputCount; ++i)
        {
            int got = 0;
            inputs[size_t(i)]->readRegion(n, inputRegions[size_t(i)], got);
            if (got < n)
                return;
        }
        for (int i = 0; i < outputCount; ++i)
        {
            int got = 0;
            outputs[size_t(i)]->writeRegion(n, outputRegions[size_t(i)], got);
            // A later output can lower n for the whole round: after 256 and then 128 the callback
            // gets 128, and the rest of the first region stays zeroed.
            n = std::min(n, got);
            if (n > 0)
                std::memset(outputRegions[size_t(i)], 0, sizeof(float) * size_t(n));
        }
        // Outputs out of step could otherwise hand out nothing forever.
        if (n < 1)
            break;
        audio.deliver(inputRegions.data(), inputCount, outputRegions.data(), outputCount, n);
    }
    pushOutputs();
}

void AudioManager::pullInputs() noexcept
{
    for (auto& input : inputs)
        input->pullFromDevice();
}

void AudioManager::pushOutputs() noexcept
{
    for (auto& output : outputs)
        output->pushToDevice();
}

int AudioManager::reopen()
{
    stop();
    close();
    if (const int r = open(0); r != 0)
        return r;
    return start();
}
