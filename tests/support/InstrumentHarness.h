#pragma once

// A Tessaphon instance linked into the test, with a scripted host behind it: the answers to the
// host calls are set on the harness, MIDI blocks are built with MidiBlock, and an editor that
// records what the instrument tells it can be attached.
//
//     InstrumentHarness harness;
//     MidiBlock midi;
//     midi.noteOn(60, 100, /*frame=*/300);
//     harness.process(midi, 512);          // processEvents, then processReplacing
//     harness.engine().noteEventsPlayed(); // read back through the instrument's inspection

#include "AEffEditor.h"
#include "Tessaphon.h"
#include "interface/ITessaphonEdit.h"
#include "interface/ParameterListener.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// The block's MIDI events as a host passes them to processEvents.
class MidiBlock
{
public:
    void add(int status, int data1, int data2, int frame);
    void noteOn(int note, int velocity, int frame, int channel = 0);
    void noteOff(int note, int frame, int channel = 0);
    void controller(int number, int value, int frame = 0, int channel = 0);
    void clock(int frame);
    VstEvents* events();
    bool empty() const { return midi.empty(); }

private:
    std::vector<VstMidiEvent> midi;
    std::vector<unsigned char> list;
};

// An editor that records the instrument's notices (on one thread at a time).
class RecordingEditor : public AEffEditor, public ITessaphonEdit, public ParameterListener
{
public:
    explicit RecordingEditor(AudioEffect* effect) : AEffEditor(effect) {}
    void keyOn(int note) override { keysOn.push_back(note); }
    void keyOff(int note) override { keysOff.push_back(note); }
    void presetSelectionChanged() override { ++selectionChanges; }
    void setParameter(int32_t id, float value) override { parameters.emplace_back(id, value); }

    std::vector<int> keysOn;
    std::vector<int> keysOff;
    int selectionChanges = 0;
    std::vector<std::pair<int32_t, float>> parameters;
};

// The instrument's chunk (its program record), copied.
std::vector<unsigned char> chunkOf(Tessaphon& instrument);

// The instrument's selection names as "bank/sub-bank/preset".
std::string selectionNamesOf(Tessaphon& instrument);

// What the scripted host answers.
struct ScriptedHost
{
    bool giveTime = false;
    VstTimeInfo time{};
    std::string vendor = "test host";
    std::string product = "test product";
    bool writesProduct = true;
    std::vector<std::pair<int32_t, float>> automated; // audioMasterAutomate: id and value
};

class InstrumentHarness
{
public:
    InstrumentHarness();
    ~InstrumentHarness();

    bool created() const { return plugin != nullptr; } // false when the creation failed
    Tessaphon& instrument() { return *plugin; }
    const SynthEngine& engine() const { return plugin->engineState(); }
    // Runs the engine's plain paths instead of its fast ones (SynthEngine::setPlainPaths), for
    // tests that compare the two; the harness's thread is the engine's owner.
    void usePlainPaths(bool on);
    ScriptedHost& host();

    // Replaces the editor with a recording one and gives it.
    RecordingEditor& attachRecordingEditor();

    // processEvents with the block (when it has events), then processReplacing of `frames`.
    void process(MidiBlock& midi, int frames);
    void process(int frames);
    // The two outputs of the last processReplacing.
    const std::vector<float>& leftOutput() const { return left; }
    const std::vector<float>& rightOutput() const { return right; }

    // Renders `samples` samples one engine block at a time and gives what one matrix source of
    // one voice held after each block: the voice as heard inside the engine, before the
    // amplifier and the voice sum. The instrument's output, left and right summed (which no
    // panning changes), is appended to `output`.
    std::vector<float> listen(int32_t source, int voice, int samples,
                              std::vector<float>* output = nullptr);

private:
    std::unique_ptr<Tessaphon> plugin;
    std::vector<float> left;
    std::vector<float> right;
};
