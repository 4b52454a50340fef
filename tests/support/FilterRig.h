#pragma once

#include "LadderFilter.h"

#include <vector>

// A ladder filter on its own: every voice's output taken, every voice playing, each voice fed
// from a buffer the rig fills block by block; the first `voices` voices are processed.
class FilterRig
{
public:
    static constexpr int kHistory = 12;

    explicit FilterRig(float rate, int voices = 1);

    // Cutoff (Hz) and emphasis of one voice, or of every voice with voice -1.
    void set(float cutoffHz, float emphasis, int voice = -1);

    // Silence until the smoothed cutoff has reached the set one.
    void settle();

    // Runs the filter over `input` (fed to every voice) and answers the voice's output.
    std::vector<float> render(const std::vector<float>& input, int voice = 0);
    std::vector<float> renderSilence(std::size_t samples, int voice = 0);
    // One block with the current input buffers.
    void processBlock();

    LadderFilter filter;
    FilterSettings settings{};
    float rate;

private:
    struct Input
    {
        float samples[kHistory + kEngineBlockSize] = {};
        SignalRecord record{};
    };
    Input inputs[kNumVoices];
};
