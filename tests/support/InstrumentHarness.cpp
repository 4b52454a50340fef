/*
 * Hosts one instrument instance inside the test process and feeds it host answers, MIDI and render
 * calls. Every host answer comes from gHost, which is shared by the process and reset by each new
 * harness, so two harnesses alive at once would share their answers and recorded automation. A
 * MidiBlock turns its events into the list that process hands over before rendering. The listening
 * path renders one engine block at a time, because it reads a source's record after each block.
 */
#include "InstrumentHarness.h"

#include "DefaultInstall.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

namespace
{
// The host callback has no user pointer: the scripted answers are process-wide.
ScriptedHost gHost;

// Since the AEffect argument is ignored, the callback also works while the instrument is still
// being created. Opcodes without a case answer 0.
VstIntPtr scriptedHostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void* ptr,
                               float opt)
{
    switch (opcode)
    {
    case audioMasterAutomate:
        gHost.automated.emplace_back(index, opt);
        return 0;
    case audioMasterVersion:
        return 2400;
    case audioMasterGetTime:
        // The instrument gets a pointer to the scripted record itself, so a test's later change to
        // host().time shows without another setup step.
        return gHost.giveTime ? reinterpret_cast<VstIntPtr>(&gHost.time) : 0;
    case audioMasterGetVendorString:
        std::snprintf(static_cast<char*>(ptr), kVstMaxVendorStrLen, "%s", gHost.vendor.c_str());
        return 1;
    case audioMasterGetProductString:
        // Here the caller's buffer stays untouched, which lets a test play a host that does not
        // name itself.
        if (!gHost.writesProduct)
            return 0;
        std::snprintf(static_cast<char*>(ptr), kVstMaxProductStrLen, "%s", gHost.product.c_str());
        return 1;
    default:
        return 0;
    }
}
} // namespace

void MidiBlock::add(int status, int data1, int data2, int frame)
{
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof(VstMidiEvent);
    event.deltaFrames = frame;
    // Status bytes lie above 127; the cast keeps their bit pattern in the char that the VST record
    // uses.
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    midi.push_back(event);
}

void MidiBlock::noteOn(int note, int velocity, int frame, int channel)
{
    // The channel counts from 0 and fills the low four bits: channel 2 gives status 0x92.
    add(0x90 | channel, note, velocity, frame);
}

void MidiBlock::noteOff(int note, int frame, int channel)
{
    add(0x80 | channel, note, 0, frame);
}

void MidiBlock::controller(int number, int value, int frame, int channel)
{
    add(0xB0 | channel, number, value, frame);
}

void MidiBlock::clock(int frame)
{
    add(0xF8, 0, 0, frame);
}

VstEvents* MidiBlock::events()
{
    const std::size_t header = offsetof(VstEvents, events);
    // The list is a header with one pointer per event behind it, so its size is computed by hand.
    // Three events take the header and four pointers, the last one a spare that stays null. The
    // pointers lead into midi, so an add after this call can move the events and leave the list
    // stale; ask for it again.
    list.assign(header + midi.size() * sizeof(VstEvent*) + sizeof(VstEvent*), 0);
    auto* events = reinterpret_cast<VstEvents*>(list.data());
    events->numEvents = static_cast<VstInt32>(midi.size());
    for (std::size_t i = 0; i < midi.size(); ++i)
        events->events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
    return events;
}

std::string selectionNamesOf(Tessaphon& instrument)
{
    char bank[kSelectionNameLength];
    char subBank[kSelectionNameLength];
    char preset[kSelectionNameLength];
    instrument.getSelectionNames(bank, subBank, preset);
    return std::string(bank) + "/" + subBank + "/" + preset;
}

std::vector<unsigned char> chunkOf(Tessaphon& instrument)
{
    void* data = nullptr;
    const VstInt32 size = instrument.getChunk(&data, false);
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

InstrumentHarness::InstrumentHarness()
{
    // The install must be in place and the old answers gone before the instrument is created, as
    // it may call the host from its constructor.
    useDefaultInstallUnlessSet();
    gHost = ScriptedHost{};
    plugin.reset(static_cast<Tessaphon*>(createEffectInstance(scriptedHostCallback)));
}

InstrumentHarness::~InstrumentHarness() = default;

ScriptedHost& InstrumentHarness::host()
{
    return gHost;
}

RecordingEditor& InstrumentHarness::attachRecordingEditor()
{
    auto* editor = new RecordingEditor(plugin.get());
    // A second call deletes the editor that the first one returned, so an earlier reference must
    // not be used after it.
    delete plugin->getEditor();
    plugin->setEditor(editor);
    return *editor;
}

void InstrumentHarness::usePlainPaths(bool on)
{
    // The instrument lends its engine for reading only; the engine itself is not const.
    const_cast<SynthEngine&>(plugin->engineState()).setPlainPaths(on);
}

// Events go in first because their frames count from the start of the block rendered next. The
// MidiBlock is not emptied: passing it again sends the same events again.
void InstrumentHarness::process(MidiBlock& midi, int frames)
{
    if (!midi.empty())
        plugin->processEvents(midi.events());
    process(frames);
}

void InstrumentHarness::process(int frames)
{
    left.assign(static_cast<std::size_t>(frames), 0.0f);
    right.assign(static_cast<std::size_t>(frames), 0.0f);
    float* outputs[2] = {left.data(), right.data()};
    plugin->processReplacing(nullptr, outputs, frames);
}

// Whole blocks are rendered, so the engine can run past the request. With a block length of 64,
// 100 samples take two blocks: the result is cut to 100, while output receives all 128.
std::vector<float> InstrumentHarness::listen(int32_t source, int voice, int samples,
                                             std::vector<float>* output)
{
    std::vector<float> heard;
    heard.reserve(static_cast<std::size_t>(samples));
    const SynthEngine& e = engine();
    while (static_cast<int>(heard.size()) < samples)
    {
        // One host block of one engine block renders exactly one engine block.
        process(e.blockLength());
        if (output != nullptr)
            for (std::size_t n = 0; n < left.size(); ++n)
                output->push_back(left[n] + right[n]);
        const SignalRecord& record = e.peekSource(source, voice);
        // For a record marked constant only data[0] is read, and it is repeated for each frame of
        // the block.
        for (int n = 0; n < e.blockLength(); ++n)
            heard.push_back(record.constantOverBlock != 0 ? record.data[0] : record.data[n]);
    }
    heard.resize(static_cast<std::size_t>(samples));
    return heard;
}
