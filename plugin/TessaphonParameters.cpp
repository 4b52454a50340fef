// Parameter changes: every change is stored in the program first, told to the editor, then
// converted into engine commands by the thread that owns the engine (TessaphonDispatch.cpp).
// Also the parameters' names, keys and value texts, all read from the one parameter table.

#include "Tessaphon.h"

#include "ThreadMark.h"
#include "interface/ParameterListener.h"
#include "parameters/BoundedText.h"
#include "parameters/DisplayTexts.h"
#include "parameters/ParameterTable.h"
#include "parameters/ValueCurves.h"
#include "parameters/ValueRanges.h"
#include "platform/vst/AEffEditor.h"

#include <cmath>

namespace
{
// A parameter name for a host: the interface's 8 characters and the terminator.
constexpr std::size_t kHostNameCapacity = kVstMaxParamStrLen + 1;

// Set while the instance re-sends a whole program on this thread: the calls of setParameter it
// makes for the internal parameters carry the program re-send mark to the dispatch.
using ProgramResend = ThreadMark<struct ProgramResendTag>;
} // namespace

void Tessaphon::setParameter(VstInt32 id, float value)
{
    // A value that is not a number would be saved and sent on: it counts as 0. A value is held
    // to its parameter's range before it is stored.
    if (!std::isfinite(value))
        value = 0.0f;
    const int slot = parameterSlot(id);
    if (slot >= 0)
    {
        value = holdToRange(slot, value);
        storeValue(currentProgram(), slot, value);
    }
    if (auto* listener = dynamic_cast<ParameterListener*>(editor))
        listener->setParameter(id, value);
    const bool programResend = ProgramResend::holds(this);
    if (ownsEngine())
        dispatch.dispatch(id, value, programResend);
    else if (!controlQueue.push(ControlEvent{programResend ? ControlEvent::ProgramParameter
                                                           : ControlEvent::Parameter,
                                             id, value}))
        resendPending = true;
}

float Tessaphon::getParameter(VstInt32 id)
{
    const int slot = parameterSlot(id);
    return slot >= 0 ? loadValue(currentProgram(), slot) : 0.0f;
}

void Tessaphon::setParameterAutomated(VstInt32 id, float value)
{
    if (id >= kNumParameters)
        setParameter(id, value);
    else
        AudioEffectX::setParameterAutomated(id, value);
}

void Tessaphon::resendProgram()
{
    for (VstInt32 id = 0; id < kNumParameters; ++id)
        setParameter(id, getParameter(id));
    const ProgramResend resend(this);
    for (VstInt32 id = kFirstInternalParameter; id <= kLastParameter; ++id)
        setParameter(id, getParameter(id));
}

void Tessaphon::resendAllParameters()
{
    const ParameterInfo* rows = parameterRows();
    for (int i = 0; i < kParameterCount; ++i)
        if (rows[i].slot >= 0)
            dispatch.dispatch(rows[i].id, loadValue(currentProgram(), rows[i].slot), false);
}

void Tessaphon::getParameterName(VstInt32 id, char* text)
{
    // Ids past the host's 42 have no short name; "param 100" and above are cut to 8 characters.
    if (id < 0)
        copyText(text, kHostNameCapacity, "def");
    else if (id >= kNumParameters)
        formatText(text, kHostNameCapacity, "param %d", static_cast<int>(id));
    else
        copyText(text, kHostNameCapacity, findParameter(id)->shortName);
}

const char* Tessaphon::getParameterLongName(int id)
{
    const ParameterInfo* row = findParameter(id);
    copyText(longNameText, sizeof longNameText, row != nullptr ? row->longName : "");
    return longNameText;
}

const char* Tessaphon::getParameterDisplayText(int id)
{
    formatDisplayText(currentProgram(), id, displayText, sizeof displayText);
    return displayText;
}
