/*
 * Drives InstrumentInterface against a FakeVstInstInterface, which logs the calls that reach it
 * and answers reads from tables the test fills in. Operations are compared with the log and reads
 * with the tables, while learn-queue tests look at the binding that results. The host is
 * recognised from the fake's vendor string, and that choice then decides the knob mode. The host's
 * own knob mode outlives the editor that sets it, so the test that changes it must put it back.
 * The last test checks the fake clock on which time-dependent widget tests rely.
 */
#include "InstrumentInterface.h"
#include "AEffGUIEditor.h"
#include "FakeClock.h"
#include "FakeVstInstInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using Call = FakeVstInstInterface::Call;

TEST(InstrumentInterface, EachOperationReachesTheInstrumentAsItsOwnCall)
{
    struct Case
    {
        const char* name;
        std::function<void(InstrumentInterface&)> run;
        // Fields left out of the braces are value-initialised or take their default, so a case
        // also states which arguments must stay unset: noteOff expects velocity 0 in the same
        // place where noteOn expects 100.
        Call call;
    };
    const std::vector<Case> cases = {
        {"setParameter is automated",
         [](auto& i) { i.setParameter(12, 0.75f); },
         {FakeVstCall::setParameterAutomated, 12, 0.75f}},
        {"noteOn", [](auto& i) { i.noteOn(60, 100, 3); }, {FakeVstCall::playNote, 60, 0, 100, 3}},
        {"noteOff plays velocity 0",
         [](auto& i) { i.noteOff(60, 7); },
         {FakeVstCall::playNote, 60, 0, 0, 7}},
        {"assignController",
         [](auto& i) { i.assignController(9, 74); },
         {FakeVstCall::assignController, 9, 0, 74}},
        {"unassign",
         [](auto& i) { i.assignController(9, -1); },
         {FakeVstCall::assignController, 9, 0, -1}},
        {"addToLearnQueue",
         [](auto& i) { i.addToLearnQueue(57); },
         {FakeVstCall::addToLearnQueue, 57}},
        {"clearLearnQueue drops the id",
         [](auto& i) { i.clearLearnQueue(57); },
         {FakeVstCall::clearLearnQueue}},
        {"beginEdit", [](auto& i) { i.beginEdit(4); }, {FakeVstCall::beginEdit, 4}},
        {"endEdit", [](auto& i) { i.endEdit(4); }, {FakeVstCall::endEdit, 4}},
        {"sizeWindow",
         [](auto& i) { i.sizeWindow(1016, 700); },
         {FakeVstCall::sizeWindow, 0, 0, 1016, 700}},
        {"reservedOpA",
         [](auto& i) { i.reservedOpA(1, 2); },
         {FakeVstCall::reservedOpA, 0, 0, 1, 2}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A new fake for each case starts with an empty log, so the count of one below belongs to
        // this operation alone.
        FakeVstInstInterface instrument;
        InstrumentInterface interface(&instrument);
        test.run(interface);
        // Fatal on purpose: with an empty log, calls[0] on the next line would read past the end
        // of the vector.
        ASSERT_EQ(instrument.calls.size(), 1u);
        EXPECT_EQ(instrument.calls[0], test.call);
    }
}

TEST(InstrumentInterface, ReadsComeFromTheInstrument)
{
    FakeVstInstInterface instrument;
    instrument.parameters[12] = 0.625f;
    // Id 13 is left out of the tables and serves as the counterpart below: not assignable, and
    // controller -1 for none.
    instrument.assignable = {12};
    instrument.longNames[12] = "Filter Cutoff";
    instrument.displayTexts[12] = "2.4 kHz";
    instrument.controllers[12] = 74;
    InstrumentInterface interface(&instrument);

    EXPECT_EQ(interface.getParameter(12), 0.625f);
    float value = 0;
    // Starts as true so that the false expected below proves getParameterState wrote to it.
    bool shaded = true;
    interface.getParameterState(12, value, shaded);
    EXPECT_EQ(value, 0.625f);
    EXPECT_FALSE(shaded);
    EXPECT_TRUE(interface.isMidiAssignable(12));
    EXPECT_FALSE(interface.isMidiAssignable(13));
    EXPECT_STREQ(interface.getParameterLongName(12), "Filter Cutoff");
    EXPECT_STREQ(interface.getParameterDisplayText(12), "2.4 kHz");
    EXPECT_EQ(interface.getAssignedController(12), 74);
    EXPECT_EQ(interface.getAssignedController(13), -1);
    EXPECT_TRUE(interface.hintsEnabled());
    EXPECT_TRUE(interface.valuePopupWhileEditing());
    EXPECT_FALSE(interface.reservedQuery(0));
    // Reading must leave no trace in the log, otherwise tests that count calls would see the reads
    // too.
    EXPECT_TRUE(instrument.calls.empty());
}

TEST(InstrumentInterface, ClearingTheLearnQueueForOneIdCancelsTheWholeQueue)
{
    FakeVstInstInterface instrument;
    InstrumentInterface interface(&instrument);
    interface.addToLearnQueue(12);
    interface.addToLearnQueue(57);
    // The id passed here does not narrow the effect: 12 was queued as well and is dropped with 57,
    // so the binding that follows finds nothing to bind.
    interface.clearLearnQueue(57);
    instrument.bindLearnQueueTo(74);
    EXPECT_EQ(interface.getAssignedController(12), -1);
    EXPECT_EQ(interface.getAssignedController(57), -1);

    // Queuing again after the clear shows that clearing empties the queue without disabling
    // learning.
    interface.addToLearnQueue(12);
    instrument.bindLearnQueueTo(74);
    EXPECT_EQ(interface.getAssignedController(12), 74);
}

TEST(InstrumentInterface, TheHostIsKnownByTheStartOfItsVendorString)
{
    struct Case
    {
        const char* vendor;
        int host;
    };
    // The match is on a case-sensitive prefix. "ProTools LE" still gives 2, "protools" gives 0,
    // and a vendor shorter than the prefix, such as "Log" or "FXpansion", gives 0 too.
    for (const Case& test :
         {Case{"BrisvaneAudioUnit", 1}, Case{"ProTools", 2}, Case{"ProTools LE", 2},
          Case{"Image-Line Software", 3}, Case{"FXpansion Audio", 4}, Case{"FXpansion", 0},
          Case{"DigitalPerformer", 5}, Case{"Logic Pro", 6}, Case{"Log", 0}, Case{"", 0},
          Case{"Steinberg", 0}, Case{"protools", 0}})
    {
        FakeVstInstInterface instrument;
        instrument.hostVendor = test.vendor;
        InstrumentInterface interface(&instrument);
        EXPECT_EQ(interface.getHostId(), test.host) << '"' << test.vendor << '"';
    }
}

namespace
{
// Sets the knob mode the host chose for every editor of the process.
void hostSetsKnobMode(VstInt32 mode)
{
    // The editor is gone when this function returns, yet the mode stays in force for interfaces
    // created afterwards.
    AEffGUIEditor editor(nullptr);
    editor.setKnobMode(mode);
}
} // namespace

TEST(InstrumentInterface, KnobModeIsLinearInTheNamedHostsAndTheHostsChoiceElsewhere)
{
    struct Case
    {
        const char* vendor;
        VstInt32 hostMode;
        int knobMode;
    };
    // Image-Line and Logic give 2 whatever the host chose; Steinberg and the empty vendor pass the
    // host's 0, 1 or 2 through.
    for (const Case& test :
         {Case{"Image-Line", 0, 2}, Case{"Image-Line", 1, 2}, Case{"Logic", 0, 2},
          Case{"Steinberg", 1, 1}, Case{"Steinberg", 0, 0}, Case{"", 2, 2}})
    {
        SCOPED_TRACE(std::string(test.vendor) + " " + std::to_string(test.hostMode));
        hostSetsKnobMode(test.hostMode);
        FakeVstInstInterface instrument;
        instrument.hostVendor = test.vendor;
        InstrumentInterface interface(&instrument);
        EXPECT_EQ(interface.getKnobMode(), test.knobMode);
    }
    // The last case leaves mode 2 behind for the whole process; without this reset, tests run
    // later would inherit it.
    hostSetsKnobMode(0);
}

TEST(TestKit, TheFakeClockHoldsTheInterfaceClockAndGivesItBackAtItsEnd)
{
    {
        // The inner block bounds the fake's life: its destructor has to give the real clock back
        // before the second half measures.
        FakeClock clock;
        const int64_t start = currentTimeMs();
        clock.advance(250);
        EXPECT_EQ(currentTimeMs() - start, 250);
    }
    const int64_t before = currentTimeMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The sleep lasts 20 ms and 15 are asked for, which leaves room for a coarse timer. A clock
    // still held would show 0.
    EXPECT_GE(currentTimeMs() - before, 15) << "the steady clock again";
}
