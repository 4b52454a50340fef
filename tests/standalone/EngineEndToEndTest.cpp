// The program's engine from MIDI in to sound out, as a user plays it: tessaphon.so hosted by
// Application on a JACK server of the test's own, notes and clock from a JACK MIDI client,
// the output recorded from the program's ports.

#include "FrequencyAnalysis.h"
#include "HostDriver.h"
#include "SignalMeasure.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int kRate = 44100;

std::vector<unsigned char> noteOn(int key, int velocity, int channel = 0)
{
    return {static_cast<unsigned char>(0x90 | channel), static_cast<unsigned char>(key),
            static_cast<unsigned char>(velocity)};
}

std::vector<unsigned char> noteOff(int key, int channel = 0)
{
    return {static_cast<unsigned char>(0x80 | channel), static_cast<unsigned char>(key), 0};
}

double dbfs(const std::vector<float>& x)
{
    return measure::decibels(std::max(measure::peak(x), 1e-12));
}
} // namespace

TEST(EngineEndToEnd, ANoteFromJackMidiSoundsAt440HzAndFallsSilentAfterItsRelease)
{
    HostDriver host(kRate, 256);
    if (!host.available())
        GTEST_SKIP() << host.why();
    ASSERT_GE(host.loadTessaphon(), 0);
    const long on = kRate / 10;
    const long off = on + kRate / 2;
    // The release lasts well under 0.3 s. A play during which the server ran late (a busy
    // machine) may have moved its MIDI and is played again.
    HostRecording out;
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        out = host.play({{on, 0, noteOn(69, 100)}, {off, 0, noteOff(69)}}, off + kRate / 2);
        if (out.xruns == 0)
            break;
    }
    const long at = out.firstEventAt; // the note on
    ASSERT_GT(at, 0);
    for (const std::vector<float>* channel : {&out.left, &out.right})
    {
        EXPECT_LT(dbfs(measure::slice(*channel, 0, size_t(at))), -80.0); // before the note
        const std::vector<float> held = measure::slice(*channel, size_t(at + kRate / 10), 16384);
        EXPECT_GT(measure::rms(held), 0.01);
        EXPECT_NEAR(measure::cents(spectrum::peakFrequency(held, 440.0, kRate), 440.0), 0.0, 5.0);
        EXPECT_LT(measure::peak(*channel), 1.0);
        const std::vector<float> after =
            measure::slice(*channel, channel->size() - kRate / 5, kRate / 5);
        EXPECT_LT(dbfs(after), -80.0);
    }
}

TEST(EngineEndToEnd, MidiClockAt120BeatsAMinuteIsTheTempoTheInstrumentIsTold)
{
    HostDriver host(kRate, 64);
    if (!host.available())
        GTEST_SKIP() << host.why();
    const int slot = host.loadTessaphon();
    ASSERT_GE(slot, 0);
    VstInstrument& instrument = *host.application().instrument(slot);
    EXPECT_EQ(hostCallback(instrument.effect(), audioMasterGetTime, 0, 0, nullptr, 0.0f), 0);

    // 24 clocks a beat, three beats' worth: wherever the count of 24 stands when they begin,
    // two 24th clocks of this play measure a beat. A server that ran late may have lost or
    // moved a clock, and a play spoiled so is played again.
    std::vector<TimedMidi> clocks;
    const double framesPerClock = kRate * 60.0 / 120.0 / 24.0;
    for (int i = 0; i < 72; ++i)
        clocks.push_back({std::lround(i * framesPerClock), 0, {0xF8}});
    const VstTimeInfo* time = nullptr;
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const int xruns = host.play(clocks, std::lround(72 * framesPerClock), 1).xruns;
        time = reinterpret_cast<const VstTimeInfo*>(
            hostCallback(instrument.effect(), audioMasterGetTime, 0, 0, nullptr, 0.0f));
        if (xruns == 0 || (time != nullptr && std::fabs(time->tempo - 120.0) < 1.2))
            break;
    }
    ASSERT_NE(time, nullptr);
    EXPECT_NE(time->flags & kVstTempoValid, 0);
    EXPECT_NEAR(time->tempo, 120.0, 1.2);
}

TEST(EngineEndToEnd, TwoInstrumentsAddUpInTheSameOutputs)
{
    HostDriver host(kRate, 256);
    if (!host.available())
        GTEST_SKIP() << host.why();
    Application& app = host.application();
    const int first = host.loadTessaphon();
    const int second = host.loadTessaphon();
    ASSERT_EQ(second, first + 1);
    app.setMidiChannel(first, 1);
    app.setMidiChannel(second, 2);

    // Each instrument alone, then both at once, each on its own channel and key.
    auto play = [&](bool a, bool b)
    {
        // The notes start a little after the play does, as in the other plays here: an event
        // at its very first frame can meet MIDI ports that are still being connected.
        const long on = kRate / 20;
        std::vector<TimedMidi> events;
        if (a)
            events.push_back({on, 0, noteOn(69, 100, 0)});
        if (b)
            events.push_back({on, 0, noteOn(76, 100, 1)});
        events.push_back({on + kRate * 35 / 100, 0, noteOff(69, 0)});
        events.push_back({on + kRate * 35 / 100, 0, noteOff(76, 1)});
        // Silent again before the next play; a play during which the server ran late (a busy
        // machine) may have lost its MIDI and is played again.
        HostRecording out;
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            out = host.play(events, on + kRate * 7 / 10);
            if (out.xruns == 0 && out.firstEventAt >= 0)
                break;
        }
        EXPECT_GE(out.firstEventAt, 0);
        return measure::slice(out.left, size_t(std::max(out.firstEventAt, 0L) + kRate / 10), 8192);
    };
    const double a = 440.0;
    const double b = 440.0 * std::pow(2.0, 7.0 / 12.0);
    const std::vector<float> onlyFirst = play(true, false);
    const std::vector<float> onlySecond = play(false, true);
    const std::vector<float> both = play(true, true);
    const double firstAlone = spectrum::amplitudeAt(onlyFirst, a, kRate);
    const double secondAlone = spectrum::amplitudeAt(onlySecond, b, kRate);
    ASSERT_GT(firstAlone, 0.01);
    ASSERT_GT(secondAlone, 0.01);
    EXPECT_LT(spectrum::amplitudeAt(onlyFirst, b, kRate), firstAlone / 100);
    EXPECT_NEAR(measure::decibels(spectrum::amplitudeAt(both, a, kRate) / firstAlone), 0.0, 0.5);
    EXPECT_NEAR(measure::decibels(spectrum::amplitudeAt(both, b, kRate) / secondAlone), 0.0, 0.5);
}
