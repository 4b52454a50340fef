// The program's engine with fake instruments and a fake MIDI input: the slots, the audio
// callback's mixing, limiting and load measurement, panic, idle and host events.

#include "Application.h"
#include "FakeInstrument.h"
#include "FakeMidi.h"
#include "MessageBoxRecorder.h"
#include "ProductRegistry.h"
#include "RegisteredProducts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{
// A short MIDI message packed into one integer with the status in the lowest byte: 0x90 is a note
// on for the first channel, 0x3C is key 60 and 0x40 is velocity 64.
constexpr int kNoteOn60 = 0x403C90;

// Device outputs of one period and the table of pointers the audio layer hands over.
struct Outputs
{
    explicit Outputs(int frames) : left(size_t(frames), 0.0f), right(size_t(frames), 0.0f) {}
    // The pointers are set at each call, not at construction, so they refer to this object's own
    // vectors even when it is a copy of another. They hold only as long as the object lives and
    // its vectors keep their size.
    float** table()
    {
        pointers[0] = left.data();
        pointers[1] = right.data();
        return pointers;
    }
    std::vector<float> left, right;
    float* pointers[2] = {};
};

// Every sample played into zeroed outputs by one call of the audio callback.
Outputs period(Application& app, int frames)
{
    Outputs out(frames);
    app.processAudio(nullptr, 0, out.table(), 2, frames);
    return out;
}

// Holds an engine with a fake MIDI input and three registered products: two that load and one that
// fails for want of an entry point. The products are registered and scanned before any test body
// asks for one by name.
class Engine : public testing::Test
{
protected:
    Engine()
    {
        registry.add(fake.productName(), FakeInstrumentModule::folder());
        registry.add(other.productName(), FakeInstrumentModule::folder());
        registry.add(noEntry.productName(), FakeInstrumentModule::folder());
        scanRegisteredProducts();
        app.init(std::make_unique<FakeMidi>());
    }

    // A fake with one output (heard on both channels) writing `level`.
    int loadFake(FakeInstrumentModule& module, float level = 0.125f)
    {
        // The setup belongs to the module, not to one loaded instance, so it is written before the
        // load and each call replaces the level given by the one before. The result is the slot,
        // or the engine's error code if the load fails.
        module.state().setup.inputs = 0;
        module.state().setup.outputs = 1;
        module.state().setup.level = level;
        return app.loadInstrument(module.productName());
    }

    // Members are destroyed in reverse order, so the engine, declared last, goes first, while the
    // modules its instruments came from still exist. Keep it below them.
    ProductRegistry registry;
    FakeInstrumentModule fake{FakeBuild::Both};
    FakeInstrumentModule other{FakeBuild::Main};
    FakeInstrumentModule noEntry{FakeBuild::NoEntry};
    MessageBoxRecorder boxes;
    Application app;
};
} // namespace

TEST_F(Engine, TheTableDoublesWhenFullAndAFailedLoadLeavesItAsItWas)
{
    // Slots 0 to 3 fill the table of four exactly; only the fifth load makes it grow.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(loadFake(fake), i);
    EXPECT_EQ(app.slotCount(), 4);
    EXPECT_EQ(loadFake(fake), 4);
    EXPECT_EQ(app.slotCount(), 8);
    EXPECT_EQ(app.highestSlot(), 4);

    // The failing load would have taken slot 5, the first empty one. Neither the highest slot nor
    // that entry may show a trace of it.
    EXPECT_EQ(app.loadInstrument(noEntry.productName()), VstInstrument::kErrNoLibrary);
    EXPECT_EQ(app.highestSlot(), 4);
    EXPECT_EQ(app.instrument(5), nullptr);
    // The first empty slot is taken again.
    app.unloadInstrument(1);
    // Slots 1 and 5 are both empty here, and the lower one wins.
    EXPECT_EQ(loadFake(fake), 1);
}

