#include "NoiseSource.h"

NoiseSource::NoiseSource() = default;

namespace
{
constexpr int kDefaultHistory = 12;
}

int NoiseSource::init(const NoiseSettings& s, int code, int rate)
{
    sampleRate = static_cast<float>(rate);
    const bool fromSettings = code == noiseSetVoiceCount;
    const int block = fromSettings ? s.block : kEngineBlockSize;
    const int history = fromSettings ? s.history : kDefaultHistory;
    if (!shared.allocate(static_cast<std::size_t>(history + kNumVoices + block)))
        return 1;
    for (int v = 0; v < kNumVoices; ++v)
    {
        SignalRecord& record = outputs[v];
        record = SignalRecord{};
        record.data = shared.data() + history + kNumVoices - v;
        record.history = history;
        record.block = block;
        record.kind = kSignalPlain;
    }
    uses = 0;
    return 0;
}

int NoiseSource::set(const NoiseSettings&, NoiseCode) noexcept
{
    return 0;
}

void NoiseSource::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
}

void NoiseSource::process() noexcept {}

void NoiseSource::release() noexcept
{
    shared.free();
    for (auto& record : outputs)
        record.data = nullptr;
}

SignalRecord* NoiseSource::takeOutput(int voice) noexcept
{
    ++uses;
    return &outputs[clampVoice(voice)];
}

void NoiseSource::releaseOutput(int) noexcept
{
    if (uses > 0)
        --uses;
}
