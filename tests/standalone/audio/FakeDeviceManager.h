#pragma once

// A protocol with one driver and a device of the test's own: its channels are the JACK
// back-end's ring channels, pointed at buffers the test (or a benchmark) owns, and runPeriod
// plays one device period over them, as a device thread would.

#include "AudioManager.h"

#include <memory>
#include <vector>

class FakeDeviceManager : public AudioManager
{
public:
    FakeDeviceManager(Audio& owner, int inputCount, int outputCount, int periodFrames);

    // Replaces input channel i (before open).
    void replaceInput(int i, std::unique_ptr<AudioIn> input);
    // One period: the inputs' device samples and the outputs' device buffers, frames each.
    void runPeriod(const std::vector<const float*>& in, const std::vector<float*>& out, int frames);

    int open(int frames) override { return AudioManager::open(frames > 0 ? frames : period); }
    std::string name() const override { return "Fake"; }
    int driverCount() const override { return 1; }
    std::string driverName(int i) const override;
    int selectDriver(int i) override { return i == 0 ? 0 : -303; }
    void setLatency(int) override {}
    bool hasControlPanel() const override { return false; }
    int canSampleRate(double r) override { return r == rate ? 0 : -350; }
    int setSampleRate(double r) override { return r == rate ? 0 : -350; }

private:
    int period;
};
