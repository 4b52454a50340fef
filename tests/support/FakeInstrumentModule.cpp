/*
 * Opens the shared library of one fake instrument build and reaches it through a single looked-up
 * function, fakeInstrumentState. The FakeState that function answers is shared with the library: a
 * test writes its setup, reads back its calls, and uses its host callback to speak as the
 * instrument. The constructor must succeed before anything else works, since the other members
 * except folder() go through that pointer.
 */
#include "FakeInstrument.h"

#include <dlfcn.h>

#include <stdexcept>

namespace
{
const char* productOf(FakeBuild build)
{
    switch (build)
    {
    case FakeBuild::Both:
        return "fakeboth";
    case FakeBuild::VstPluginMain:
        return "fakevstpluginmain";
    case FakeBuild::Main:
        return "fakemain";
    case FakeBuild::NoEntry:
        return "fakenoentry";
    }
    return "";
}
} // namespace

FakeInstrumentModule::FakeInstrumentModule(FakeBuild build) : name(productOf(build))
{
    // The module stays open, as a host keeps it: its state lives as long as the test program.
    void* module = dlopen(path().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        throw std::runtime_error(std::string("fake instrument: ") + dlerror());
    // dlsym looks the name up exactly as spelled, so the library must export the function
    // unmangled.
    auto stateOf = reinterpret_cast<FakeState* (*)()>(dlsym(module, "fakeInstrumentState"));
    if (stateOf == nullptr)
        throw std::runtime_error("fake instrument: no state in " + path());
    fakeState = stateOf();
    reset();
}

std::string FakeInstrumentModule::folder()
{
    return FAKE_INSTRUMENT_FOLDER;
}

void FakeInstrumentModule::reset()
{
    // Only setup and calls start over. The host callback and effect stay, so askHost still works
    // after a reset.
    fakeState->setup = FakeSetup{};
    fakeState->calls.clear();
}

std::vector<FakeCall> FakeInstrumentModule::callsOf(FakeCallKind kind) const
{
    std::vector<FakeCall> found;
    for (const FakeCall& call : fakeState->calls)
    {
        if (call.kind == kind)
            found.push_back(call);
    }
    return found;
}

std::vector<FakeCall> FakeInstrumentModule::dispatchesOf(VstInt32 opcode) const
{
    std::vector<FakeCall> found;
    for (const FakeCall& call : fakeState->calls)
    {
        // The kind is tested too, so a call of another kind whose opcode field happens to match is
        // left out.
        if (call.kind == FakeCallKind::Dispatch && call.opcode == opcode)
            found.push_back(call);
    }
    return found;
}

VstIntPtr FakeInstrumentModule::askHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                        float opt)
{
    return fakeState->host(fakeState->effect, opcode, index, value, ptr, opt);
}
