#include "OscillatorBank.h"

#include <algorithm>

namespace
{
// Past samples every signal buffer keeps in front of its block: one more than the step's
// half-length at the 44100 Hz rate at which the engine initialises its oscillators.
constexpr int kHistoryAt44100 = 9;
} // namespace

OscillatorBank::OscillatorBank() = default;

int OscillatorBank::init(const OscillatorSettings&, int rate, int instanceNumber)
{
    instance = instanceNumber;
    sampleRate = static_cast<float>(rate);
    block = kEngineBlockSize;
    history = kHistoryAt44100;
    if (!audio.allocate(history, block, 0) || !sync.allocate(history, block, 0))
    {
        release();
        return 1;
    }
    for (int v = 0; v < kNumVoices; ++v)
    {
        if (!syncTicks[v].allocate(static_cast<std::size_t>(history + block)))
        {
            release();
            return 1;
        }
        syncTicks[v].fill(kNoSyncTick);
        SignalRecord& record = sync[v].record();
        record.kind = kSignalSync;
        record.syncTicks = syncTicks[v].data() + history;
        syncInput[v].clear();
        modSectionInput[v].clear();
        bendInput[v].clear();
        fmInputs[v].clear();
        pwmInputs[v].clear();
    }
    selfModulation = false;
    return 0;
}

int OscillatorBank::set(const OscillatorSettings&, OscillatorCode) noexcept
{
    return 0;
}

void OscillatorBank::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
}

void OscillatorBank::process() noexcept {}

void OscillatorBank::release() noexcept
{
    audio.free();
    sync.free();
    for (auto& ticks : syncTicks)
        ticks.free();
}

SignalRecord* OscillatorBank::takeOutput(int32_t kind, int voice) noexcept
{
    const int v = clampVoice(voice);
    return kind == kOscSyncOutput ? sync.take(v) : audio.take(v);
}

void OscillatorBank::releaseOutput(int32_t kind, int voice) noexcept
{
    const int v = clampVoice(voice);
    if (kind == kOscSyncOutput)
        sync.release(v);
    else
        audio.release(v);
}

int OscillatorBank::attachInput(int32_t kind, const SignalRecord* record, int voice,
                                int32_t key) noexcept
{
    const int v = clampVoice(voice);
    switch (kind)
    {
    case kOscSyncInput:
        if (record->kind == kSignalSync)
            syncInput[v].attach(record, key);
        return 0;
    case kOscModSectionInput:
        modSectionInput[v].attach(record, key);
        return 0;
    case kOscBendInput:
        bendInput[v].attach(record, key);
        return 0;
    case kOscFmInput:
        return fmInputs[v].attach(record, key);
    case kOscPwmInput:
        return pwmInputs[v].attach(record, key);
    default:
        return 1;
    }
}

void OscillatorBank::detachInput(int32_t kind, int voice, int32_t key) noexcept
{
    const int v = clampVoice(voice);
    switch (kind)
    {
    case kOscSyncInput:
        syncInput[v].clear();
        break;
    case kOscModSectionInput:
        modSectionInput[v].clear();
        break;
    case kOscBendInput:
        bendInput[v].clear();
        break;
    case kOscFmInput:
        fmInputs[v].detach(key);
        break;
    case kOscPwmInput:
        pwmInputs[v].detach(key);
        break;
    default:
        break;
    }
}

int OscillatorBank::outputUses(int32_t kind, int voice) const noexcept
{
    const int v = clampVoice(voice);
    return kind == kOscSyncOutput ? sync.uses(v) : audio.uses(v);
}

int OscillatorBank::inputCount(int32_t kind, int voice) const noexcept
{
    const int v = clampVoice(voice);
    switch (kind)
    {
    case kOscSyncInput:
        return syncInput[v].attached() ? 1 : 0;
    case kOscModSectionInput:
        return modSectionInput[v].attached() ? 1 : 0;
    case kOscBendInput:
        return bendInput[v].attached() ? 1 : 0;
    case kOscFmInput:
        return fmInputs[v].count();
    case kOscPwmInput:
        return pwmInputs[v].count();
    default:
        return 0;
    }
}