TEST_F(Engine, UnloadingLowersTheHighestSlotPastTheEmptyOnesAtTheTop)
{
    struct Case
    {
        int loaded;
        int unloaded;
        int highest;
    };
    // Unloading the top slot of three lowers the highest to 1, while unloading a middle or bottom
    // one leaves it at 2. The case with a single instrument shows that an empty table also answers
    // 0, so 0 alone does not tell whether slot 0 is in use.
    for (const Case& c : {Case{3, 2, 1}, Case{3, 1, 2}, Case{1, 0, 0}, Case{3, 0, 2}})
    {
        SCOPED_TRACE(testing::Message() << c.loaded << " loaded, " << c.unloaded << " unloaded");
        for (int i = 0; i < c.loaded; ++i)
            ASSERT_EQ(loadFake(fake), i);
        EXPECT_EQ(app.unloadInstrument(c.unloaded), 0);
        EXPECT_EQ(app.highestSlot(), c.highest);
        EXPECT_EQ(app.instrument(c.unloaded), nullptr);
        // One of these slots is already empty, which unloading must tolerate. The table has to be
        // empty again because the next case expects its loads to start at slot 0.
        for (int i = 0; i < c.loaded; ++i)
            app.unloadInstrument(i);
        EXPECT_EQ(app.highestSlot(), 0);
    }
    EXPECT_EQ(app.unloadInstrument(-1), 0);
    EXPECT_EQ(app.unloadInstrument(7), 0);
}

TEST_F(Engine, AnUnloadedInstrumentIsClosedAndItsSlotIsSilent)
{
    const int slot = loadFake(fake, 0.25f);
    EXPECT_FLOAT_EQ(period(app, 64).left[10], 0.25f);
    ASSERT_NE(fake.state().effect, nullptr);
    app.unloadInstrument(slot);
    // Closed at once: no callback was running.
    EXPECT_EQ(fake.state().effect, nullptr);
    // The record of calls is kept by the module, so it can still be read after the instrument is
    // closed.
    ASSERT_FALSE(fake.dispatchesOf(effClose).empty());
    EXPECT_EQ(period(app, 64).left[10], 0.0f);
}

TEST_F(Engine, DispatchAndTheSlotOperationsOnAnEmptySlotAnswerNothing)
{
    EXPECT_EQ(app.dispatch(0, effEditIdle), 0);
    EXPECT_EQ(app.dispatch(-3, effGetVendorVersion), 0);
    EXPECT_EQ(app.getParameterCount(2), 0);
    EXPECT_FALSE(app.hasChunk(2));
    EXPECT_FALSE(app.isModified(2));
    const int slot = loadFake(fake);
    EXPECT_EQ(app.getParameterCount(slot), fake.state().setup.params);
}

TEST_F(Engine, EverySampleIsHeldToPlusMinusOneAndNaNBecomesSilence)
{
    struct Case
    {
        float written;
        float heard;
    };
    // NaN compares false with both limits, so a clamp made of plain comparisons would let it
    // through; it needs a case of its own. Infinity is an ordinary excess and ends at the limit.
    for (const Case& c :
         {Case{1.7f, 1.0f}, Case{-3.0f, -1.0f}, Case{std::numeric_limits<float>::quiet_NaN(), 0.0f},
          Case{std::numeric_limits<float>::infinity(), 1.0f}, Case{0.5f, 0.5f}, Case{-1.0f, -1.0f}})
    {
        SCOPED_TRACE(c.written);
        const int slot = loadFake(fake, c.written);
        const Outputs out = period(app, 100);
        for (const std::vector<float>* channel : {&out.left, &out.right})
        {
            for (float sample : *channel)
                ASSERT_EQ(sample, c.heard);
        }
        // Instruments add up, so one left loaded would be heard in the next case's level.
        app.unloadInstrument(slot);
    }
}

TEST_F(Engine, InstrumentsAddIntoTheSameOutputs)
{
    loadFake(fake, 0.25f);
    loadFake(other, 0.25f);
    const Outputs out = period(app, 512);
    // 0.25 + 0.25 is exact in binary floating point, so equality can be asked for. The first and
    // last frames, on opposite channels, stand for the whole period.
    EXPECT_EQ(out.left.front(), 0.5f);
    EXPECT_EQ(out.right.back(), 0.5f);
}

namespace
{
// A clock that advances a fixed step at every reading: the audio callback reads it when it
// begins and when it has played, so each callback spends one step.
struct SteppingClock
{
    int64_t now = 0;
    int64_t step = 0;
    // Answers the time before advancing it, so successive readings give 0, step, 2 * step, and any
    // two neighbouring ones differ by exactly one step.
    static int64_t read(void* self)
    {
        auto& clock = *static_cast<SteppingClock*>(self);
        const int64_t t = clock.now;
        clock.now += clock.step;
        return t;
    }
};
} // namespace

