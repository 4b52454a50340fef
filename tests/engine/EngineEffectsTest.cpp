#include "EngineFixture.h"

#include "AllocationTracker.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
struct Stereo
{
    std::vector<float> left, right;
};

Stereo renderStereo(SynthEngine& engine, int blocks)
{
    Stereo out{std::vector<float>(static_cast<std::size_t>(blocks * kEngineBlockSize)),
               std::vector<float>(static_cast<std::size_t>(blocks * kEngineBlockSize))};
    for (int b = 0; b < blocks; ++b)
    {
        int frames = kEngineBlockSize;
        int pending = 0;
        engine.renderReplacing(out.left.data() + b * kEngineBlockSize,
                               out.right.data() + b * kEngineBlockSize, &frames, &pending);
    }
    return out;
}

void chorus(SynthEngine& engine, int on, int type = 2)
{
    sendCommand(engine, cmdChorus,
                [&](EngineMessage& m)
                {
                    m.shape = type;
                    m.rate = 0.5f;
                    m.value = 1.0f;
                    m.mix = 0.5f;
                    m.switchOn = on;
                });
}

void delay(SynthEngine& engine, float ms, float feedback, float mix, int on)
{
    for (int code : {cmdDelayLeft, cmdDelayRight})
        sendCommand(engine, code,
                    [&](EngineMessage& m)
                    {
                        m.timeMs = ms;
                        m.amount = feedback;
                        m.noteValue = 1.0f;
                        m.tempo = 120.0f;
                    });
    sendCommand(engine, cmdDelayMix,
                [&](EngineMessage& m)
                {
                    m.value = mix;
                    m.switchOn = on;
                });
}

void referenceTone(SynthEngine& engine, int on)
{
    sendCommand(engine, cmdA440Tone, [&](EngineMessage& m) { m.selector = on; });
}

double median(std::vector<double> x)
{
    std::nth_element(x.begin(), x.begin() + static_cast<long>(x.size() / 2), x.end());
    return x[x.size() / 2];
}

// 32 voices of a sawtooth through the filter, with a loudness contour that sustains and releases
// over some 400 ms, the chorus and a 5 ms delay that repeats at 0.7. The chorus has one tap, so
// that the effects' own cost stays small beside what a denormal tail would add.
std::unique_ptr<SynthEngine> patchedEngine()
{
    auto engine = makeEngine();
    for (int v = 0; v < kNumVoices; ++v)
    {
        sendCommand(*engine, cmdOsc1Wave,
                    [&](EngineMessage& m)
                    {
                        m.voice = v;
                        m.waveValue = 0.5f;
                        m.waveMix[0] = 1;
                    });
        sendCommand(*engine, cmdMixerLevel,
                    [&](EngineMessage& m)
                    {
                        m.voice = v;
                        m.index = 0;
                        m.amount = 1.0f;
                    });
        setContour(*engine, v, 1, 5.0f, 300.0f, 300.0f, 0.7f);
    }
    chorus(*engine, 1, 0);
    delay(*engine, 5.0f, 0.7f, 0.5f, 1);
    return engine;
}

