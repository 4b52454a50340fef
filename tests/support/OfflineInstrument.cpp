/*
 * Plays one plug-in instance by turning settings, keys and chunks into host calls and summing its
 * stereo output to mono. The constructor does not report a failed load, so loaded() has to be
 * checked before the other methods are used. press and release only hand events over; a later
 * render call makes them heard.
 */
#include "OfflineInstrument.h"

#include "InstrumentHarness.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr int kHostBlock = 256;
// A tenth of a second at 44100 Hz: 17 blocks of 256 frames (4352) and a last one of 58.
constexpr int kWarmUpFrames = 4410;

std::vector<float> sum(const StereoBlock& block)
{
    std::vector<float> mono(block.left.size());
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = block.left[i] + block.right[i];
    return mono;
}
} // namespace

OfflineInstrument::OfflineInstrument(HostAnswers answers) : host(std::move(answers))
{
    host.load(tessaphonModulePath());
}

void OfflineInstrument::set(const ParameterSettings& settings)
{
    for (const auto& [id, value] : settings)
        host.setParameter(id, value);
}

void OfflineInstrument::set(VstInt32 id, float value)
{
    host.setParameter(id, value);
}

void OfflineInstrument::warmUp()
{
    render(kWarmUpFrames);
}

void OfflineInstrument::press(const std::vector<int>& keys, int velocity)
{
    MidiBlock midi;
    for (int key : keys)
        midi.noteOn(key, velocity, 0);
    host.dispatch(effProcessEvents, 0, 0, midi.events());
}

void OfflineInstrument::release(const std::vector<int>& keys)
{
    MidiBlock midi;
    for (int key : keys)
        midi.noteOff(key, 0);
    host.dispatch(effProcessEvents, 0, 0, midi.events());
}

std::vector<float> OfflineInstrument::render(int frames)
{
    return sum(renderStereo(frames));
}

StereoBlock OfflineInstrument::renderStereo(int frames)
{
    return host.render(frames, kHostBlock);
}

std::vector<float> OfflineInstrument::render(const std::vector<float>& input)
{
    StereoBlock out;
    // These buffers start at zero, not NaN as in renderStereo, so an unwritten frame reads as
    // silence here.
    out.left.resize(input.size());
    out.right.resize(input.size());
    for (std::size_t done = 0; done < input.size(); done += kHostBlock)
    {
        const auto n =
            static_cast<VstInt32>(std::min<std::size_t>(kHostBlock, input.size() - done));
        host.processReplacing(out.left.data() + done, out.right.data() + done, n,
                              input.data() + done, input.data() + done);
    }
    return sum(out);
}

std::vector<unsigned char> OfflineInstrument::chunk()
{
    void* data = nullptr;
    // The plug-in stores the address of its own buffer in data and returns the size in bytes. The
    // bytes are copied at once, so the result does not depend on how long that buffer lasts.
    const VstIntPtr size = host.dispatch(effGetChunk, 0, 0, &data);
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

void OfflineInstrument::restore(std::vector<unsigned char> chunk)
{
    host.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data());
}
