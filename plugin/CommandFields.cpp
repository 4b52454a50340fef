/*
 * Each selector function asks the step selectors for the item a value falls on, then hands it to
 * one of two local helpers that copy it into the message, so oscillator 3 differs from the others
 * only in the item chosen. The detune instead becomes a pair of commands returned by value.
 */
#include "CommandFields.h"

namespace
{
const char* writeRange(const RangeItem& item, EngineMessage& message)
{
    message.rangeIndex = item.rangeIndex;
    message.coarseIndex = item.coarseIndex;
    message.switchOn = item.switchOn;
    return item.name;
}

WaveChoice writeWave(const WaveChoice& choice, EngineMessage& message)
{
    // Entries from mixSwitches onward keep what the message already held: with 3, waveMix[3] is
    // untouched. The same goes for switchOn unless the choice sets it.
    for (int i = 0; i < choice.mixSwitches; ++i)
        message.waveMix[i] = choice.waveMix[i];
    if (choice.setsSwitchOn)
        message.switchOn = choice.switchOn;
    message.waveValue = choice.waveValue;
    return choice;
}
} // namespace

const char* lfoWaveFromValue(float value, EngineMessage& message)
{
    const LfoWaveItem& wave = lfoWaveItem(value);
    message.shape = wave.shape;
    return wave.name;
}

const char* oscRangeFromValue(float range, float coarse, EngineMessage& message)
{
    return writeRange(oscRangeItem(range, coarse), message);
}

const char* osc3RangeFromValue(float range, float coarse, EngineMessage& message)
{
    return writeRange(osc3RangeItem(range, coarse), message);
}

WaveChoice oscWaveFromValue(float wave, float& width, EngineMessage& message, bool applyDefaults,
                            float previousWave)
{
    return writeWave(oscWaveChoice(wave, width, applyDefaults, previousWave), message);
}

WaveChoice osc3WaveFromValue(float wave, float& width, EngineMessage& message, bool applyDefaults,
                             float previousWave)
{
    return writeWave(osc3WaveChoice(wave, width, applyDefaults, previousWave), message);
}

std::array<DetuneCommand, 2> detuneCommands(float detune, float poly, float unison)
{
    std::array<DetuneCommand, 2> commands{};
    const std::array<DetuneStep, 2> steps = detuneSteps(detune, poly, unison);
    // Matching indexes keep the order detuneSteps gave; a target other than Drift becomes
    // cmdVoiceSpread.
    for (std::size_t i = 0; i < steps.size(); ++i)
        commands[i] = {steps[i].target == DetuneTarget::Drift ? cmdDrift : cmdVoiceSpread,
                       steps[i].fineRatio};
    return commands;
}
