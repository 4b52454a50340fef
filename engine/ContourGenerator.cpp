#include "ContourGenerator.h"

namespace
{
constexpr int kDefaultHistory = 12;
} // namespace

ContourGenerator::ContourGenerator() = default;

int ContourGenerator::init(const ContourSettings& s, int code, int rate)
{
    sampleRate = static_cast<float>(rate);
    const bool fromSettings = code == contourSetVoiceCount;
    const int block = fromSettings ? s.block : kEngineBlockSize;
    const int history = fromSettings ? s.history : kDefaultHistory;
    if (!outputs.allocate(history, block, 1))
    {
        release();
        return 1;
    }
    for (int v = 0; v < kNumVoices; ++v)
    {
        gateInput[v].clear();
        sustainInputs[v].clear();
        attackInputs[v].clear();
        decayInputs[v].clear();
        levelInputs[v].clear();
    }
    return 0;
}

int ContourGenerator::set(const ContourSettings&, ContourCode) noexcept
{
    return 0;
}

void ContourGenerator::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
}

void ContourGenerator::process() noexcept {}

void ContourGenerator::release() noexcept
{
    outputs.free();
}

int32_t ContourGenerator::stage(int) const noexcept
{
    return kStageIdle;
}

void ContourGenerator::setReleaseSwitch(int on) noexcept
{
    releaseSwitch = on;
}

void ContourGenerator::setSustainHold(int on) noexcept
{
    sustainHold = on;
}

SignalRecord* ContourGenerator::takeOutput(int voice) noexcept
{
    return outputs.take(clampVoice(voice));
}

void ContourGenerator::releaseOutput(int voice) noexcept
{
    outputs.release(clampVoice(voice));
}

void ContourGenerator::attachGate(const SignalRecord* record, int voice) noexcept
{
    gateInput[clampVoice(voice)].attach(record, -1);
}

void ContourGenerator::detachGate(int voice) noexcept
{
    gateInput[clampVoice(voice)].clear();
}

InputSlots* ContourGenerator::modulationInputs(int32_t kind, int voice) noexcept
{
    const int v = clampVoice(voice);
    switch (kind)
    {
    case kContourSustainInput:
        return &sustainInputs[v];
    case kContourAttackInput:
        return &attackInputs[v];
    case kContourDecayInput:
        return &decayInputs[v];
    case kContourLevelInput:
        return &levelInputs[v];
    default:
        return nullptr;
    }
}

int ContourGenerator::attachInput(int32_t kind, const SignalRecord* record, int voice,
                                  int32_t key) noexcept
{
    InputSlots* slots = modulationInputs(kind, voice);
    return slots != nullptr ? slots->attach(record, key) : 1;
}

void ContourGenerator::detachInput(int32_t kind, int voice, int32_t key) noexcept
{
    if (InputSlots* slots = modulationInputs(kind, voice))
        slots->detach(key);
}

int ContourGenerator::inputCount(int32_t kind, int voice) const noexcept
{
    if (kind == kContourGateInput)
        return gateInput[clampVoice(voice)].attached() ? 1 : 0;
    const InputSlots* slots = const_cast<ContourGenerator*>(this)->modulationInputs(kind, voice);
    return slots != nullptr ? slots->count() : 0;
}
