#include "GlobalLfo.h"

namespace
{
constexpr int kDefaultHistory = 12;
} // namespace

GlobalLfo::GlobalLfo() = default;

int GlobalLfo::init(const LfoSettings& s, int code, int rate)
{
    sampleRate = static_cast<float>(rate);
    const bool fromSettings = code == lfoSetVoiceCount;
    const int block = fromSettings ? s.block : kEngineBlockSize;
    const int history = fromSettings ? s.history : kDefaultHistory;
    if (!output.allocate(history, block, 1))
        return 1;
    uses = 0;
    for (int v = 0; v < kNumVoices; ++v)
    {
        rateInputs[v].clear();
        amountInputs[v].clear();
    }
    return 0;
}

int GlobalLfo::set(const LfoSettings&, LfoCode) noexcept
{
    return 0;
}

void GlobalLfo::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
}

void GlobalLfo::process() noexcept {}

void GlobalLfo::release() noexcept
{
    output.free();
}

SignalRecord* GlobalLfo::takeOutput() noexcept
{
    ++uses;
    return &output.record();
}

void GlobalLfo::releaseOutput() noexcept
{
    if (uses > 0)
        --uses;
}

int GlobalLfo::attachInput(int32_t kind, const SignalRecord* record, int voice,
                           int32_t key) noexcept
{
    const int v = clampVoice(voice);
    if (kind == kLfoRateInput)
        return rateInputs[v].attach(record, key);
    if (kind == kLfoAmountInput)
        return amountInputs[v].attach(record, key);
    return 1;
}

void GlobalLfo::detachInput(int32_t kind, int voice, int32_t key) noexcept
{
    const int v = clampVoice(voice);
    if (kind == kLfoRateInput)
        rateInputs[v].detach(key);
    else if (kind == kLfoAmountInput)
        amountInputs[v].detach(key);
}

int GlobalLfo::inputCount(int32_t kind, int voice) const noexcept
{
    const int v = clampVoice(voice);
    if (kind == kLfoRateInput)
        return rateInputs[v].count();
    if (kind == kLfoAmountInput)
        return amountInputs[v].count();
    return 0;
}
