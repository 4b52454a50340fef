// The fake instrument module (see FakeInstrument.h). Which entry points it exports is chosen
// when it is built: FAKE_EXPORTS_VSTPLUGINMAIN, FAKE_EXPORTS_MAIN, both or neither.

#include "FakeInstrument.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
FakeState gState;

// The host calls the dispatcher from its user-interface thread and the process functions from its
// audio thread: the record of calls takes one at a time.
std::mutex gCallsLock;

// Takes the call by move so that its vectors are not copied while the lock is held. The lock
// covers gState.calls here and in create, not the other fields of gState.
void record(FakeCall&& call)
{
    const std::lock_guard<std::mutex> lock(gCallsLock);
    gState.calls.push_back(std::move(call));
}

// One instance made by create. The AEffect handed to the host lives inside it, so both go together
// at effClose. setup is a copy: later changes to gState.setup reach only instances created
// afterwards.
struct FakeInstance
{
    AEffect effect{};
    FakeSetup setup;
    ERect rect{};
    std::vector<float> values;
    std::string chunk;
    // copyName writes 24 bytes at most, so the 25th stays zero and ends even the longest name.
    char programName[25] = {};
};

// The name's first 24 characters, then zeros up to 24 bytes.
void copyName(char* to, const char* from)
{
    const std::size_t length = strnlen(from, 24);
    std::memcpy(to, from, length);
    std::memset(to + length, 0, 24 - length);
}

FakeInstance* instanceOf(AEffect* effect)
{
    return static_cast<FakeInstance*>(effect->object);
}

// Builds the record of a processing call. A missing buffer array is noted as one null per channel,
// so the lists always match the setup's channel counts.
FakeCall processCall(FakeCallKind kind, const FakeInstance& fake, float** inputs, float** outputs,
                     VstInt32 frames)
{
    FakeCall call;
    call.kind = kind;
    call.frames = frames;
    for (int i = 0; i < fake.setup.inputs; ++i)
    {
        float* in = inputs != nullptr ? inputs[i] : nullptr;
        call.inputs.push_back(in);
        double peak = 0.0;
        for (VstInt32 n = 0; in != nullptr && n < frames; ++n)
            peak = std::max(peak, static_cast<double>(std::fabs(in[n])));
        call.inputPeaks.push_back(peak);
    }
    for (int i = 0; i < fake.setup.outputs; ++i)
        call.outputs.push_back(outputs != nullptr ? outputs[i] : nullptr);
    return call;
}

void render(AEffect* effect, float** inputs, float** outputs, VstInt32 frames, bool replacing)
{
    FakeInstance& fake = *instanceOf(effect);
    // The input peaks are measured before any output is written, so they hold the host's samples
    // even when it passes one buffer as both input and output.
    FakeCall call = processCall(replacing ? FakeCallKind::ProcessReplacing : FakeCallKind::Process,
                                fake, inputs, outputs, frames);
    const float* first = call.inputs.empty() ? nullptr : call.inputs[0];
    for (int i = 0; i < fake.setup.outputs; ++i)
    {
        float* out = call.outputs[static_cast<std::size_t>(i)];
        if (out == nullptr)
            continue;
        for (VstInt32 n = 0; n < frames; ++n)
        {
            // With level 0.125 and a first input sample of 0.5, output 0 gets 0.625 and output 1
            // gets 0.75. The differing factors let a test tell swapped outputs apart.
            const float sample =
                static_cast<float>(i + 1) * fake.setup.level + (first != nullptr ? first[n] : 0.0f);
            out[n] = replacing ? sample : out[n] + sample;
        }
    }
    if (fake.setup.record)
        record(std::move(call));
}

void process(AEffect* effect, float** inputs, float** outputs, VstInt32 frames)
{
    render(effect, inputs, outputs, frames, false);
}

void processReplacing(AEffect* effect, float** inputs, float** outputs, VstInt32 frames)
{
    render(effect, inputs, outputs, frames, true);
}

