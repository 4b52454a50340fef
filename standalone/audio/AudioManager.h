#pragma once

// One protocol of the audio layer: it lists its drivers, opens one, keeps one AudioIn or AudioOut
// per device channel and, once per device period, runs process, which hands the program
// contiguous regions of every channel through Audio::deliver.
//
// Threads: process, framesAvailable, pullInputs and pushOutputs run on the device's thread;
// every other operation on the user-interface thread, never while the device thread processes
// (a back-end stops its device before it closes or releases anything).

#include "AudioIn.h"
#include "AudioOut.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class Audio;

class AudioManager
{
public:
    static constexpr int kMaxChannels = 256;

    explicit AudioManager(Audio& owner) : audio(owner) {}
    virtual ~AudioManager();
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // Opens every input, then every output, for periods of frames; the first error.
    [[nodiscard]] virtual int open(int frames);
    // Closes every output, then every input; the first error.
    virtual int close();
    virtual std::string name() const = 0;
    virtual int driverCount() const = 0;
    virtual std::string driverName(int i) const = 0;
    [[nodiscard]] virtual int selectDriver(int i) = 0;
    virtual int outputCount() const { return int(outputs.size()); }
    virtual std::string outputName(int i) const;
    virtual int inputCount() const { return int(inputs.size()); }
    virtual std::string inputName(int i) const;
    // Starts every input, then every output; the first error.
    [[nodiscard]] virtual int start();
    // Stops every input, then every output; the first error.
    virtual int stop();
    virtual int refreshDrivers() { return 0; }
    // Deletes every channel.
    virtual int releaseChannels();
    virtual int smallestBufferSize() const { return smallest; }
    virtual int largestBufferSize() const { return largest; }
    virtual int preferredBufferSize() const { return preferred; }
    virtual int bufferGranularity() const { return granularity; }
    virtual void setLatency(int frames) = 0;
    virtual int latency() const { return latencyFrames; }
    virtual bool hasControlPanel() const = 0;
    virtual int showControlPanel() { return -1; }
    virtual int canSampleRate(double rate) = 0;
    virtual double sampleRate() const { return rate; }
    [[nodiscard]] virtual int setSampleRate(double rate) = 0;

    // Frames every channel can take now in one piece: the largest writable over the outputs,
    // limited by what each input has readable. Device thread.
    virtual int framesAvailable() noexcept;
    // One device period: pulls the inputs, hands out regions until no more frames are
    // available, pushes the outputs. An input that cannot hand out a full region ends the
    // period at once, without pushing. Device thread.
    virtual void process() noexcept;
    virtual void pullInputs() noexcept;
    virtual void pushOutputs() noexcept;

    // Re-opens the running driver after its device changed period or rate: by default stop,
    // close, open and start. UI thread.
    [[nodiscard]] virtual int reopen();

protected:
    // Channels beyond kMaxChannels are refused (false).
    bool addInput(std::unique_ptr<AudioIn> input);
    bool addOutput(std::unique_ptr<AudioOut> output);

    Audio& audio;
    std::vector<std::unique_ptr<AudioIn>> inputs;
    std::vector<std::unique_ptr<AudioOut>> outputs;
    // The regions handed to the callback, one per channel, null beyond the channel counts.
    std::array<float*, kMaxChannels> inputRegions{};
    std::array<float*, kMaxChannels> outputRegions{};
    int smallest = 0;
    int largest = 0;
    int preferred = 0;
    int granularity = 0;
    int latencyFrames = -1; // the chosen buffer size; -1: the preferred size
    double rate = 44100.0;
};
