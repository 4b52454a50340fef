// A hosted instrument seen from the instrument's side: the fake instrument module records every
// call the host makes, and asks the host what an instrument asks it.

#include "VstInstrument.h"
#include "FakeInstrument.h"
#include "MessageBoxRecorder.h"
#include "ProductRegistry.h"
#include "RegisteredProducts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Nonzero, so a host event that lost its slot and arrived as 0 would not compare equal to the
// expected one.
constexpr int kSlot = 3;

// Packs a message as the host queues it: status in the low byte, key in bits 8 to 15, velocity in
// bits 16 to 23. The channel counts from 0 here, so noteOn(60, 100, 1) is 0x643C91.
int noteOn(int key, int velocity = 100, int channel = 0)
{
    return (0x90 | channel) | (key << 8) | (velocity << 16);
}

// Device channels of one period, and the table of pointers the audio layer hands over.
struct Device
{
    // The table keeps raw pointers into the channel vectors, so it is filled once they have their
    // final size. Resizing a channel later, or copying the struct, would leave it pointing at
    // other storage.
    Device(int count, int frames, float fill = 0.0f)
        : channels(static_cast<std::size_t>(count),
                   std::vector<float>(static_cast<std::size_t>(frames), fill))
    {
        for (std::vector<float>& channel : channels)
            table.push_back(channel.data());
    }
    float** pointers() { return table.data(); }
    int count() const { return static_cast<int>(table.size()); }
    // True for a pointer anywhere inside a channel, not just at its start, because a period's
    // second block begins at frame 44. One past the last sample is outside.
    bool holds(const float* p) const
    {
        for (const std::vector<float>& channel : channels)
        {
            if (p >= channel.data() && p < channel.data() + channel.size())
                return true;
        }
        return false;
    }
    std::vector<std::vector<float>> channels;
    std::vector<float*> table;
};

struct HostEvent
{
    int slot;
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    // Lets whole event lists be compared, so a test checks the number and order of the events
    // along with their contents.
    bool operator==(const HostEvent& o) const
    {
        return slot == o.slot && opcode == o.opcode && index == o.index && value == o.value;
    }
};

void recordHostEvent(int slot, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* user)
{
    static_cast<std::vector<HostEvent>*>(user)->push_back({slot, opcode, index, value});
}

// Reads the time through the pointer at each call, so a test moves the clock by changing its own
// variable.
int64_t fakeMilliseconds(void* user)
{
    return *static_cast<int64_t*>(user);
}

// Holds four builds of the fake and the host under test. A test calls load() to connect them, acts
// on the instrument, then looks for the effects in the fake's recorded calls, the host events or
// the message boxes.
class HostedFake : public testing::Test
{
protected:
    HostedFake()
    {
        // The products are registered before the scan, since load() finds an instrument by its
        // product name. A product added later needs another scan.
        for (FakeInstrumentModule* module : {&both, &pluginMainOnly, &mainOnly, &noEntry})
            registry.add(module->productName(), FakeInstrumentModule::folder());
        scanRegisteredProducts();
    }

    // Loads the fake with that setup, as the program does: host events, then the knob mode and
    // the device's rate.
    void load(FakeSetup setup = {}, FakeInstrumentModule* module = nullptr)
    {
        // The setup has to be in place before the load, which already calls into the instrument. A
        // test may call this again to swap in an instrument with another setup. A failed ASSERT
        // leaves just this function, so the calling test would run on.
        fake = module != nullptr ? module : &both;
        fake->state().setup = setup;
        ASSERT_EQ(instrument.load(fake->productName()), 0);
        instrument.setHostEventCallback(&recordHostEvent, &hostEvents);
        instrument.setKnobMode(2);
        instrument.setSampleRate(48000.0f);
    }

