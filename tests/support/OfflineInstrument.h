#pragma once

// OfflineInstrument: tessaphon.so loaded into an OfflineHost and played as a musician would,
// for tests that measure what it renders. Parameters are set as a host automates them, keys are
// pressed and released through processEvents at the start of the next block, and the output is
// rendered in host blocks of 256 frames.
//
//     OfflineInstrument synth;
//     ASSERT_TRUE(synth.loaded()) << synth.error();
//     synth.set({{26, 0.5f}, {115, 0.0f}});   // CUT_OFF, ON_DELAI
//     synth.press({69});
//     const std::vector<float> out = synth.render(44100);   // left + right
//
// The mono render sums both channels: every voice's pan is chaotic, and its left and right
// weights always add up to the same total, so no panning changes the sum.

#include "OfflineHost.h"
#include "ParameterSettings.h"

#include <string>
#include <vector>

class OfflineInstrument
{
public:
    explicit OfflineInstrument(HostAnswers answers = {});

    bool loaded() const { return host.effect() != nullptr; }
    const std::string& error() const { return host.error(); }
    OfflineHost& offlineHost() { return host; }

    void set(const ParameterSettings& settings);
    void set(VstInt32 id, float value);

    // Renders 100 ms and throws them away: the amplifier's level fades in once after creation,
    // and smoothed settings reach their values.
    void warmUp();

    // The keys' note-ons (note-offs), all at the first frame of the next host block.
    void press(const std::vector<int>& keys, int velocity = 100);
    void release(const std::vector<int>& keys);

    // `frames` frames, left plus right.
    std::vector<float> render(int frames);
    StereoBlock renderStereo(int frames);
    // As render, with `input` fed to both input channels, one frame for each output frame.
    std::vector<float> render(const std::vector<float>& input);

    // The chunk as the host reads it, and a chunk handed over as a host restores one.
    std::vector<unsigned char> chunk();
    void restore(std::vector<unsigned char> chunk);

private:
    OfflineHost host;
};
