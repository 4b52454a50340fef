/*
 * Runs a chaotic recurrence once per sample and shapes it into one white or pink stream that every
 * voice's output record points into at a different offset. init() lays out the buffer and the
 * records, set() changes the type and voice states, and process() slides the kept samples to the
 * front and writes one new block behind them. The record pointers stay fixed between calls to
 * init() and release(), so nothing is copied per voice. takeOutput() and releaseOutput() count
 * users; without any, process() stops generating and zeros the buffer once.
 */
#include "NoiseSource.h"

#include <cstring>

namespace
{
constexpr int kDefaultHistory = 12;
// Just under 1, so the recurrence peaks at 0.9999999 and cannot land on exactly 1, after which
// every later value would be 0.
constexpr double kChaosMultiplier = 0.9999999;
constexpr int32_t kWhite = 3;
// The DC-removal one-pole: the single-precision 0.99 and its complement.
constexpr double kDcKeep = 0.99f;
constexpr double kDcTake = 0.0099999905;
} // namespace

NoiseSource::NoiseSource() = default;

int NoiseSource::init(const NoiseSettings& s, int code, int rate)
{
    release();
    sampleRate = static_cast<float>(rate);
    const bool fromSettings = code == noiseSetVoiceCount;
    voiceCount = fromSettings ? s.voiceCount : 1;
    block = fromSettings ? s.block : kEngineBlockSize;
    history = fromSettings ? s.history : kDefaultHistory;
    if (!shared.allocate(static_cast<std::size_t>(history + kNumVoices + block)))
        return 1;
    for (int v = 0; v < kNumVoices; ++v)
    {
        SignalRecord& record = outputs[v];
        record = SignalRecord{};
        // Record v starts v samples before the block, and even voice 31 has its full history
        // inside the buffer: its oldest sample is at index 1.
        record.data = shared.data() + history + kNumVoices - v;
        record.history = history;
        record.block = block;
        record.kind = kSignalPlain;
        states[v] = kVoiceIdle;
    }
    uses = 0;
    inUse = clearPending = false;
    noiseType = kWhite;
    chaos = 0.1;
    for (double& b : pink)
        b = 0.0;
    dcState = 0.0;
    return 0;
}

int NoiseSource::set(const NoiseSettings& s, NoiseCode code) noexcept
{
    switch (code)
    {
    case noiseSetVoiceCount:
        voiceCount = s.voiceCount > kNumVoices ? kNumVoices : s.voiceCount;
        break;
    case noiseSetVoiceState:
        if (s.voice >= 0 && s.voice < voiceCount)
            states[s.voice] = s.voiceState;
        break;
    case noiseSetType:
        noiseType = s.noiseType;
        break;
    }
    return 0;
}

void NoiseSource::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
}

void NoiseSource::process() noexcept
{
    if (shared.empty())
        return;
    if (!inUse)
    {
        if (clearPending)
        {
            clearPending = false;
            shared.zero();
        }
        return;
    }
    // The last history + 32 samples stay in front, for the voices that read behind.
    float* buffer = shared.data();
    const int kept = history + kNumVoices;
    std::memmove(buffer, buffer + block, static_cast<std::size_t>(kept) * sizeof(float));
    float* out = buffer + kept;
    for (int n = 0; n < block; ++n)
    {
        // From 0.1 the next value is about 0.36, which gives w about -0.28.
        chaos = 4.0 * kChaosMultiplier * chaos * (1.0 - chaos);
        const double w = 2.0 * chaos - 1.0;
        if (noiseType == kWhite)
        {
            dcState = kDcKeep * dcState + kDcTake * w;
            out[n] = static_cast<float>(0.25 * (w - dcState));
        }
        else
        {
            double* b = pink;
            b[0] = 0.99886 * b[0] + 0.00555179 * w;
            b[1] = 0.99332 * b[1] + 0.0750759 * w;
            b[2] = 0.969 * b[2] + 0.153852 * w;
            b[3] = 0.8665 * b[3] + 0.3104856 * w;
            b[4] = 0.55 * b[4] + 0.5329522 * w;
            b[5] = -0.7616 * b[5] - 0.016898 * w;
            const float p = static_cast<float>(
                0.25 * (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + 0.5362 * w));
            // Stored after the sum, so the sum above used the previous sample's value.
            b[6] = 0.115926 * w;
            dcState = kDcKeep * dcState + kDcTake * p;
            out[n] = static_cast<float>(0.25 * (p - dcState));
        }
    }
}

void NoiseSource::release() noexcept
{
    shared.free();
    for (auto& record : outputs)
        record.data = nullptr;
}

SignalRecord* NoiseSource::takeOutput(int voice) noexcept
{
    ++uses;
    inUse = true;
    clearPending = true;
    return &outputs[clampVoice(voice)];
}

void NoiseSource::releaseOutput(int) noexcept
{
    if (uses > 0)
        --uses;
    // clearPending stays set, so the next process() still zeros what voices could read.
    if (uses < 1)
        inUse = false;
}
