// The arpeggiator heard at the output of tessaphon.so: held keys play one note at a time, in the
// order, over the octaves and with the repeats the parameters choose, at the period of the
// speed's curve or of the host's tempo, and the hold keeps or renews the pattern once the keys
// are up. Notes are read off the pitch of the output; the expectations come from the
// arpeggiator's orders, the fifths and seventeenths the parameters are read in and the delay
// time curve the speed shares.

#include "OfflineInstrument.h"
#include "SignalMeasure.h"

#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace
{
constexpr double kRate = 44100.0;
constexpr double kStepMs = 150.0; // ARP_SPEED 0.85: the curve's 1000 v ms at v = 1 - 0.85
constexpr float kStepSpeed = 0.85f;

int frames(double ms)
{
    return static_cast<int>(ms * kRate / 1000.0);
}

int nearestNote(double hz)
{
    return static_cast<int>(std::lround(69.0 + 12.0 * std::log2(hz / 440.0)));
}

// Triangles at a steady level that end within milliseconds of their key's release (the
// release switch off: a tenth of the 16 ms decay, at least 3.5 ms), four voices, the
// arpeggiator playing as given.
void prepare(OfflineInstrument& synth, const ParameterSettings& arpeggio)
{
    synth.set(plainVoice());
    synth.set({{Param::WAVE_OSC1, 0.0f},
               {Param::CUT_OFF, 0.9f},
               {Param::TEMPS_DECAY_VCA, 0.15f},
               {Param::LEVEL_SUSTAIN_VCA, 1.0f},
               {Param::POLY_ON, 1.0f},
               {Param::NBR_VOIES, 3.0f},
               {Param::ARP_SPEED, kStepSpeed},
               {Param::ARP_PLAY, 1.0f}});
    synth.set(arpeggio);
    synth.warmUp();
}

// The note of each step, read in its middle, the first step where the keys were pressed.
std::vector<int> stepNotes(const std::vector<float>& x, double stepMs, int steps)
{
    std::vector<int> notes;
    for (int k = 0; k < steps; ++k)
    {
        const auto from = static_cast<std::size_t>(frames((k + 0.35) * stepMs));
        const auto length = static_cast<std::size_t>(frames(0.5 * stepMs));
        notes.push_back(nearestNote(measure::frequency(measure::slice(x, from, length), kRate)));
    }
    return notes;
}

// The notes that sound for at least 40 ms in all, away from the changes between them; the
// crossings either side of a silence make no note.
std::set<int> notesHeard(const std::vector<float>& x)
{
    constexpr double kLowestHz = 100.0;
    std::map<int, double> heardMs;
    const std::vector<measure::PitchPoint> track = measure::pitchTrack(x, kRate);
    for (std::size_t i = 1; i < track.size(); ++i)
        if (track[i].hz >= kLowestHz)
            heardMs[nearestNote(track[i].hz)] += 1000.0 * (track[i].at - track[i - 1].at) / kRate;
    std::set<int> notes;
    for (const auto& [note, ms] : heardMs)
        if (ms >= 40.0)
            notes.insert(note);
    return notes;
}
} // namespace

