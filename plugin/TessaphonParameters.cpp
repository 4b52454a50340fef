// Parameter changes: every change is stored in the program first, then converted into engine
// commands by the thread that owns the engine.

#include "Tessaphon.h"

#include "ParameterTable.h"

#include <algorithm>
#include <cmath>

void Tessaphon::setParameter(VstInt32 id, float value)
{
    // A value that is not a number would be stored, saved and sent on; it is refused here.
    if (!std::isfinite(value))
        return;
    const int slot = parameterSlot(id);
    if (slot >= 0)
        storeValue(programs[0], slot, value);
    // TODO: the editor hears every change here once it exists.
    if (ownsEngine())
        dispatchParameter(id, value);
    else if (!controlQueue.push(ControlEvent{ControlEvent::Parameter, id, value}))
        resendPending = true;
}

float Tessaphon::getParameter(VstInt32 id)
{
    const int slot = parameterSlot(id);
    return slot >= 0 ? loadValue(programs[0], slot) : 0.0f;
}

void Tessaphon::setParameterAutomated(VstInt32 id, float value)
{
    if (id >= kNumParameters)
        setParameter(id, value);
    else
        AudioEffectX::setParameterAutomated(id, value);
}

void Tessaphon::dispatchParameter(VstInt32 id, float value)
{
    switch (id)
    {
    case Param::PITCH_BEND:
        message.bend = 2.0f * value - 1.0f;
        engine.command(message, cmdPitchBend);
        break;
    case Param::MODULATION_WHEEL_CONTROL:
        message.wheel = value;
        engine.command(message, cmdModWheel);
        break;
    case Param::EXPRESSION:
        message.wheel = value;
        engine.command(message, cmdExpression);
        break;
    case Param::A440_TONE:
        message.selector = value >= 0.5f ? 1 : 0;
        engine.command(message, cmdA440Tone);
        break;
    case Param::MIDI_CHANNEL:
        // An item index: 0 every channel, 1-16 that channel only.
        channelFilter = static_cast<int>(std::clamp(value, -1.0f, 17.0f));
        break;
    default:
        // TODO: the other parameters reach the engine once parameter dispatch is built.
        break;
    }
}

void Tessaphon::resendAllParameters()
{
    const ParameterInfo* rows = parameterRows();
    for (int i = 0; i < kParameterCount; ++i)
        if (rows[i].slot >= 0)
            dispatchParameter(rows[i].id, loadValue(programs[0], rows[i].slot));
}