// Notes the call first and then acts on it. The order matters for effClose, which deletes the
// instance whose setup decides about recording. Opcodes without a case are recorded and answered
// with 0.
VstIntPtr dispatcher(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                     float opt)
{
    FakeInstance* fake = instanceOf(effect);
    FakeCall call;
    call.opcode = opcode;
    call.index = index;
    call.value = value;
    call.opt = opt;
    // The events are copied because the record outlives the call, while the host's list need not.
    if (opcode == effProcessEvents && ptr != nullptr)
    {
        const auto* events = static_cast<const VstEvents*>(ptr);
        call.numEvents = events->numEvents;
        for (VstInt32 i = 0; i < events->numEvents; ++i)
        {
            VstMidiEvent midi{};
            // The size is capped by the smaller type, and midi starts zeroed, so bytes that are
            // not copied read as 0. The event's type is not looked at.
            std::memcpy(&midi, events->events[i],
                        std::min<std::size_t>(sizeof midi, sizeof(VstEvent)));
            call.events.push_back(midi);
        }
    }
    if (fake->setup.record)
        record(std::move(call));

    switch (opcode)
    {
    case effEditGetRect:
        *static_cast<ERect**>(ptr) = &fake->rect;
        return 1;
    // The host gets a pointer into the instance's own string, not a copy. It holds until
    // effSetChunk replaces the chunk or effClose deletes the instance.
    case effGetChunk:
        *static_cast<void**>(ptr) = fake->chunk.data();
        return static_cast<VstIntPtr>(fake->chunk.size());
    case effSetChunk:
        // value gives the length in bytes, so a chunk may contain zeros.
        fake->chunk.assign(static_cast<const char*>(ptr), static_cast<std::size_t>(value));
        return 0;
    case effGetProgramName:
        copyName(static_cast<char*>(ptr), fake->programName);
        return 0;
    case effSetProgramName:
        copyName(fake->programName, static_cast<const char*>(ptr));
        return 0;
    case effClose:
        // With several instances open, closing an older one must not clear the pointer to the
        // latest.
        if (gState.effect == effect)
            gState.effect = nullptr;
        delete fake;
        return 0;
    default:
        return 0;
    }
}

// An index outside the values is ignored here and reads as 0 in getParameter.
void setParameter(AEffect* effect, VstInt32 index, float value)
{
    std::vector<float>& values = instanceOf(effect)->values;
    if (index >= 0 && static_cast<std::size_t>(index) < values.size())
        values[static_cast<std::size_t>(index)] = value;
}

float getParameter(AEffect* effect, VstInt32 index)
{
    const std::vector<float>& values = instanceOf(effect)->values;
    return index >= 0 && static_cast<std::size_t>(index) < values.size()
               ? values[static_cast<std::size_t>(index)]
               : 0.0f;
}

// Both entry points end here; a module built with neither leaves it uncalled, hence maybe_unused.
// The record starts over before the instance exists, so it holds nothing from before this
// creation, though older instances still open go on adding to it.
[[maybe_unused]] AEffect* create(audioMasterCallback host)
{
    {
        const std::lock_guard<std::mutex> lock(gCallsLock);
        gState.calls.clear();
    }
    gState.host = host;
    gState.effect = nullptr;
    // The record is already cleared and the host noted by now, but created does not go up.
    if (gState.setup.giveNoEffect)
        return nullptr;
    auto* fake = new FakeInstance;
    fake->setup = gState.setup;
    // A negative parameter count gives an empty list instead of a huge size after the cast.
    fake->values.assign(static_cast<std::size_t>(std::max(0, fake->setup.params)), 0.0f);
    fake->chunk = fake->setup.chunk;
    copyName(fake->programName, fake->setup.programName.c_str());
    // The rectangle's order is top, left, bottom, right, so height comes before width: the default
    // setup gives {0, 0, 200, 320}.
    fake->rect = ERect{0, 0, static_cast<VstInt16>(fake->setup.editorHeight),
                       static_cast<VstInt16>(fake->setup.editorWidth)};
    AEffect& e = fake->effect;
    e.magic = kEffectMagic;
    e.dispatcher = &dispatcher;
    e.process = &process;
    e.setParameter = &setParameter;
    e.getParameter = &getParameter;
    e.numPrograms = 1;
    e.numParams = fake->setup.params;
    e.numInputs = fake->setup.inputs;
    e.numOutputs = fake->setup.outputs;
    e.flags = fake->setup.flags;
    // instanceOf reads this back in every callback, so it must be set before the host gets the
    // effect.
    e.object = fake;
    e.uniqueID = fourCharCode('F', 'a', 'k', 'e');
    e.version = 1;
    e.processReplacing = &processReplacing;
    gState.effect = &e;
    ++gState.created;
    return &e;
}
} // namespace

// Gives the address of the live state, so what a test writes to setup is what the next create
// reads.
FAKE_EXPORT FakeState* fakeInstrumentState()
{
    return &gState;
}

#if defined(FAKE_EXPORTS_VSTPLUGINMAIN)
FAKE_EXPORT AEffect* VSTPluginMain(audioMasterCallback host)
{
    return create(host);
}
#endif

#if defined(FAKE_EXPORTS_MAIN)
// A function named main may not return a pointer; this one carries the name for the loader.
FAKE_EXPORT AEffect* fakeMainEntry(audioMasterCallback host) asm("main");
AEffect* fakeMainEntry(audioMasterCallback host)
{
    return create(host);
}
#endif