double timeBlock(SynthEngine& engine)
{
    const auto start = std::chrono::steady_clock::now();
    renderBlocks(engine, 1);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

TEST(EngineEffects, InitAnswersOneWithoutMemoryAndTheEffectThenLeavesTheSoundAlone)
{
    // The engine's own init then fails (see the engine frame's tests); an effect whose init
    // failed must still never write through a missing line.
    struct Effects
    {
        ChorusEffect chorus;
        DelayEffect delay;
    };
    struct Row
    {
        const char* name;
        int (*init)(Effects&);
        void (*use)(Effects&, float*, float*); // set, process, clear and release
    };
    static const ChorusSettings chorusSettings = []
    {
        ChorusSettings s{};
        s.sampleRate = 44100.0f;
        s.block = kEngineBlockSize;
        s.depth = 0.5f;
        s.wetMix = 0.5f;
        return s;
    }();
    static const DelaySettings delaySettings{10.0f, 1.0f, 0.5f, 0, 120.0f, 0.5f};
    const Row rows[] = {
        {"chorus", [](Effects& e) { return e.chorus.init(chorusSettings); },
         [](Effects& e, float* left, float* right)
         {
             e.chorus.set(chorusSettings, chorusSetAll);
             e.chorus.process(left, right);
             e.chorus.clear();
             e.chorus.release();
         }},
        {"delay", [](Effects& e) { return e.delay.init(44100, kEngineBlockSize); },
         [](Effects& e, float* left, float* right)
         {
             e.delay.set(delaySettings, delaySetLeft);
             e.delay.set(delaySettings, delaySetMix);
             e.delay.process(left, right);
             e.delay.clear();
             e.delay.release();
         }},
    };
    for (const Row& row : rows)
    {
        std::size_t needed = 0;
        {
            Effects effects;
            const std::size_t before = allocation::nothrowCount();
            ASSERT_EQ(row.init(effects), 0) << row.name;
            needed = allocation::nothrowCount() - before;
        }
        ASSERT_GT(needed, 0u) << row.name;
        for (std::size_t failing = 0; failing < needed; ++failing)
        {
            SCOPED_TRACE(testing::Message()
                         << row.name << ", allocation " << failing << " of " << needed);
            Effects effects;
            allocation::failNothrowAfter(failing);
            const int result = row.init(effects);
            allocation::stopFailing();
            EXPECT_EQ(result, 1);
            std::vector<float> left(kEngineBlockSize, 0.25f), right(kEngineBlockSize, -0.5f);
            row.use(effects, left.data(), right.data());
            EXPECT_EQ(left, std::vector<float>(kEngineBlockSize, 0.25f));
            EXPECT_EQ(right, std::vector<float>(kEngineBlockSize, -0.5f));
        }
    }
}

TEST(EngineEffects, SwitchingAnEffectOffOrResettingTheVoicesSilencesItsLines)
{
    // The reference tone fills the lines; once it stops, what is left in them still sounds
    // unless the lines were cleared.
    enum class Effect
    {
        Chorus,
        Delay
    };
    enum class Way
    {
        Nothing,
        SwitchOffAndOn,
        ResetVoices
    };
    struct Row
    {
        const char* name;
        Effect effect;
        Way way;
    };
    const Row rows[] = {
        {"chorus left alone", Effect::Chorus, Way::Nothing},
        {"chorus switched off and on", Effect::Chorus, Way::SwitchOffAndOn},
        {"chorus, voices reset", Effect::Chorus, Way::ResetVoices},
        {"delay left alone", Effect::Delay, Way::Nothing},
        {"delay switched off and on", Effect::Delay, Way::SwitchOffAndOn},
        {"delay, voices reset", Effect::Delay, Way::ResetVoices},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto engine = makeEngine();
        const auto effect = [&](int on)
        {
            if (row.effect == Effect::Chorus)
                chorus(*engine, on);
            else
                delay(*engine, 300.0f, 0.9f, 1.0f, on);
        };
        effect(1);
        referenceTone(*engine, 1);
        renderBlocks(*engine, 500);
        referenceTone(*engine, 0);
        if (row.way == Way::SwitchOffAndOn)
        {
            effect(0);
            effect(1);
        }
        else if (row.way == Way::ResetVoices)
            engine->resetVoices();
        const Stereo after = renderStereo(*engine, 1000);
        if (row.way == Way::Nothing)
        {
            EXPECT_GT(measure::peak(after.left), 0.01);
            EXPECT_GT(measure::peak(after.right), 0.01);
        }
        else
        {
            EXPECT_EQ(measure::peak(after.left), 0.0);
            EXPECT_EQ(measure::peak(after.right), 0.0);
        }
    }
}

TEST(EngineEffects, ThirtyTwoReleasedVoicesThroughChorusAndDelayNeverSlowDown)
{
    // Denormal numbers in a decaying tail slow every block they pass through. 32 voices are
    // held, released and left to ring out through the chorus and a short delay whose repeats
    // decay into the denormal range about a second after the voices end. While the voices
    // release, each stretch of blocks is timed against the same run's held blocks; once they
    // are idle, against an engine of the same patch that never played, whose blocks are timed
    // in turn with them. On a busy machine the median over five runs of each stretch's median
    // stays within twice its reference.
    constexpr int kRuns = 5;
    constexpr int kHeldBlocks = 200;
    constexpr int kAfterBlocks = 3000;
    constexpr int kStretch = 25;
    constexpr int kStretches = kAfterBlocks / kStretch;
    std::vector<std::vector<double>> ratios(kStretches);
    int idleFrom = -1;
    for (int run = 0; run < kRuns; ++run)
    {
        auto played = patchedEngine();
        auto reference = patchedEngine();
        const auto keys = [&](int32_t selector)
        {
            for (int v = 0; v < kNumVoices; ++v)
                sendCommand(*played, cmdNoteEvent,
                            [&](EngineMessage& m)
                            {
                                m.selector = selector;
                                m.note = 36 + v;
                                m.velocity = 100;
                            });
        };
        keys(kNoteOnEvent);
        std::vector<double> held;
        for (int b = 0; b < kHeldBlocks; ++b)
            held.push_back(timeBlock(*played));
        // The first held blocks are the attack; the later ones cost what a releasing one does.
        const double heldMedian =
            median(std::vector<double>(held.begin() + kHeldBlocks / 2, held.end()));
        keys(kNoteOffEvent);
        std::vector<double> times, references;
        int idle = -1;
        for (int b = 0; b < kAfterBlocks; ++b)
        {
            times.push_back(timeBlock(*played));
            references.push_back(timeBlock(*reference));
            bool anyPlaying = false;
            for (int v = 0; v < kNumVoices; ++v)
                anyPlaying = anyPlaying || played->voiceState(v) == kVoicePlaying;
            if (!anyPlaying && idle < 0)
                idle = b + 1;
        }
        ASSERT_GT(idle, kStretch) << "the voices ended at once";
        ASSERT_LT(idle, kAfterBlocks / 2) << "the voices never ended";
        if (run == 0)
            idleFrom = idle;
        ASSERT_EQ(idle, idleFrom); // the engine is deterministic
        for (int j = 0; j < kStretches; ++j)
        {
            const auto from = times.begin() + j * kStretch;
            const double t = median(std::vector<double>(from, from + kStretch));
            const auto ref = references.begin() + j * kStretch;
            const bool releasing = j * kStretch < idle;
            ratios[static_cast<std::size_t>(j)].push_back(
                t / (releasing ? heldMedian : median(std::vector<double>(ref, ref + kStretch))));
        }
    }
    for (int j = 0; j < kStretches; ++j)
    {
        EXPECT_LE(median(ratios[static_cast<std::size_t>(j)]), 2.0)
            << "blocks " << j * kStretch << " to " << (j + 1) * kStretch - 1
            << " after the release (voices idle from " << idleFrom << ")";
    }
}