    ProductRegistry registry;
    FakeInstrumentModule both{FakeBuild::Both};
    FakeInstrumentModule pluginMainOnly{FakeBuild::VstPluginMain};
    FakeInstrumentModule mainOnly{FakeBuild::Main};
    FakeInstrumentModule noEntry{FakeBuild::NoEntry};
    FakeInstrumentModule* fake = &both;
    MessageBoxRecorder boxes;
    std::vector<HostEvent> hostEvents;
    // Declared last and so destroyed first, while the fake modules and the event list its callback
    // writes to still exist.
    VstInstrument instrument{kSlot};
};
} // namespace

TEST_F(HostedFake, HostCallbackAnswersAsTheStandaloneProgram)
{
    load();
    EXPECT_EQ(fake->askHost(audioMasterVersion), 7);
    EXPECT_EQ(fake->askHost(audioMasterCurrentId), 0x4B545648); // "KTVH"
    EXPECT_EQ(fake->askHost(audioMasterGetSampleRate), 48000);
    EXPECT_EQ(fake->askHost(audioMasterGetBlockSize), 44);

    char vendor[64];
    // The x filling shows where the writing ends: 18 letters and a terminator make 19 bytes, and
    // the twentieth must still be x. The product name is checked the same way with 20 letters, the
    // terminator and an x.
    std::memset(vendor, 'x', sizeof vendor);
    fake->askHost(audioMasterGetVendorString, 0, 0, vendor);
    EXPECT_EQ(std::memcmp(vendor, "BrisvaneStandalone\0x", 20), 0);
    char product[64];
    std::memset(product, 'x', sizeof product);
    fake->askHost(audioMasterGetProductString, 0, 0, product);
    EXPECT_EQ(std::memcmp(product, "Tessaphon Standalone\0x", 22), 0);

    // A request the host does not know writes nothing.
    char untouched[8] = "abcdefg";
    EXPECT_EQ(fake->askHost(audioMasterGetDirectory, 0, 0, untouched), 0);
    EXPECT_STREQ(untouched, "abcdefg");

    // Size and automation requests reach the program as host events of this slot.
    EXPECT_EQ(fake->askHost(audioMasterSizeWindow, 640, 480), 0);
    // An event has no field for the float argument: of this request the index 5 and the value 0
    // get through, the 0.5 does not.
    EXPECT_EQ(fake->askHost(audioMasterAutomate, 5, 0, nullptr, 0.5f), 0);
    EXPECT_EQ(hostEvents, (std::vector<HostEvent>{{kSlot, audioMasterSizeWindow, 640, 480},
                                                  {kSlot, audioMasterAutomate, 5, 0}}));
    // Before the instrument is in the host's hands nothing reaches the program.
    AEffect stranger{};
    // The empty AEffect has a null user field, where a loaded one points to its VstInstrument.
    // Requests made that early are answered with 0 and leave no event.
    EXPECT_EQ(hostCallback(&stranger, audioMasterSizeWindow, 1, 2, nullptr, 0.0f), 0);
    EXPECT_EQ(hostCallback(&stranger, audioMasterGetTime, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(hostEvents.size(), 2u);
}

TEST_F(HostedFake, EveryExportFormLoadsAndFailuresGiveTheirCodes)
{
    for (FakeInstrumentModule* module : {&both, &pluginMainOnly, &mainOnly})
    {
        SCOPED_TRACE(module->productName());
        VstInstrument loaded(0);
        EXPECT_EQ(loaded.load(module->productName()), 0);
        EXPECT_EQ(loaded.effect(), module->state().effect);
        // This back pointer ties an effect to its host object: of the arguments hostCallback
        // receives, the AEffect is the one that tells which instrument is calling.
        EXPECT_EQ(loaded.effect()->user, &loaded);
    }
    EXPECT_TRUE(boxes.boxes().empty());

    // One object takes the failing loads in turn, so each failure must leave it able to try again.
    VstInstrument failing(0);
    EXPECT_EQ(failing.load(noEntry.productName()), VstInstrument::kErrNoLibrary);
    EXPECT_TRUE(boxes.boxes().empty()); // a library without entry point shows nothing

    // Here the library loads but hands back no effect, which has a code of its own. The host must
    // then hold a null effect, as it does before a load.
    both.state().setup.giveNoEffect = true;
    EXPECT_EQ(failing.load(both.productName()), VstInstrument::kErrNoEffect);
    EXPECT_EQ(failing.effect(), nullptr);

    // A product whose install folder is gone: nothing to load, nothing shown.
    registry.add("uninstalled", FakeInstrumentModule::folder() + "/gone");
    // A product whose library is not there: the message, with the loader's reason.
    registry.add("missing", FakeInstrumentModule::folder());
    scanRegisteredProducts();
    EXPECT_EQ(failing.load("uninstalled"), VstInstrument::kErrNoLibrary);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_EQ(failing.load("missing"), VstInstrument::kErrNoLibrary);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Could not load dll");
    // The box's text is fixed; the caption carries the part that varies, including the library's
    // file name built from the product name.
    EXPECT_NE(boxes.boxes()[0].caption.find("missing.so"), std::string::npos)
        << boxes.boxes()[0].caption;
}

TEST_F(HostedFake, TheInstrumentIsOpenedSetUpAndSwitchedOnBeforeItsFirstBlock)
{
    load();
    Device device(2, 44);
    instrument.process(nullptr, 0, device.pointers(), 2, 44);

    // The calls up to the first block, as (opcode, value or rate).
    std::vector<std::pair<VstInt32, double>> seen;
    for (const FakeCall& call : fake->state().calls)
    {
        // The first process call ends the list, so a set-up call made after the first block would
        // not be found below.
        if (call.kind != FakeCallKind::Dispatch)
            break;
        // The rate travels in the float argument, the other settings in the integer value.
        seen.emplace_back(call.opcode, call.opcode == effSetSampleRate ? call.opt : call.value);
    }
    const std::vector<std::pair<VstInt32, double>> wanted = {{effOpen, 0},
                                                             {effSetSampleRate, 44100},
                                                             {effSetBlockSize, 44},
                                                             {effSetEditKnobMode, 2},
                                                             {effMainsChanged, 1}};
    auto at = seen.begin();
    for (const auto& step : wanted)
    {
        // Finds the wanted steps as an ordered subsequence: the search resumes from the last
        // match, so other calls may lie between, but a step out of order is not found. The five
        // pairs differ, so resuming on the match itself cannot count one call twice.
        at = std::find(at, seen.end(), step);
        ASSERT_NE(at, seen.end()) << "opcode " << step.first << " with " << step.second;
    }
    EXPECT_EQ(seen.front().first, effOpen);
    // The device's rate reached an instrument switched off, which was switched on again.
    auto lastOf = [&](VstInt32 opcode)
    {
        // Counts down without unsigned wrap-around: with three calls it visits 2, 1 and 0, then
        // stops. An opcode that was not seen gives seen.size(), which is no valid index.
        for (std::size_t i = seen.size(); i-- > 0;)
        {
            if (seen[i].first == opcode)
                return i;
        }
        return seen.size();
    };
    // The rate change has to read off, 48000, on: a switch-off directly before the rate, and a
    // switch-on as the last call before the block.
    const std::size_t rate = lastOf(effSetSampleRate);
    ASSERT_LT(rate, seen.size());
    EXPECT_EQ(seen[rate].second, 48000);
    ASSERT_GT(rate, 0u);
    EXPECT_EQ(seen[rate - 1], std::make_pair(VstInt32{effMainsChanged}, 0.0));
    EXPECT_EQ(lastOf(effMainsChanged), seen.size() - 1);
    EXPECT_EQ(seen.back().second, 1);

    // Closing: the editor, switched off, closed; the AEffect forgotten first.
    instrument.openEditor(reinterpret_cast<void*>(0x1234));
    // Emptied after the editor opens, so the list below holds just what close() causes. It is not
    // filtered by kind, so an unexpected render call would make the comparison fail too.
    fake->state().calls.clear();
    EXPECT_EQ(instrument.close(), 0);
    EXPECT_EQ(instrument.effect(), nullptr);
    std::vector<std::pair<VstInt32, VstIntPtr>> closing;
    for (const FakeCall& call : fake->state().calls)
        closing.emplace_back(call.opcode, call.value);
    EXPECT_EQ(closing, (std::vector<std::pair<VstInt32, VstIntPtr>>{
                           {effEditClose, 0}, {effMainsChanged, 0}, {effClose, 0}}));
}

TEST_F(HostedFake, FilterMidiPassesDropsAndShiftsAsOneTable)
{
    load();
    // The channel setting counts from 1, with 0 for no filter, while a message counts from 0:
    // setting 2 passes status 0x91. An octave moves note keys by 12 and holds them within 0 to
    // 127, so 5 - 12 gives 0 and 120 + 12 gives 127. Note off 0x403C80 has key 60; two octaves up
    // is 84, or 0x54. The key range applies to notes and key pressure: 0x7F14A0 is key 20, below
    // 36, and is dropped, while controller 7 passes.
    struct Row
    {
        const char* what;
        int port, channel, low, high, octave; // filter settings; low < 0: key range off
        int fromPort, message, expected;      // expected 0: dropped
    } rows[] = {
        {"every port", -1, 0, -1, 0, 0, 4, noteOn(60), noteOn(60)},
        {"its port", 1, 0, -1, 0, 0, 1, noteOn(60), noteOn(60)},
        {"another port", 1, 0, -1, 0, 0, 2, noteOn(60), 0},
        {"channel 2 drops channel 1", -1, 2, -1, 0, 0, 0, noteOn(60, 100, 0), 0},
        {"channel 2 passes channel 2", -1, 2, -1, 0, 0, 0, noteOn(60, 100, 1), noteOn(60, 100, 1)},
        {"channel 0 passes channel 1", -1, 0, -1, 0, 0, 0, noteOn(60, 100, 0), noteOn(60, 100, 0)},
        {"channel 0 passes channel 2", -1, 0, -1, 0, 0, 0, noteOn(60, 100, 1), noteOn(60, 100, 1)},
        {"channel 2 filters system messages", -1, 2, -1, 0, 0, 0, 0xFE, 0},
        {"channel 0 passes system messages", -1, 0, -1, 0, 0, 0, 0xFE, 0xFE},
        {"range drops 35", -1, 0, 36, 84, 0, 0, noteOn(35), 0},
        {"range passes 36", -1, 0, 36, 84, 0, 0, noteOn(36), noteOn(36)},
        {"range passes 84", -1, 0, 36, 84, 0, 0, noteOn(84), noteOn(84)},
        {"range drops 85", -1, 0, 36, 84, 0, 0, noteOn(85), 0},
        {"range drops key pressure", -1, 0, 36, 84, 0, 0, 0x7F14A0, 0},
        {"range passes every controller", -1, 0, 36, 84, 0, 0, 0x7F07B0, 0x7F07B0},
        {"octave -1 takes 60 to 48", -1, 0, -1, 0, -1, 0, noteOn(60), noteOn(48)},
        {"octave -1 takes 5 to 0", -1, 0, -1, 0, -1, 0, noteOn(5), noteOn(0)},
        {"octave +1 takes 120 to 127", -1, 0, -1, 0, 1, 0, noteOn(120), noteOn(127)},
        {"octave shifts a note off", -1, 0, -1, 0, 2, 0, 0x403C80, 0x405480},
        {"octave leaves controllers", -1, 0, -1, 0, 2, 0, 0x7F07B0, 0x7F07B0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Each row sets all the filter settings, so no row depends on the one before it.
        instrument.setMidiPort(row.port);
        instrument.setMidiChannel(row.channel);
        instrument.setKeyRangeEnabled(row.low >= 0);
        // A row without a key range has low at -1, which becomes the full range 0 to 127 with the
        // range switched off.
        instrument.setKeyRange(std::max(row.low, 0), row.low >= 0 ? row.high : 127);
        instrument.setOctave(row.octave);
        instrument.filterMidi(row.fromPort, row.message);
        // A message that passes waits in the queue, and an empty queue answers 0, which is why 0
        // stands for dropped. The second pop shows that nothing was queued twice and leaves the
        // queue empty for the next row.
        EXPECT_EQ(instrument.popMidi(), row.expected);
        EXPECT_EQ(instrument.popMidi(), 0);
    }
}

TEST_F(HostedFake, MidiClockMeasuresTheTempoAnsweredAsTimeInformation)
{
    load();
    int64_t now = 1000;
    instrument.setMillisecondClock(&fakeMilliseconds, &now);
    // MIDI clock sends 24 messages per quarter note, so 24 calls make one beat.
    auto clocks = [&](int n)
    {
        for (int i = 0; i < n; ++i)
            instrument.filterMidi(0, 0xF8);
    };
    clocks(24); // only starts the timing
    // The beat at 1000 has no earlier one to be measured against, so there is no time information
    // yet and the answer is null.
    EXPECT_EQ(fake->askHost(audioMasterGetTime), 0);
    now += 500;
    // The tempo is worked out at the 24th clock and not before. The beat from 1000 to 1500 took
    // 500 ms, and 60000 / 500 = 120.
    clocks(23);
    EXPECT_EQ(fake->askHost(audioMasterGetTime), 0);
    clocks(1);
    // The callback's integer result carries a pointer here.
    auto* time = reinterpret_cast<const VstTimeInfo*>(fake->askHost(audioMasterGetTime));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->tempo, 120.0);
    EXPECT_EQ(time->flags, 0x400);
    EXPECT_EQ(instrument.popMidi(), 0) << "clock is never queued";

    // A beat timed in the same millisecond as the last one measures nothing.
    clocks(24);
    EXPECT_EQ(instrument.measuredTempo(), 120.0);
    // Both earlier beats ended at 1500, so this one took 250 ms whichever of them it is measured
    // from: 60000 / 250 = 240.
    now += 250;
    clocks(24);
    EXPECT_EQ(instrument.measuredTempo(), 240.0);
}

TEST_F(HostedFake, ProcessPlaysOneMessageABlockIn44FrameBlocks)
{
    load();
    // Key and velocity climb together, so block i must carry key 60 + i and velocity 90 + i.
    // Channel 2 makes the status 0x92.
    for (int key = 60; key < 65; ++key)
        instrument.pushMidi(noteOn(key, 90 + key - 60, 2));
    fake->state().calls.clear();
    Device device(2, 100);
    // The 100 frames are split into 44 + 44 + 12. Each block takes one message from the queue, so
    // three of the five are played and two stay behind.
    instrument.process(nullptr, 0, device.pointers(), device.count(), 100);

    std::vector<int> frames;
    std::vector<FakeCall> events;
    for (const FakeCall& call : fake->state().calls)
    {
        if (call.kind != FakeCallKind::Dispatch)
            frames.push_back(call.frames);
        else if (call.opcode == effProcessEvents)
            events.push_back(call);
    }
    EXPECT_EQ(frames, (std::vector<int>{44, 44, 12}));
    ASSERT_EQ(events.size(), 3u);
    for (std::size_t i = 0; i < events.size(); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(events[i].numEvents, 1);
        const VstMidiEvent& midi = events[i].events[0];
        EXPECT_EQ(midi.type, kVstMidiType);
        EXPECT_EQ(midi.byteSize, 24);
        EXPECT_EQ(midi.deltaFrames, 0);
        // midiData holds plain chars, which may be signed: without the cast 0x92 could read as a
        // negative number and fail the comparison.
        const unsigned char bytes[4] = {static_cast<unsigned char>(midi.midiData[0]),
                                        static_cast<unsigned char>(midi.midiData[1]),
                                        static_cast<unsigned char>(midi.midiData[2]),
                                        static_cast<unsigned char>(midi.midiData[3])};
        EXPECT_EQ(bytes[0], 0x92);
        EXPECT_EQ(bytes[1], 60 + i);
        EXPECT_EQ(bytes[2], 90 + i);
        EXPECT_EQ(bytes[3], 0);
    }
    // The rest waits for the next blocks.
    EXPECT_EQ(instrument.popMidi(), noteOn(63, 93, 2));

    // Every frame heard once: output i writes (i + 1) x level.
    const float level = fake->state().setup.level;
    // The device began at 0, so a frame added twice would hold double its value and a skipped one
    // would still hold 0.
    for (int c = 0; c < 2; ++c)
    {
        for (float sample : device.channels[static_cast<std::size_t>(c)])
            ASSERT_EQ(sample, (c + 1) * level) << "channel " << c;
    }
}

TEST_F(HostedFake, RoutingNeverHandsANullBufferAndAddsIntoTheDeviceChannels)
{
    // Output i of the fake gives (i + 1) x 0.125, and outputs that share a channel are summed: the
    // third of three lands on channel 0 beside the first, 0.125 + 0.375 = 0.5. A mono output goes
    // to both channels of its pair. An output routed to a channel the device does not have is not
    // heard.
    struct Row
    {
        const char* what;
        VstInt32 flags;
        int outputs;
        int first, second;        // the output pair
        int deviceChannels;       // of the device
        std::vector<float> heard; // what each device channel holds above the 1.0 already there
    } rows[] = {
        {"replacing, default pair", effFlagsCanReplacing, 2, 0, 1, 2, {0.125f, 0.25f}},
        {"accumulating, swapped pair", 0, 2, 1, 0, 2, {0.25f, 0.125f}},
        {"second output beyond the device", effFlagsCanReplacing, 2, 0, 3, 2, {0.125f, 0.0f}},
        {"one device channel", effFlagsCanReplacing, 2, 0, 1, 1, {0.125f}},
        {"mono on both channels of its pair",
         effFlagsCanReplacing,
         1,
         2,
         3,
         4,
         {0.0f, 0.0f, 0.125f, 0.125f}},
        {"mono on the last channel", 0, 1, 1, 2, 2, {0.0f, 0.125f}},
        {"a third output on channel 0",
         effFlagsCanReplacing,
         3,
         0,
         1,
         4,
         {0.5f, 0.25f, 0.0f, 0.0f}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        FakeSetup setup;
        setup.flags = row.flags;
        setup.outputs = row.outputs;
        // The fake mixes its first input into its outputs, so it gets no inputs here and the sums
        // hold its own levels alone.
        setup.inputs = 0;
        load(setup);
        instrument.setOutputPair(row.first, row.second);
        // The routing has one entry per instrument output, whatever the pair or the device: a mono
        // instrument keeps one, the instrument with three outputs keeps three.
        EXPECT_EQ(instrument.outputRouting().size(), static_cast<std::size_t>(row.outputs));
        fake->state().calls.clear();

        // Starting at 1.0 tells adding from overwriting. The 50 frames make two blocks, 44 and 6,
        // so a wrong offset in the second block would show as well.
        Device device(row.deviceChannels, 50, 1.0f);
        instrument.process(nullptr, 0, device.pointers(), device.count(), 50);

        const FakeCallKind kind = (row.flags & effFlagsCanReplacing) != 0
                                      ? FakeCallKind::ProcessReplacing
                                      : FakeCallKind::Process;
        // The fake records its two render calls as separate kinds. Finding both blocks under the
        // kind its flags ask for shows that the host chose the right call.
        const std::vector<FakeCall> blocks = fake->callsOf(kind);
        ASSERT_EQ(blocks.size(), 2u);
        for (const FakeCall& block : blocks)
        {
            for (float* out : block.outputs)
            {
                // This holds for an output without a device channel too: the instrument writes to
                // the buffers it is given, so each needs real memory.
                EXPECT_NE(out, nullptr);
                EXPECT_FALSE(device.holds(out)) << "renders into scratch, then adds";
            }
        }
        for (int c = 0; c < row.deviceChannels; ++c)
        {
            const std::vector<float>& channel = device.channels[static_cast<std::size_t>(c)];
            const float wanted = 1.0f + row.heard[static_cast<std::size_t>(c)];
            // Exact comparison works because the values are sums of eighths, which a float holds
            // without rounding.
            EXPECT_TRUE(
                std::all_of(channel.begin(), channel.end(), [&](float s) { return s == wanted; }))
                << "channel " << c << " holds " << channel.front() << ", wanted " << wanted;
        }
    }
}

TEST_F(HostedFake, AnInputWithoutADeviceChannelReadsSilence)
{
    FakeSetup setup;
    setup.inputs = 2;
    setup.outputs = 2;
    load(setup);
    // Input 0 reads device channel 1. Input 1 asks for channel 2, which a device with two channels
    // does not have.
    instrument.setInputPair(1, 2);
    fake->state().calls.clear();
    Device in(2, 44, 0.5f);
    Device out(2, 44);
    instrument.process(in.pointers(), in.count(), out.pointers(), out.count(), 44);
    const std::vector<FakeCall> blocks = fake->callsOf(FakeCallKind::ProcessReplacing);
    ASSERT_EQ(blocks.size(), 1u);
    // A connected input gets the device's own buffer, without a copy. The other gets a buffer
    // whose peak is 0, in place of a null pointer.
    EXPECT_EQ(blocks[0].inputs[0], in.table[1]);
    EXPECT_NE(blocks[0].inputs[1], nullptr);
    EXPECT_EQ(blocks[0].inputPeaks, (std::vector<double>{0.5, 0.0}));
    // The fake adds its first input to its outputs.
    EXPECT_EQ(out.channels[0][0], 0.125f + 0.5f);

    // A mono input instrument: the pair writes its one entry.
    setup.inputs = 1;
    load(setup);
    instrument.setInputPair(1, 0);
    EXPECT_EQ(instrument.inputRouting(), (std::vector<int>{1}));
}

TEST_F(HostedFake, RoutingAndFilterSettersMarkTheInstrumentModifiedOnlyOnAChange)
{
    load();
    EXPECT_FALSE(instrument.isModified());
    // These are the values in force after load(), so setting them again is no change. If a default
    // changes, it has to change here too.
    instrument.setOutputPair(0, 1);
    instrument.setInputPair(0, 1);
    instrument.setMidiPort(-1);
    instrument.setMidiChannel(0);
    instrument.setKeyRangeEnabled(false);
    instrument.setKeyRange(0, 127);
    instrument.setOctave(0);
    EXPECT_FALSE(instrument.isModified());
    instrument.setOutputPair(0, 3);
    EXPECT_TRUE(instrument.isModified());
    EXPECT_EQ(instrument.outputRouting(), (std::vector<int>{0, 3}));
}

TEST_F(HostedFake, EditorRequestsGoOnlyToAnInstrumentWithAnEditor)
{
    FakeSetup setup;
    setup.editorWidth = 700;
    setup.editorHeight = 450;
    load(setup);
    void* window = reinterpret_cast<void*>(0x5a00001);
    EXPECT_EQ(instrument.openEditor(window), 0);
    const std::vector<FakeCall> opened = fake->dispatchesOf(effEditOpen);
    ASSERT_EQ(opened.size(), 1u);
    // Opening also reports the editor's size to the program, as the same kind of event that the
    // instrument's own resize request gives.
    EXPECT_EQ(hostEvents, (std::vector<HostEvent>{{kSlot, audioMasterSizeWindow, 700, 450}}));

    // The width and height stay set, so the lacking editor flag alone decides that the editor is
    // left alone.
    setup.flags = effFlagsCanReplacing | effFlagsIsSynth;
    load(setup);
    hostEvents.clear();
    EXPECT_EQ(instrument.openEditor(window), VstInstrument::kErrNoInstrument);
    int width = 0;
    int height = 0;
    EXPECT_EQ(instrument.getEditorSize(width, height), VstInstrument::kErrNoInstrument);
    instrument.editIdle();
    instrument.close();
    for (VstInt32 opcode : {effEditOpen, effEditGetRect, effEditIdle, effEditClose})
        EXPECT_TRUE(fake->dispatchesOf(opcode).empty()) << "opcode " << opcode;
    EXPECT_TRUE(hostEvents.empty());
}

TEST_F(HostedFake, ChunkFlagAndEveryOperationWithoutAnInstrument)
{
    for (VstInt32 flags : {VstInt32{effFlagsProgramChunks}, VstInt32{0}})
    {
        FakeSetup setup;
        setup.flags = flags;
        load(setup);
        EXPECT_EQ(instrument.hasChunk(), flags != 0);
    }

    // An object that has loaded nothing answers queries with 0 or false and editor requests with
    // an error code, and closing it counts as success.
    VstInstrument empty(0);
    int width = 0;
    int height = 0;
    EXPECT_EQ(empty.dispatch(effGetVendorString), 0);
    EXPECT_EQ(empty.getEditorSize(width, height), VstInstrument::kErrNoInstrument);
    EXPECT_EQ(empty.openEditor(nullptr), VstInstrument::kErrNoInstrument);
    EXPECT_EQ(empty.getParameterCount(), 0);
    EXPECT_EQ(empty.getParameter(0), 0.0f);
    EXPECT_FALSE(empty.hasChunk());
    EXPECT_EQ(empty.close(), 0);
    // Without an instrument a period only forgets the queue.
    empty.pushMidi(noteOn(60));
    Device device(2, 44);
    empty.process(nullptr, 0, device.pointers(), 2, 44);
    EXPECT_EQ(empty.popMidi(), 0);
    EXPECT_EQ(device.channels[0][0], 0.0f);
}

TEST(MidiQueue, HoldsAt255AndAFullQueueNeverLooksEmpty)
{
    VstInstrument instrument(0);
    // Numbering starts at 1 because popMidi() answers 0 for an empty queue; a queued 0 would end
    // the loops below too early. Of the 300 pushes, 1 to 255 are kept and the last 45 are dropped.
    for (int i = 1; i <= 300; ++i)
        instrument.pushMidi(i);
    std::vector<int> popped;
    while (int message = instrument.popMidi())
        popped.push_back(message);
    ASSERT_EQ(popped.size(), 255u);
    EXPECT_EQ(popped.front(), 1);
    EXPECT_EQ(popped.back(), 255); // the later messages were dropped

    // Full again: one pop makes room for exactly one push.
    for (int i = 1; i <= 255; ++i)
        instrument.pushMidi(i);
    // 999 finds the queue full and is dropped. Popping 1 frees a place, 1000 takes it and 1001 is
    // dropped, so 2 to 255 and then 1000 remain: 254 + 1 = 255 messages.
    instrument.pushMidi(999);
    EXPECT_EQ(instrument.popMidi(), 1);
    instrument.pushMidi(1000);
    instrument.pushMidi(1001);
    int last = 0;
    int count = 0;
    while (int message = instrument.popMidi())
    {
        last = message;
        ++count;
    }
    EXPECT_EQ(count, 255);
    EXPECT_EQ(last, 1000);
}