TEST(RenderedArpeggio, HeldKeysPlayInTheOrderOverTheOctavesWithTheRepeatsChosen)
{
    // ARP_MODE by fifths, from the top: up, down, up and down, random, as played; ARP_OCTAVE
    // and ARP_REPEAT by fifths, 1 to 5 each.
    const struct
    {
        const char* what;
        float mode, octaves, repeats;
        std::vector<int> keys; // in the order struck
        std::vector<int> notes;
    } rows[] = {
        {"up over two octaves", 0.9f, 0.3f, 0.0f, {60, 64, 67}, {60, 64, 67, 72, 76, 79, 60, 64}},
        {"down over two octaves", 0.7f, 0.3f, 0.0f, {60, 64, 67}, {79, 76, 72, 67, 64, 60, 79, 76}},
        {"up and down", 0.5f, 0.0f, 0.0f, {60, 64, 67}, {60, 64, 67, 64, 60, 64, 67, 64}},
        {"as played", 0.1f, 0.0f, 0.0f, {64, 60, 67}, {64, 60, 67, 64, 60, 67, 64, 60}},
        {"each octave twice", 0.9f, 0.3f, 0.3f, {60, 64, 67}, {60, 64, 67, 60, 64, 67, 72, 76, 79}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        OfflineInstrument synth;
        ASSERT_TRUE(synth.loaded()) << synth.error();
        prepare(synth, {{Param::ARP_MODE, row.mode},
                        {Param::ARP_OCTAVE, row.octaves},
                        {Param::ARP_REPEAT, row.repeats}});
        synth.press(row.keys);
        const int steps = static_cast<int>(row.notes.size());
        const std::vector<float> x = synth.render(frames(steps * kStepMs));
        EXPECT_EQ(stepNotes(x, kStepMs, steps), row.notes);
    }

    // In random order every step plays one of the keys, not always the same one.
    OfflineInstrument synth;
    ASSERT_TRUE(synth.loaded()) << synth.error();
    prepare(synth, {{Param::ARP_MODE, 0.3f}});
    synth.press({60, 64, 67});
    const std::vector<int> notes = stepNotes(synth.render(frames(12 * kStepMs)), kStepMs, 12);
    const std::set<int> played(notes.begin(), notes.end());
    EXPECT_GE(played.size(), 2u);
    for (int note : notes)
        EXPECT_TRUE(note == 60 || note == 64 || note == 67) << "note " << note;
}

TEST(RenderedArpeggio, TheStepsFollowTheSpeedsCurveOrTheHostsTempo)
{
    // Free, the period is the delay time curve at 1 - ARP_SPEED (1000 v ms below 0.5). Locked
    // to the tempo, the notes a beat are the seventeenths of 1 - ARP_SPEED from 8 down to 1,
    // then beats a note from 2 to 8: 0.38 gives 2 notes a beat, 0.26 gives 4, 0.55 a note every
    // 2 beats.
    const struct
    {
        float speed, sync;
        double tempo, periodMs;
    } rows[] = {{0.85f, 0.0f, 120.0, 150.0},
                {0.62f, 0.0f, 120.0, 380.0},
                {0.62f, 1.0f, 150.0, 60000.0 / (2.0 * 150.0)},
                {0.74f, 1.0f, 100.0, 60000.0 / (4.0 * 100.0)},
                {0.45f, 1.0f, 240.0, 2.0 * 60000.0 / 240.0}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "ARP_SPEED " << row.speed << ", ARP_SYNC " << row.sync
                                        << ", " << row.tempo << " beats a minute");
        HostAnswers answers;
        answers.timeInfo = true;
        answers.tempo = row.tempo;
        OfflineInstrument synth(answers);
        ASSERT_TRUE(synth.loaded()) << synth.error();
        prepare(synth, {{Param::ARP_SPEED, row.speed}, {Param::ARP_SYNC, row.sync}});
        synth.press({60, 67});
        const std::vector<float> x = synth.render(frames(5.5 * row.periodMs));

        // Where the pitch moves from one key to the other and stays there.
        std::vector<double> changes;
        int current = 0;
        int run = 0;
        double runStart = 0.0;
        for (const measure::PitchPoint& point : measure::pitchTrack(x, kRate))
        {
            const int note = nearestNote(point.hz);
            if (note != current && (note == 60 || note == 67))
            {
                if (run == 0)
                    runStart = point.at;
                if (++run == 5)
                {
                    if (current != 0)
                        changes.push_back(runStart);
                    current = note;
                    run = 0;
                }
            }
            else
            {
                run = 0;
            }
        }
        ASSERT_GE(changes.size(), 4u);
        const double measuredMs = 1000.0 * (changes.back() - changes.front()) /
                                  static_cast<double>(changes.size() - 1) / kRate;
        EXPECT_NEAR(measuredMs, row.periodMs, 2.0);
    }
}

TEST(RenderedArpeggio, TheHoldKeepsThePatternOrRenewsItWithANewChord)
{
    // ARP_HOLD by thirds: off, the pattern ends with its keys; held until a new chord, a key
    // struck after a pause of more than 200 ms replaces it; held, every key struck joins it.
    const struct
    {
        float hold;
        std::set<int> afterRelease, afterNewKey;
    } rows[] = {
        {0.0f, {}, {72}}, {0.5f, {60, 64, 67}, {72}}, {1.0f, {60, 64, 67}, {60, 64, 67, 72}}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "ARP_HOLD " << row.hold);
        OfflineInstrument synth;
        ASSERT_TRUE(synth.loaded()) << synth.error();
        prepare(synth, {{Param::ARP_MODE, 0.9f}, {Param::ARP_HOLD, row.hold}});
        synth.press({60, 64, 67});
        synth.render(frames(3.5 * kStepMs));
        synth.release({60, 64, 67});
        synth.render(frames(0.7 * kStepMs)); // the step that removes released keys, and its tail
        const std::vector<float> released = synth.render(frames(3.0 * kStepMs));
        EXPECT_EQ(notesHeard(released), row.afterRelease);
        if (row.afterRelease.empty())
        {
            EXPECT_EQ(measure::peak(released), 0.0);
        }
        synth.press({72});
        EXPECT_EQ(notesHeard(synth.render(frames(4.0 * kStepMs))), row.afterNewKey);
    }
}