TEST_F(Engine, ALoadEntryIsWrittenEveryFifthPeriodOf512FramesAt44100Hz)
{
    ASSERT_EQ(app.getSampleRate(), 44100.0f);
    loadFake(fake);
    // 512 frames at 44100 Hz last 11610 microseconds; each callback spends a quarter of that.
    const double periodUs = 512 * 1e6 / 44100.0;
    SteppingClock clock;
    // The period is about 11609.98 microseconds and a quarter of it about 2902.49, which rounds to
    // 2902. The true ratio is therefore about 0.249957, and the tolerance of 1e-6 below needs that
    // figure rather than 0.25.
    clock.step = std::llround(periodUs / 4);
    app.setMicrosecondClock(&SteppingClock::read, &clock);
    const double ratio = double(clock.step) / periodUs;

    std::vector<float> loads;
    for (int i = 0; i < 50; ++i)
    {
        period(app, 512);
        loads.push_back(app.cpuLoad());
    }
    for (int i = 0; i < 50; ++i)
    {
        SCOPED_TRACE(i + 1);
        // After every fifth callback one more of the ten entries holds the ratio.
        EXPECT_NEAR(loads[size_t(i)], ratio * ((i + 1) / 5) / 10.0, 1e-6);
    }
    EXPECT_NEAR(app.cpuLoad(), 0.25, 1e-4);
}

TEST_F(Engine, PanicReachesEveryInstrumentAtItsNextBlockBeforeWaitingMessages)
{
    loadFake(fake);
    loadFake(other);
    // A full queue of notes waiting in each.
    for (int i = 0; i < 300; ++i)
        app.dispatchMidi(0, kNoteOn60);
    app.panic();
    // Two short periods give each instrument two blocks of events: the first must open with the
    // panic, the second with a note that was waiting, so panic neither queues behind the notes nor
    // discards them all.
    period(app, 44);
    period(app, 44);
    for (FakeInstrumentModule* module : {&fake, &other})
    {
        const std::vector<FakeCall> events = module->dispatchesOf(effProcessEvents);
        ASSERT_EQ(events.size(), 2u);
        // Read as unsigned because plain char may be signed, and 0xB0 would then compare as a
        // negative number. The bytes B0 7B 00 are the controller message for all notes off.
        const auto* first = reinterpret_cast<const unsigned char*>(events[0].events[0].midiData);
        EXPECT_EQ(first[0], 0xB0);
        EXPECT_EQ(first[1], 0x7B);
        EXPECT_EQ(first[2], 0x00);
        const auto* second = reinterpret_cast<const unsigned char*>(events[1].events[0].midiData);
        EXPECT_EQ(second[0], 0x90);
    }
}

TEST_F(Engine, MidiFromTheInputReachesEveryInstrumentThroughItsFilter)
{
    auto input = std::make_unique<FakeMidi>(3);
    // Taken before ownership moves to the engine, so the test can still play messages into the
    // input; it is valid while the engine keeps that input.
    FakeMidi& ports = *input;
    Application engine;
    engine.init(std::move(input));
    EXPECT_EQ(engine.getMidiInputCount(), 3);
    EXPECT_EQ(engine.getMidiInputName(2), "fake 2");
    EXPECT_EQ(engine.getMidiInputName(3), "");
    fake.state().setup.outputs = 1;
    const int everyPort = engine.loadInstrument(fake.productName());
    other.state().setup.outputs = 1;
    const int portOne = engine.loadInstrument(other.productName());
    // Only the second instrument is tied to a port. The message arrives on port 2, so the first,
    // left at its default, hears it and the second does not.
    engine.setMidiPort(portOne, 1);

    ports.receive(2, kNoteOn60);
    Outputs out(44);
    engine.processAudio(nullptr, 0, out.table(), 2, 44);
    EXPECT_EQ(fake.dispatchesOf(effProcessEvents).size(), 1u);
    EXPECT_TRUE(other.dispatchesOf(effProcessEvents).empty());
    EXPECT_EQ(everyPort, 0);
}

