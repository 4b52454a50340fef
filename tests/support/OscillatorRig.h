#pragma once

// One oscillator bank driven alone, as the engine drives it: settings, one oscSetPitch per
// voice before every block, process, and the voice's output block read back.

#include "EngineTables.h"
#include "OscillatorBank.h"

#include <vector>

class OscillatorRig
{
public:
    // Instance 3 has oscillator 3's pulse levels (0 and -1) and its inverted saw flag.
    explicit OscillatorRig(float sampleRate = 44100.0f, int instance = 1);

    OscillatorBank bank;
    OscillatorSettings settings{};

    void waves(int saw, int pulse, int triangle, int voice = 0, int sawTriangle = 0,
               int invertedSaw = 0);
    void drift(float amount);
    // Renders `samples` samples of a playing voice at hz with the given pulse width.
    std::vector<float> render(int samples, float hz, float width = 0.5f, int voice = 0,
                              int syncMode = 0, int lowFrequency = 0);
    // One block of every voice in `voices`, each at hz.
    void block(const std::vector<int>& voices, float hz, float width = 0.5f);
    // The pitch of every voice in `voices` for the next block, which the caller processes.
    void pitch(const std::vector<int>& voices, float hz, float width = 0.5f, int syncMode = 0);
    const SignalRecord& output(int voice) const { return *outputs[voice]; }
    SignalRecord* sync(int voice) { return bank.takeOutput(kOscSyncOutput, voice); }
    void idle(int voice);

private:
    EngineTables tables;
    SignalRecord* outputs[kNumVoices] = {};
};
