#pragma once

// A fake VST 2.4 instrument for tests of hosts, built as modules that differ only in their entry
// points: fakeboth.so (VSTPluginMain and main), fakevstpluginmain.so, fakemain.so, and
// fakenoentry.so (neither). Each module keeps one FakeState, reached through its export
// fakeInstrumentState: the setup of the next instance, and what the latest instance was told.
//
//     FakeInstrumentModule fake(FakeBuild::Both);
//     fake.state().setup.outputs = 1;                  // before the host creates it
//     ... the host loads fake.folder() + "/fakeboth.so" ...
//     fake.state().calls                               // every dispatcher and process call
//
// Output i writes (i + 1) x setup.level on every frame, plus the first input's sample (added,
// for the accumulating process). A null buffer is recorded and never touched. Each instance keeps
// its parameter values, chunk and program name as an instrument does.

#include "VstInterface.h"

#include <string>
#include <vector>

struct FakeSetup
{
    int inputs = 2;
    int outputs = 2;
    int params = 4;
    VstInt32 flags = effFlagsCanReplacing | effFlagsHasEditor | effFlagsIsSynth;
    bool giveNoEffect = false; // the entry point answers null
    int editorWidth = 320;
    int editorHeight = 200;
    float level = 0.125f;
    bool record = true; // false: the instance keeps no record (instances on several threads)
    // The state each instance starts from: its chunk (handed out for effGetChunk when the flags
    // hold effFlagsProgramChunks, replaced by effSetChunk) and its program name. Parameters
    // start at 0 and keep what setParameter gives them.
    std::string chunk;
    std::string programName = "Init";
};

enum class FakeCallKind
{
    Dispatch,
    Process,          // the accumulating entry
    ProcessReplacing, //
};

struct FakeCall
{
    FakeCallKind kind = FakeCallKind::Dispatch;
    VstInt32 opcode = 0;
    VstInt32 index = 0;
    VstIntPtr value = 0;
    float opt = 0.0f;
    // Processing calls.
    int frames = 0;
    std::vector<float*> inputs;
    std::vector<float*> outputs;
    std::vector<double> inputPeaks; // the largest magnitude read from each input (0 for null)
    // effProcessEvents: numEvents and a copy of each MIDI event.
    int numEvents = 0;
    std::vector<VstMidiEvent> events;
};

struct FakeState
{
    FakeSetup setup;
    std::vector<FakeCall> calls;        // of the latest instance, from its creation on
    audioMasterCallback host = nullptr; // of the latest instance
    AEffect* effect = nullptr;          // the latest instance; null once it is closed
    int created = 0;                    // instances created by this module
};

enum class FakeBuild
{
    Both,
    VstPluginMain,
    Main,
    NoEntry,
};

// One of the fake modules, opened by the test (the same module a host opens by its path).
class FakeInstrumentModule
{
public:
    explicit FakeInstrumentModule(FakeBuild build);

    // The folder holding every fake module, and this module's product name ("fakeboth", ...).
    static std::string folder();
    const std::string& productName() const { return name; }
    std::string path() const { return folder() + "/" + name + ".so"; }

    FakeState& state() { return *fakeState; }
    // Clears the setup and the record.
    void reset();

    // The calls of one kind, or the dispatcher calls of one opcode, in order.
    std::vector<FakeCall> callsOf(FakeCallKind kind) const;
    std::vector<FakeCall> dispatchesOf(VstInt32 opcode) const;

    // Asks the host what the latest instance would ask it.
    VstIntPtr askHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                      float opt = 0.0f);

private:
    std::string name;
    FakeState* fakeState = nullptr;
};
