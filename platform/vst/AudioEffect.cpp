/*
 * Connects the C structure a VST host calls through to a C++ plug-in object. The host holds
 * cEffect, whose function pointers lead to the small functions below; these recover the object
 * from its object field and call the matching method. The dispatcher sorts the remaining requests
 * by opcode into virtual calls or editor calls, and callHost carries requests the other way.
 */
#include "AudioEffect.h"

#include "AEffEditor.h"

namespace
{
AudioEffect* effectOf(AEffect* e)
{
    return static_cast<AudioEffect*>(e->object);
}

// These entry points are noexcept because the caller is a host behind a C interface: an exception
// leaving the plug-in's code ends the program instead of unwinding into the host.
VstIntPtr dispatchEffect(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                         float opt) noexcept
{
    return effectOf(e)->dispatcher(opcode, index, value, ptr, opt);
}

void processEffect(AEffect* e, float** inputs, float** outputs, VstInt32 frames) noexcept
{
    effectOf(e)->process(inputs, outputs, frames);
}

void processEffectReplacing(AEffect* e, float** inputs, float** outputs, VstInt32 frames) noexcept
{
    effectOf(e)->processReplacing(inputs, outputs, frames);
}

// Does nothing and leaves the outputs untouched, but gives the host a pointer it can call.
void processEffectDoubleReplacing(AEffect*, double**, double**, VstInt32) noexcept {}

void setEffectParameter(AEffect* e, VstInt32 index, float value) noexcept
{
    effectOf(e)->setParameter(index, value);
}

float getEffectParameter(AEffect* e, VstInt32 index) noexcept
{
    return effectOf(e)->getParameter(index);
}
} // namespace

AudioEffect::AudioEffect(audioMasterCallback host, VstInt32 programs, VstInt32 params)
    : audioMaster(host), numPrograms(programs), numParams(params)
{
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEffect;
    cEffect.process = processEffect;
    cEffect.setParameter = setEffectParameter;
    cEffect.getParameter = getEffectParameter;
    cEffect.numPrograms = programs;
    cEffect.numParams = params;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = 0;
    cEffect.ioRatio = 1.0f;
    // The way back from the structure to this object, which effectOf relies on. It holds this
    // address, so the object must stay where it was constructed.
    cEffect.object = this;
    cEffect.uniqueID = fourCharCode('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = processEffectReplacing;
    cEffect.processDoubleReplacing = processEffectDoubleReplacing;
}

AudioEffect::~AudioEffect()
{
    // The editor belongs to this object from setEditor on, so callers must pass one made with new
    // and not delete it themselves.
    delete editor;
}

void AudioEffect::setEditor(AEffEditor* newEditor)
{
    editor = newEditor;
    setFlag(effFlagsHasEditor, editor != nullptr);
}

void AudioEffect::process(float**, float**, VstInt32) {}

VstInt32 AudioEffect::getChunk(void**, bool)
{
    return 0;
}

VstInt32 AudioEffect::setChunk(void*, VstInt32, bool)
{
    return 0;
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    // The value is applied first, so a host that reads the parameter back during the notification
    // finds the new one.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt)
{
    // Without a host callback each request answers 0, so getMasterVersion and getCurrentUniqueId
    // then return 0 too.
    return audioMaster != nullptr ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

VstInt32 AudioEffect::getMasterVersion()
{
    const VstIntPtr version = callHost(audioMasterVersion);
    return version != 0 ? static_cast<VstInt32>(version) : 0;
}

VstInt32 AudioEffect::getCurrentUniqueId()
{
    return static_cast<VstInt32>(callHost(audioMasterCurrentId));
}

void AudioEffect::masterIdle()
{
    callHost(audioMasterIdle);
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt)
{
    switch (opcode)
    {
    case effOpen:
        open();
        return 0;
    case effClose:
        // The host gives up the plug-in: nothing of this object may be touched afterwards.
        close();
        // This works only for an object made with new. The return below uses a constant, and
        // dispatchEffect passes it on without touching the effect again.
        delete this;
        return 1;
    case effSetProgram:
        // Compared at full pointer width, before the cast to 32 bits could turn a large value into
        // a valid program number. With 16 programs, 0 to 15 pass and others are ignored.
        if (value >= 0 && value < numPrograms)
            setProgram(static_cast<VstInt32>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (ptr != nullptr)
            setProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetProgramName:
        if (ptr != nullptr)
            getProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetParamLabel:
        if (ptr != nullptr)
            getParameterLabel(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamDisplay:
        if (ptr != nullptr)
            getParameterDisplay(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamName:
        if (ptr != nullptr)
            getParameterName(index, static_cast<char*>(ptr));
        return 0;
    case effGetVu:
        // Scales to an integer by truncation: a level of 0.5 gives 16383.
        return static_cast<VstIntPtr>(getVu() * 32767.0);
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<VstInt32>(value));
        return 0;
    case effMainsChanged:
        // Zero means processing stops; other values mean it starts.
        if (value == 0)
            suspend();
        else
            resume();
        return 0;
    case effEditGetRect:
        // ptr receives the address of the editor's rectangle. The base editor stores null there
        // and returns false, so the host gets 0.
        return (editor != nullptr && ptr != nullptr && editor->getRect(static_cast<ERect**>(ptr)))
                   ? 1
                   : 0;
    case effEditOpen:
        return (editor != nullptr && editor->open(ptr)) ? 1 : 0;
    case effEditClose:
        if (editor != nullptr)
            editor->close();
        return 0;
    case effEditIdle:
        if (editor != nullptr)
            editor->idle();
        return 0;
    case effGetChunk:
        // For chunks, a nonzero index is passed as true for the last argument. The base methods
        // return 0, so a plug-in with state of its own to save overrides both.
        return ptr != nullptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk:
        return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default:
        return 0;
    }
}
