// What the MIDI intake and the pedal and synchronisation switches do, heard at the output of
// tessaphon.so: the sustain pedal's threshold, key and channel pressure through a modulation
// slot, the LFO locked to the host's tempo, and the pedal as glide or release switch.

#include "InstrumentHarness.h"
#include "OfflineInstrument.h"
#include "SignalMeasure.h"

#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr float kTriangular = 0.0f;
constexpr float kOpenFilter = 0.9f;

void sendMidi(OfflineInstrument& synth, MidiBlock& midi)
{
    synth.offlineHost().dispatch(effProcessEvents, 0, 0, midi.events());
    synth.render(256);
}

void pedal(OfflineInstrument& synth, int value)
{
    MidiBlock midi;
    midi.controller(64, value);
    sendMidi(synth, midi);
}

double decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// A steady triangle of oscillator 1 through the open filter, at full sustain.
void steadyVoice(OfflineInstrument& synth)
{
    synth.set(plainVoice());
    synth.set({{Param::WAVE_OSC1, kTriangular},
               {Param::CUT_OFF, kOpenFilter},
               {Param::LEVEL_SUSTAIN_VCA, 1.0f}});
}

// The level while the key is down and `afterMs` after it went up.
struct Heard
{
    double held;
    double after;
};

Heard keyUp(OfflineInstrument& synth, double afterMs)
{
    synth.press({69});
    synth.render(8820);
    const double held = measure::rms(synth.render(4096));
    synth.release({69});
    synth.render(static_cast<int>(afterMs * kRate / 1000.0));
    return {held, measure::rms(synth.render(4096))};
}
} // namespace

TEST(RenderedIntake, TheSustainPedalHoldsFromSixtyFourOn)
{
    // A 16 ms decay with the release switch off ends a note 300 ms after its key went up,
    // unless the pedal (controller 64) is down: from 64 on.
    const struct
    {
        int value;
        bool holds;
    } rows[] = {{63, false}, {64, true}, {127, true}, {0, false}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "controller 64 at " << row.value);
        OfflineInstrument synth;
        ASSERT_TRUE(synth.loaded()) << synth.error();
        steadyVoice(synth);
        synth.set(Param::TEMPS_DECAY_VCA, 0.15f);
        synth.warmUp();
        pedal(synth, row.value);
        const Heard heard = keyUp(synth, 300.0);
        ASSERT_GT(heard.held, 0.05);
        if (row.holds)
            EXPECT_NEAR(heard.after, heard.held, 0.02 * heard.held);
        else
            EXPECT_EQ(heard.after, 0.0);
    }
}