TEST_F(Engine, IdleReachesEveryEditorAndThePosterRunsEvery50Milliseconds)
{
    loadFake(fake);
    loadFake(other);
    app.idle();
    EXPECT_EQ(fake.dispatchesOf(effEditIdle).size(), 1u);
    EXPECT_EQ(other.dispatchesOf(effEditIdle).size(), 1u);

    std::atomic<int> posts{0};
    Application engine;
    // The poster and its counter are set before init, and the counter is declared before the
    // engine so that it outlives it.
    engine.setIdlePoster([](void* user) { ++*static_cast<std::atomic<int>*>(user); }, &posts);
    engine.init(std::make_unique<FakeMidi>());
    std::this_thread::sleep_for(std::chrono::milliseconds(180));
    engine.shutdown();
    const int posted = posts.load();
    // 180 ms hold three whole intervals of 50 ms; the upper bound leaves room for a sleep that
    // overruns.
    EXPECT_GE(posted, 3);
    EXPECT_LE(posted, 5);
    // Longer than one interval, so a poster still running would be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(posts.load(), posted); // stopped with the engine
}

TEST_F(Engine, HostEventsGoToTheShellWithTheirSlot)
{
    struct Event
    {
        int slot, opcode, index;
        VstIntPtr value;
    };
    std::vector<Event> events;
    EXPECT_EQ(app.notifyHostEvent(0, audioMasterAutomate, 1, 2), 0); // none set yet
    app.setHostEventCallback(
        [](int slot, int opcode, int index, VstIntPtr value, void* user)
        {
            static_cast<std::vector<Event>*>(user)->push_back({slot, opcode, index, value});
            return 7;
        },
        &events);
    // Loaded first so that the instrument asking the host sits in slot 1; a slot always reported
    // as 0 would fail.
    loadFake(other);
    const int slot = loadFake(fake);
    fake.askHost(audioMasterAutomate, 5, 9, nullptr, 0.5f);
    fake.askHost(audioMasterSizeWindow, 640, 480);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].slot, slot);
    EXPECT_EQ(events[0].opcode, audioMasterAutomate);
    EXPECT_EQ(events[0].index, 5);
    EXPECT_EQ(events[0].value, 9);
    EXPECT_EQ(events[1].opcode, audioMasterSizeWindow);
    EXPECT_EQ(events[1].index, 640);
    EXPECT_EQ(events[1].value, 480);
}

TEST_F(Engine, KnobModeAndRateReachEveryInstrumentAndThoseLoadedLater)
{
    loadFake(fake);
    app.setKnobMode(2);
    EXPECT_EQ(app.getKnobMode(), 2);
    ASSERT_FALSE(fake.dispatchesOf(effSetEditKnobMode).empty());
    // The latest message is what counts, since loading may already have sent a mode of its own.
    EXPECT_EQ(fake.dispatchesOf(effSetEditKnobMode).back().value, 2);
    loadFake(other);
    EXPECT_EQ(other.dispatchesOf(effSetEditKnobMode).back().value, 2);
    EXPECT_EQ(other.dispatchesOf(effSetSampleRate).back().opt, 44100.0f);
    app.setInstrumentsSampleRate(48000.0f);
    EXPECT_EQ(fake.dispatchesOf(effSetSampleRate).back().opt, 48000.0f);
    EXPECT_EQ(other.dispatchesOf(effSetSampleRate).back().opt, 48000.0f);
}

TEST(EngineDevices, ForwardersAnswerWithoutAProtocolAsTheLayerDoes)
{
    Application app;
    EXPECT_EQ(app.getProtocolCount(), 2);
    EXPECT_EQ(app.getSampleRate(), 0.0f); // before init
    app.init(std::make_unique<FakeMidi>());
    EXPECT_EQ(app.getProtocolName(0), "ALSA");
    EXPECT_EQ(app.getProtocolName(1), "JACK");
    EXPECT_EQ(app.getCurrentProtocol(), 0);
    EXPECT_EQ(app.getCurrentDriver(), -1);
    app.audio()->closeProtocol();
    // Starting from a value no limit would have shows that, with the protocol closed, the call
    // leaves its argument untouched.
    int smallest = -7, largest = -7, granularity = -7;
    app.getBufferSizeLimits(smallest, largest, granularity);
    EXPECT_EQ(smallest, -7);
    EXPECT_EQ(app.getLatency(), 0);
    EXPECT_EQ(app.getOutputCount(), 0);
    EXPECT_EQ(app.getOutputName(0), "");
    EXPECT_EQ(app.canSampleRate(44100), -350);
    EXPECT_EQ(app.setDeviceSampleRate(44100), -350);
    EXPECT_EQ(app.getSampleRate(), 0.0f);
    EXPECT_FALSE(app.hasControlPanel());
}
