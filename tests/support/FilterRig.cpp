/*
 * Drives one LadderFilter without the engine around it. The constructor wires a buffer to each
 * voice, set() changes cutoff and emphasis through the shared settings record, and render() copies
 * input into the buffers, processes a block and collects one voice's output.
 */
#include "FilterRig.h"

#include <algorithm>
#include <stdexcept>

FilterRig::FilterRig(float sampleRate, int voices) : rate(sampleRate)
{
    // Initialised for the full voice count so that the loop below can wire them all; the count is
    // lowered to the requested voices afterwards.
    settings.voiceCount = kNumVoices;
    settings.block = kEngineBlockSize;
    settings.history = kHistory;
    if (filter.init(settings, fltInit, 44100) != 0)
        throw std::runtime_error("filter init failed");
    filter.setSampleRate(rate);
    for (int v = 0; v < kNumVoices; ++v)
    {
        Input& in = inputs[v];
        // data points past the first kHistory samples, which leaves data[-12] to data[-1] valid
        // for reading earlier input.
        in.record.data = in.samples + kHistory;
        in.record.history = kHistory;
        in.record.block = kEngineBlockSize;
        filter.takeOutput(v);
        filter.attachInput(&in.record, v);
        settings.voice = v;
        settings.voiceState = kVoicePlaying;
        filter.set(settings, fltSetVoiceState);
    }
    settings.voiceCount = voices;
    filter.set(settings, fltSetVoiceCount);
}

void FilterRig::set(float cutoffHz, float emphasis, int voice)
{
    settings.cutoffHz = cutoffHz;
    settings.emphasis = emphasis;
    for (int v = 0; v < kNumVoices; ++v)
    {
        if (voice >= 0 && v != voice)
            continue;
        settings.voice = v;
        filter.set(settings, fltSetCutoff);
    }
}

void FilterRig::settle()
{
    renderSilence(100 * kEngineBlockSize);
}

void FilterRig::processBlock()
{
    filter.process();
}

std::vector<float> FilterRig::render(const std::vector<float>& input, int voice)
{
    std::vector<float> out;
    out.reserve(input.size());
    for (std::size_t at = 0; at < input.size(); at += kEngineBlockSize)
    {
        // The filter runs on whole blocks. An input of one block plus 5 samples is processed as
        // two, the second padded with zeros, and just 5 samples of its output are kept.
        const std::size_t count = std::min<std::size_t>(kEngineBlockSize, input.size() - at);
        for (Input& in : inputs)
        {
            std::fill(in.record.data, in.record.data + kEngineBlockSize, 0.0f);
            std::copy(input.begin() + static_cast<std::ptrdiff_t>(at),
                      input.begin() + static_cast<std::ptrdiff_t>(at + count), in.record.data);
        }
        filter.process();
        const float* data = filter.outputRecord(voice).data;
        out.insert(out.end(), data, data + count);
    }
    return out;
}

std::vector<float> FilterRig::renderSilence(std::size_t samples, int voice)
{
    return render(std::vector<float>(samples, 0.0f), voice);
}