TEST(RenderedIntake, KeyAndChannelPressureReachTheVoicesTheyName)
{
    // Slot 1 from the aftertouch (source 5) to oscillator 1's mixer level (destination 2) at
    // full amount: pressure on the sounding key, or on the channel, changes its level; pressure
    // on another key leaves it as it was.
    const struct
    {
        const char* what;
        int status, data1, data2;
        bool changes;
    } rows[] = {
        {"channel pressure", 0xD0, 127, 0, true},
        {"key pressure on the sounding key", 0xA0, 69, 127, true},
        {"key pressure on another key", 0xA0, 60, 127, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        OfflineInstrument synth;
        ASSERT_TRUE(synth.loaded()) << synth.error();
        steadyVoice(synth);
        synth.set({{Param::TRAPPE_MODUL, 1.0f},
                   {Param::MODULATION01_INPUT, 5.0f},
                   {Param::MODULATION01_OUTPUT, 2.0f},
                   {Param::MODULATION01_AMOUNT, 1.0f}});
        synth.warmUp();
        synth.press({69});
        synth.render(8820);
        const double before = measure::rms(synth.render(4096));
        MidiBlock midi;
        midi.add(row.status, row.data1, row.data2, 0);
        sendMidi(synth, midi);
        synth.render(22050); // the pressure is smoothed toward its target
        const double under = measure::rms(synth.render(4096));
        ASSERT_GT(before, 0.01);
        if (row.changes)
            EXPECT_GT(std::fabs(decibels(under / before)), 3.0);
        else
            EXPECT_NEAR(decibels(under / before), 0.0, 0.05);
    }
}

TEST(RenderedIntake, TheLfoLockedToTheTempoSwingsAtTheHostsBeats)
{
    // The LFO through slot 1 to oscillator 1's pitch. LFO_RATE 0.5 is 2.5 Hz free (halfway from
    // 1 to 4 Hz on its curve) and one cycle a beat locked (the tempo ratio 1): 1.5 Hz at the
    // host's 90 beats a minute.
    HostAnswers answers;
    answers.timeInfo = true;
    answers.tempo = 90.0;
    const struct
    {
        float sync;
        double hz;
    } rows[] = {{0.0f, 2.5}, {1.0f, 1.5}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "LFO_SYNC " << row.sync);
        OfflineInstrument synth(answers);
        ASSERT_TRUE(synth.loaded()) << synth.error();
        steadyVoice(synth);
        synth.set({{Param::TRAPPE_MODUL, 1.0f},
                   {Param::MODULATION01_INPUT, 8.0f},
                   {Param::MODULATION01_OUTPUT, 0.0f},
                   {Param::MODULATION01_AMOUNT, 0.6f},
                   {Param::LFO_RATE, 0.5f},
                   {Param::LFO_SYNC, row.sync}});
        synth.warmUp();
        synth.press({69});
        synth.render(4410);
        const std::vector<measure::PitchPoint> track =
            measure::pitchTrack(synth.render(176400), kRate);
        EXPECT_NEAR(measure::swingRate(track, 440.0, kRate), row.hz, 0.03 * row.hz);
    }
}

namespace
{
// Milliseconds from a change of key, note 81 to note 93, until the pitch passes note 87 on its
// way, with the pedal down or up as the glide switch (the glide's own switch off).
double msToMidpoint(int pedalValue)
{
    OfflineInstrument synth;
    EXPECT_TRUE(synth.loaded()) << synth.error();
    if (!synth.loaded())
        return -1.0;
    steadyVoice(synth);
    synth.set({{Param::ON_GLIDE, 0.0f}, {Param::PEDAL_GLIDE, 1.0f}, {Param::PORTAMENTO, 0.6f}});
    synth.warmUp();
    synth.press({81});
    synth.render(8820);
    pedal(synth, pedalValue);
    synth.release({81});
    synth.press({93});
    return measure::msUntilPitchAbove(synth.render(22050), kRate, 1244.508);
}
} // namespace

TEST(RenderedIntake, ThePedalSwitchesTheGlideWhenItFollowsThePedal)
{
    // Up, the pitch jumps; down, it glides six notes of 127 in 20 glide times of 120 ms.
    const double jump = msToMidpoint(0);
    EXPECT_GE(jump, 0.0);
    EXPECT_LT(jump, 5.0);
    EXPECT_NEAR(msToMidpoint(127) - jump, 6.0 * 20.0 * 120.0 / 127.0, 1.5);
}

TEST(RenderedIntake, ThePedalSwitchesTheReleaseWhenItFollowsThePedal)
{
    // A 400 ms decay. Pedal down: the release switch is on and the note takes the decay time to
    // end, still sounding 300 ms after its key went up; up: a release of 40 ms has ended by
    // then. The pedal holds no note in either position.
    for (int value : {127, 0})
    {
        SCOPED_TRACE(testing::Message() << "controller 64 at " << value);
        OfflineInstrument synth;
        ASSERT_TRUE(synth.loaded()) << synth.error();
        steadyVoice(synth);
        synth.set({{Param::TEMPS_DECAY_VCA, 0.4f},
                   {Param::ON_RELEASE, 0.0f},
                   {Param::PEDAL_RELEASE, 1.0f}});
        synth.warmUp();
        pedal(synth, value);
        const Heard heard = keyUp(synth, 300.0);
        ASSERT_GT(heard.held, 0.05);
        if (value == 127)
        {
            EXPECT_GT(heard.after, 0.2 * heard.held);
            EXPECT_LT(heard.after, 0.6 * heard.held);
        }
        else
        {
            EXPECT_EQ(heard.after, 0.0);
        }
    }
}
