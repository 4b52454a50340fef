// tessaphon.so played through the offline host while a careless host, user or attacker hands it
// values no knob can give: every parameter and every chunk slot at huge, negative and
// non-numeric values, random chunks, non-numeric input samples and sample rates no card runs
// at. Every render must finish in bounded time with finite samples whose peaks stay where the
// instrument's own values can take them.

#include "InstrumentHarness.h"
#include "OfflineInstrument.h"
#include "SignalMeasure.h"
#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr int kFrames = 2048;
constexpr int kChunkBytes = 740;
constexpr int kChunkSlots = 148;
const std::vector<int> kChord = {48, 55, 60, 64};

// Every parameter at 0 or 1, with the chorus and the delay on, peaks below 2 in the sum of the
// two channels (measured: 1.3); 4 leaves room for chaotic pans, and is far below the peaks of
// 1e4 to 1e38 that unbounded values gave.
constexpr double kNormalPeak = 4.0;
// A render of 2048 frames takes milliseconds; a value that makes a loop run away takes hours.
constexpr double kBoundedSeconds = 5.0;

const float kHostileValues[] = {1e30f, -1e30f, 1000.0f, 3.4e38f,
                                std::numeric_limits<float>::quiet_NaN()};

std::vector<int> everyParameter()
{
    std::vector<int> ids;
    for (int id = 0; id <= Param::MODULATION06_AMOUNT; ++id)
        ids.push_back(id);
    for (int id = Param::ON_GLIDE; id <= Param::MODULATION06_INPUT; ++id)
        ids.push_back(id);
    return ids;
}

// Chorus and delay on, so that their rates and times are heard.
void effectsOn(OfflineInstrument& synth)
{
    synth.set({{Param::ON_CHORUS, 1.0f}, {Param::ON_DELAI, 1.0f}, {Param::DRY_WET_DELAI, 0.5f}});
}

struct Played
{
    std::vector<float> out;
    double seconds;
};

Played playChord(OfflineInstrument& synth)
{
    const auto start = std::chrono::steady_clock::now();
    synth.press(kChord);
    Played played{synth.render(kFrames), 0.0};
    synth.release(kChord);
    const std::vector<float> tail = synth.render(kFrames / 2);
    played.out.insert(played.out.end(), tail.begin(), tail.end());
    played.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return played;
}

void expectSane(const Played& played)
{
    EXPECT_TRUE(measure::allFinite(played.out));
    EXPECT_LT(measure::peak(played.out), kNormalPeak);
    EXPECT_LT(played.seconds, kBoundedSeconds);
}

std::vector<unsigned char> chunkWithSlot(std::vector<unsigned char> chunk, int slot, float value)
{
    std::memcpy(chunk.data() + 4 * slot, &value, sizeof value);
    return chunk;
}
} // namespace

TEST(HostileInput, EveryParameterAtAnyValueRendersFiniteAndBounded)
{
    OfflineInstrument synth;
    ASSERT_TRUE(synth.loaded()) << synth.error();
    effectsOn(synth);
    const std::vector<unsigned char> base = synth.chunk();
    for (int id : everyParameter())
    {
        for (float value : kHostileValues)
        {
            SCOPED_TRACE(testing::Message() << "parameter " << id << " at " << value);
            synth.restore(base);
            synth.set(id, value);
            const float stored = synth.offlineHost().getParameter(id);
            EXPECT_TRUE(std::isfinite(stored));
            EXPECT_TRUE(stored >= 0.0f && stored <= 38.0f) << stored;
            expectSane(playChord(synth));
        }
    }
}

TEST(HostileInput, EveryChunkSlotAtAnyValueRendersFiniteAndBounded)
{
    OfflineInstrument synth;
    ASSERT_TRUE(synth.loaded()) << synth.error();
    effectsOn(synth);
    const std::vector<unsigned char> base = synth.chunk();
    for (int slot = 0; slot < kChunkSlots; ++slot)
    {
        for (float value : kHostileValues)
        {
            SCOPED_TRACE(testing::Message() << "slot " << slot << " at " << value);
            synth.restore(chunkWithSlot(base, slot, value));
            // What the instrument keeps is a number inside what a parameter can hold.
            float kept = 0.0f;
            std::memcpy(&kept, synth.chunk().data() + 4 * slot, sizeof kept);
            EXPECT_TRUE(std::isfinite(kept) && kept >= 0.0f && kept <= 38.0f) << kept;
            expectSane(playChord(synth));
        }
    }
}

TEST(HostileInput, RandomChunksRenderFiniteAndBounded)
{
    OfflineInstrument synth;
    ASSERT_TRUE(synth.loaded()) << synth.error();
    std::mt19937 random(21);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n = 0; n < 200; ++n)
    {
        SCOPED_TRACE(testing::Message() << "random chunk " << n);
        std::vector<unsigned char> chunk(kChunkBytes);
        for (unsigned char& b : chunk)
            b = static_cast<unsigned char>(byte(random));
        synth.restore(chunk);
        expectSane(playChord(synth));
    }
}

// The chorus speed far above its range, from the host's automation and from a chunk, with the
// chorus on: the chorus runs at its highest speed, 5 Hz, and the render keeps real time.
TEST(HostileInput, AChorusSpeedFarAboveItsRangeNeitherHangsNorRunsAway)
{
    for (const bool fromChunk : {false, true})
    {
        SCOPED_TRACE(fromChunk ? "chunk" : "parameter");
        OfflineInstrument synth;
        ASSERT_TRUE(synth.loaded()) << synth.error();
        effectsOn(synth);
        for (float speed : {1e8f, 1e20f, 3.4e38f})
        {
            if (fromChunk)
                synth.restore(
                    chunkWithSlot(synth.chunk(), parameterSlot(Param::SPEED_CHORUS), speed));
            else
                synth.set(Param::SPEED_CHORUS, speed);
            EXPECT_EQ(synth.offlineHost().getParameter(Param::SPEED_CHORUS), 1.0f);
            expectSane(playChord(synth));
        }
    }
}

// Input samples that are no numbers, with the external input routed into the voices: they
// count as silence, so the output stays finite and the next good input is heard at once.
TEST(HostileInput, NonFiniteInputSamplesAreSilence)
{
    OfflineInstrument synth;
    ASSERT_TRUE(synth.loaded()) << synth.error();
    synth.set({{Param::ON_EXT, 1.0f},
               {Param::LEVEL_EXT, 1.0f},
               {Param::ON_OSC1, 0.0f},
               {Param::ON_OSC2, 0.0f},
               {Param::CUT_OFF, 1.0f}});
    synth.warmUp();
    synth.press({60});
    std::vector<float> poisoned(4096, std::numeric_limits<float>::quiet_NaN());
    for (std::size_t i = 0; i < poisoned.size(); i += 3)
        poisoned[i] = std::numeric_limits<float>::infinity();
    const std::vector<float> during = synth.render(poisoned);
    std::vector<float> tone(8192);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.25f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * i / 44100.0));
    const std::vector<float> after = synth.render(tone);
    EXPECT_TRUE(measure::allFinite(during));
    EXPECT_TRUE(measure::allFinite(after));
    EXPECT_LT(measure::peak(during), 1e-3);
    EXPECT_GT(measure::toneAmplitude(measure::slice(after, 4096, 4096), 440.0, 44100.0), 0.01);
}

// Sample rates no card runs at are ignored: the output keeps the level and pitch of the rate
// before.
TEST(HostileInput, NonsenseSampleRatesLeaveTheSoundAsAt44100)
{
    const auto playTone = [](OfflineInstrument& synth)
    {
        synth.press({69});
        const std::vector<float> out = synth.render(16384);
        synth.release({69});
        synth.render(44100);
        return out;
    };
    OfflineInstrument reference;
    ASSERT_TRUE(reference.loaded()) << reference.error();
    reference.warmUp();
    const std::vector<float> good = playTone(reference);
    const double goodRms = measure::rms(measure::slice(good, 4096, 8192));
    const double goodPitch = measure::frequency(measure::slice(good, 4096, 8192), 44100.0);

    for (float rate : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(testing::Message() << "rate " << rate);
        OfflineInstrument synth;
        ASSERT_TRUE(synth.loaded()) << synth.error();
        synth.offlineHost().dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        synth.warmUp();
        const std::vector<float> out = playTone(synth);
        EXPECT_TRUE(measure::allFinite(out));
        EXPECT_LT(measure::peak(out), kNormalPeak);
        const std::vector<float> steady = measure::slice(out, 4096, 8192);
        EXPECT_NEAR(measure::rms(steady), goodRms, 0.1 * goodRms);
        EXPECT_NEAR(measure::frequency(steady, 44100.0), goodPitch, 1.0);
    }
}

// A flood of note-ons fills the event queue; the note-offs that follow in the same block still
// get in, ahead of the note-ons they push out, so every key is released and the voices fall
// silent within their release time.
TEST(HostileInput, ANoteFloodFollowedByItsNoteOffsEndsInSilence)
{
    constexpr int kKeys = 40;
    OfflineInstrument synth;
    ASSERT_TRUE(synth.loaded()) << synth.error();
    synth.warmUp();
    MidiBlock midi;
    for (int n = 0; n < 5000; ++n)
        midi.noteOn(40 + n % kKeys, 100, 0);
    for (int key = 40; key < 40 + kKeys; ++key)
        midi.noteOff(key, 0);
    synth.offlineHost().dispatch(effProcessEvents, 0, 0, midi.events());
    const std::vector<float> flood = synth.render(8192);
    EXPECT_GT(measure::rms(measure::slice(flood, 0, 2048)), 1e-3); // the keys did sound
    // The default release is short; a second covers it many times over.
    const std::vector<float> after = synth.render(44100);
    EXPECT_TRUE(measure::allFinite(after));
    EXPECT_LT(measure::peak(measure::slice(after, 44100 - 4096, 4096)), 1e-4);
}
