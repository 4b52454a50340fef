/*
 * Compares the mixer's buses with references rebuilt from the sources' own blocks, from a
 * saturator run separately, or from the same voice rendered alone. Most tests play a whole engine:
 * they send commands, render until the levels have settled, then read source and bus records after
 * the same rendered block, so that sample n of one belongs to sample n of the other. The others
 * drive a bare mixer on buffers they own: init comes first, then outputs, inputs, levels and voice
 * states, then processing. Levels glide to their targets, so exact comparisons wait for the glide
 * to end, while the glide tests watch it on purpose.
 */
#include "EngineFixture.h"
#include "OversampledSaturator.h"

#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// An engine stacking every voice on one note (so every voice renders), oscillators 1 and 2 on
// saws and every mixer level 0 until a test sets it.
std::unique_ptr<SynthEngine> mixingEngine()
{
    auto engine = makeEngine();
    sendCommand(*engine, cmdDrift, [](EngineMessage& m) { m.fineRatio = 0.0f; });
    sendCommand(*engine, cmdVoiceMode, [](EngineMessage& m) { m.voiceMode = 5; });
    // The wave commands address one voice at a time. Oscillator 3 is set as well, since some tests
    // feed it to channel 2 or, through a connection, to channel 5.
    for (int v = 0; v < kNumVoices; ++v)
        for (int code : {cmdOsc1Wave, cmdOsc2Wave, cmdOsc3Wave})
            sendCommand(*engine, code,
                        [&](EngineMessage& m)
                        {
                            m.voice = v;
                            m.waveValue = 0.5f;
                            m.waveMix[0] = 1;
                        });
    // The voice mode set above makes this single note start every voice, so a test may read
    // whichever voice it likes.
    sendCommand(*engine, cmdNoteEvent,
                [](EngineMessage& m)
                {
                    m.selector = kNoteOnEvent;
                    m.note = 69;
                    m.velocity = 100;
                });
    return engine;
}

// Gives one channel the same target level in every voice, as the command reaches a single voice.
// The mixer glides to the target, so a caller that compares settled samples must render past the
// glide first.
void level(SynthEngine& engine, int channel, float value)
{
    for (int v = 0; v < kNumVoices; ++v)
        sendCommand(engine, cmdMixerLevel,
                    [&](EngineMessage& m)
                    {
                        m.voice = v;
                        m.index = channel;
                        m.amount = value;
                    });
}

// Copies samples 0 to block - 1 and leaves out the history that lies before data. The copy keeps
// its values while later blocks are rendered.
std::vector<float> blockOf(const SignalRecord& r)
{
    return std::vector<float>(r.data, r.data + r.block);
}
} // namespace

// Each row rebuilds a bus as the sum of its sources times their levels. In the first row, a sample
// where oscillator 1 is 0.4 and oscillator 2 is -0.2 must give 0.5 * 0.4 - 0.25 * 0.2 = 0.15.
TEST(VoiceMixer, EachBusIsTheSumOfItsChannelsAtTheirLevels)
{
    struct Term
    {
        int channel;
        // Sent to the mixer for channels below 5 only. For channels 5 and 6 it states what the
        // modulation mix must produce: a mix of 0.3 gives 0.7 and 0.3.
        float level;
        int32_t source;
    };
    struct Row
    {
        int32_t bus;
        float modMix; // sets channel 5 to 1 - the mix and channel 6 to the mix, every block
        std::vector<Term> terms;
    };
    const Row rows[] = {
        {srcMixerBusA, 0.0f, {{0, 0.5f, srcOsc1}, {1, 0.25f, srcOsc2}}},
        // Above 0.9 through an oscillator channel: only the external input sets the overload flag.
        {srcMixerBusA, 0.0f, {{2, 2.0f, srcOsc3}}},
        {srcMixerBusA, 0.0f, {{3, 0.6f, srcNoise}}},
        {srcMixerBusB, 0.3f, {{5, 0.7f, srcOsc3}, {6, 0.3f, srcNoise}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "channel " << row.terms[0].channel);
        // A new engine for each row, so that no level or connection of the row before adds to the
        // bus.
        auto engine = mixingEngine();
        sendCommand(*engine, cmdModSection, [&](EngineMessage& m) { m.modMix = row.modMix; });
        for (const Term& t : row.terms)
        {
            // Channels 0 to 4 need only a level here. Channels 5 and 6 get theirs from the
            // modulation mix, but their source has to be connected, voice by voice.
            if (t.channel < 5)
            {
                level(*engine, t.channel, t.level);
            }
            else
            {
                for (int v = 0; v < kNumVoices; ++v)
                {
                    ASSERT_EQ(engine->connectMod(t.source, dstMixerIn0 + t.channel, v), 0);
                }
            }
        }
        if (row.bus == srcMixerBusB) // bus B is mixed while something takes it
        {
            for (int v = 0; v < kNumVoices; ++v)
                ASSERT_EQ(engine->connectMod(srcMixerBusB, dstFilterModSection, v), 0);
        }
        renderBlocks(*engine, 200); // past the 5 ms level glide
        double busPeak = 0.0;
        // Peaks over all 20 blocks. They show afterwards that each source really sounded, because
        // a silent source would match a silent bus.
        std::vector<double> inputPeaks(row.terms.size(), 0.0);
        for (int b = 0; b < 20; ++b)
        {
            renderBlocks(*engine, 1);
            const std::vector<float> bus = blockOf(engine->peekSource(row.bus, 3));
            std::vector<float> expected(kEngineBlockSize, 0.0f);
            for (std::size_t i = 0; i < row.terms.size(); ++i)
            {
                const std::vector<float> in = blockOf(engine->peekSource(row.terms[i].source, 3));
                inputPeaks[i] = std::max(inputPeaks[i], measure::peak(in));
                for (int n = 0; n < kEngineBlockSize; ++n)
                    expected[n] += row.terms[i].level * in[n];
            }
            // Equal within 4 units in the last place, not bit for bit, which leaves room for
            // rounding in the sums.
            for (int n = 0; n < kEngineBlockSize; ++n)
                ASSERT_FLOAT_EQ(bus[n], expected[n]) << "block " << b << " sample " << n;
            busPeak = std::max(busPeak, measure::peak(bus));
        }
        for (double peak : inputPeaks)
            EXPECT_GT(peak, 0.2);
        // Applies to the row at level 2.0 alone: its bus must pass 1.0, so that the clear overload
        // flag below is tested against a loud bus.
        if (row.terms[0].level > 1.0f)
        {
            EXPECT_GT(busPeak, 1.0);
        }
        EXPECT_EQ(engine->takeOverload(), 0);
    }
}

TEST(VoiceMixer, ALevelStepGlidesWithAFiveMillisecondTimeConstant)
{
    auto engine = mixingEngine();
    // The voices already sound at level 0 when the step comes, so the glide starts from 0 and
    // sample 0 below is the first one after the step.
    renderBlocks(*engine, 20);
    level(*engine, 0, 1.0f);
    std::vector<float> bus, osc;
    for (int b = 0; b < 10; ++b)
    {
        renderBlocks(*engine, 1);
        const std::vector<float> a = blockOf(engine->peekSource(srcMixerBusA, 0));
        const std::vector<float> o = blockOf(engine->peekSource(srcOsc1, 0));
        bus.insert(bus.end(), a.begin(), a.end());
        osc.insert(osc.end(), o.begin(), o.end());
    }
    // The smoothed level at samples where the oscillator is well away from zero follows
    // 1 - e^(-t / 5 ms): about 1 - 1/e after 5 ms.
    const double coefficient = 1.0 - std::exp(-1.0 / (0.005 * 44100.0));
    int checked = 0;
    // The bus carries oscillator 1 alone, so bus / osc is the smoothed level itself. It has moved
    // once by the first sample, hence n + 1: the coefficient is about 0.00452, which is also the
    // level expected at n = 0.
    for (std::size_t n = 0; n < bus.size(); ++n)
    {
        // Near a zero crossing the division would magnify rounding errors beyond the tolerance.
        if (std::fabs(osc[n]) < 0.2f)
            continue;
        const double expected = 1.0 - std::pow(1.0 - coefficient, static_cast<double>(n + 1));
        EXPECT_NEAR(bus[n] / osc[n], expected, 1e-4) << "sample " << n;
        ++checked;
    }
    // Without this the test would pass even if every sample had been skipped.
    EXPECT_GT(checked, 100);
    // Checks the formula rather than the mixer: 220.5 samples are 5 ms at 44100 Hz, where the
    // level is 1 - 1/e, about 0.632.
    EXPECT_NEAR(1.0 - std::pow(1.0 - coefficient, 220.5), 1.0 - std::exp(-1.0), 1e-3);
}

TEST(VoiceMixer, BusBMixesChannelsFiveAndSixApartFromBusA)
{
    auto engine = mixingEngine();
    level(*engine, 0, 1.0f);
    for (int v = 0; v < kNumVoices; ++v)
    {
        ASSERT_EQ(engine->connectMod(srcOsc3, dstMixerIn0 + 5, v), 0);
        // Bus B is mixed while something takes it.
        ASSERT_EQ(engine->connectMod(srcMixerBusB, dstFilterModSection, v), 0);
    }
    // The voice loop sets channel 5 to 1 - the modulation mix (0) every block.
    renderBlocks(*engine, 200);
    // Both buses are read from the same block with both sources sounding, so a channel that leaked
    // into the other bus would show as a difference.
    const std::vector<float> busA = blockOf(engine->peekSource(srcMixerBusA, 1));
    const std::vector<float> busB = blockOf(engine->peekSource(srcMixerBusB, 1));
    const std::vector<float> osc1 = blockOf(engine->peekSource(srcOsc1, 1));
    const std::vector<float> osc3 = blockOf(engine->peekSource(srcOsc3, 1));
    for (int n = 0; n < kEngineBlockSize; ++n)
    {
        ASSERT_FLOAT_EQ(busA[n], osc1[n]) << "sample " << n;
        ASSERT_FLOAT_EQ(busB[n], osc3[n]) << "sample " << n;
    }
}

TEST(VoiceMixer, WithEveryLevelAtZeroBusAIsSilent)
{
    auto engine = mixingEngine();
    renderBlocks(*engine, 50);
    EXPECT_EQ(measure::peak(blockOf(engine->peekSource(srcMixerBusA, 0))), 0.0);
    // The oscillator must be audible, or the silent bus would say nothing about the levels.
    EXPECT_GT(measure::peak(blockOf(engine->peekSource(srcOsc1, 0))), 0.3);
}

TEST(VoiceMixer, AChannelLongSilentAddsIntoItsBusAgainOnceItsLevelRises)
{
    auto engine = mixingEngine();
    renderBlocks(*engine, 50); // channel 1 rests at level 0
    level(*engine, 1, 1.0f);
    // Long enough for the glide from 0 to end at 1, where the bus has to equal the oscillator.
    renderBlocks(*engine, 200);
    const std::vector<float> busA = blockOf(engine->peekSource(srcMixerBusA, 2));
    const std::vector<float> osc2 = blockOf(engine->peekSource(srcOsc2, 2));
    EXPECT_GT(measure::peak(osc2), 0.3);
    for (int n = 0; n < kEngineBlockSize; ++n)
        ASSERT_FLOAT_EQ(busA[n], osc2[n]) << "sample " << n;
}

// The factor is 10^(2 s) with s limited to 1.1, so 0.001 becomes 0.001 * 158.5 = 0.158. With s
// left at 2 it would be 0.001 * 10^4 = 10, far outside the tolerance.
TEST(VoiceMixer, LevelModulationScalesTheLevelByUpToTenToThe2Point2)
{
    auto engine = mixingEngine();
    level(*engine, 0, 0.001f);
    // Wheel and expression both at 1: a sum of 2, held at 1.1.
    sendCommand(*engine, cmdModWheel, [](EngineMessage& m) { m.wheel = 1.0f; });
    sendCommand(*engine, cmdExpression, [](EngineMessage& m) { m.wheel = 1.0f; });
    for (int v = 0; v < kNumVoices; ++v)
    {
        engine->connectMod(srcWheel, dstMixerLevel0, v);
        engine->connectMod(srcExpression, dstMixerLevel0, v);
    }
    renderBlocks(*engine, 3000);
    const std::vector<float> bus = blockOf(engine->peekSource(srcMixerBusA, 0));
    const std::vector<float> osc = blockOf(engine->peekSource(srcOsc1, 0));
    for (int n = 0; n < kEngineBlockSize; ++n)
    {
        if (std::fabs(osc[n]) > 0.2f)
        {
            EXPECT_NEAR(bus[n] / osc[n], 0.001 * std::pow(10.0, 2.2), 1e-3) << "sample " << n;
        }
    }
}

TEST(VoiceMixer, TheExternalInputLightsTheOverloadLampAndIsHeldWithinFour)
{
    struct Row
    {
        float input;
        int overload;
        float busPeak;
    };
    // 0.5 stays below the overload threshold of 0.9, 0.95 passes it but reaches the bus unchanged,
    // and 6.0 both sets the flag and is cut to 4.
    const Row rows[] = {{0.5f, 0, 0.5f}, {0.95f, 1, 0.95f}, {6.0f, 1, 4.0f}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "input " << row.input);
        auto engine = mixingEngine();
        level(*engine, 4, 1.0f);
        renderBlocks(*engine, 300);
        // Taking the flag here shows that settling did not set it, so a flag found later comes
        // from the input.
        EXPECT_EQ(engine->takeOverload(), 0);
        const std::vector<float> in(4 * kEngineBlockSize, row.input);
        // The first two rendered blocks use up what the FIFO held at the start and the third
        // carries this input. Four blocks are fed, so it does not run dry.
        engine->feedInput(in.data(), nullptr, static_cast<int>(in.size()));
        renderBlocks(*engine, 3); // the input FIFO starts two blocks deep
        EXPECT_FLOAT_EQ(
            static_cast<float>(measure::peak(blockOf(engine->peekSource(srcMixerBusA, 0)))),
            row.busPeak);
        EXPECT_EQ(engine->takeOverload(), row.overload);
        // Taking the flag also clears it, so a second call answers 0 even after an overload.
        EXPECT_EQ(engine->takeOverload(), 0);
    }
}

TEST(VoiceMixer, AVoiceThatStopsHasEveryChannelCleared)
{
    VoiceMixer mixer;
    MixerSettings s{};
    s.voiceCount = kNumVoices;
    s.block = kEngineBlockSize;
    s.history = 9;
    ASSERT_EQ(mixer.init(s, mixSetVoiceCount, 44100), 0);
    float samples[9 + kEngineBlockSize];
    std::fill(std::begin(samples), std::end(samples), 0.5f);
    // data points 9 samples into the array, which makes data[-9] to data[-1] valid history.
    SignalRecord input{0, 0, samples + 9, 9, kEngineBlockSize, nullptr, nullptr, 0, 0, 0};
    for (int c = 0; c < kMixerChannels; ++c)
    {
        mixer.takeOutput(c, 2);
        mixer.attachInput(c, &input, 2);
        s.voice = 2;
        s.channel = c;
        s.level = 1.0f;
        mixer.set(s, mixSetLevel);
    }
    s.voiceState = kVoicePlaying;
    mixer.set(s, mixSetVoiceState);
    for (int b = 0; b < 10; ++b)
        mixer.process();
    // Shows that the channel carried signal before the stop. The settled value is 0.5 * 1, and 0.4
    // leaves room for the end of the glide.
    EXPECT_GT(mixer.outputRecord(3, 2).data[0], 0.4f);
    s.voiceState = kVoiceIdle;
    mixer.set(s, mixSetVoiceState);
    // No block is processed after the stop, so the state change itself must have cleared the
    // records. The check starts at -history because old samples left there would count as well.
    for (int c = 0; c < kMixerChannels; ++c)
    {
        const SignalRecord& r = mixer.outputRecord(c, 2);
        for (int n = -r.history; n < r.block; ++n)
            ASSERT_EQ(r.data[n], 0.0f) << "channel " << c;
    }
}

namespace
{
// Bus A (channel 0 alone) of a mixer whose voice i plays source voices[i]: a sine of the source's
// own pitch at a level of its own, which steps at the start and, for some sources, once more in
// block 60. Answers each voice's blocks, one after the other.
std::vector<std::vector<float>> glideBusA(const std::vector<int>& voices)
{
    constexpr int kHistory = 9;
    constexpr int kBlocks = 120;
    // Chosen by source number, not by voice index, so that a source rendered alone as voice 0
    // takes the same steps as it does among 32 voices.
    const auto stepsAgain = [](int source)
    {
        for (int s : {1, 6, 7, 8, 9, 15, 16, 17, 20, 30, 31})
            if (s == source)
                return true;
        return false;
    };
    VoiceMixer mixer;
    MixerSettings s{};
    s.voiceCount = static_cast<int32_t>(voices.size());
    s.block = kEngineBlockSize;
    s.history = kHistory;
    EXPECT_EQ(mixer.init(s, mixSetVoiceCount, 44100), 0);
    mixer.takeOutput(0, 0);
    std::vector<std::vector<float>> samples(voices.size(),
                                            std::vector<float>(kHistory + kEngineBlockSize));
    // Sized once and never resized: the mixer is handed the addresses of these records, and they
    // point into samples.
    std::vector<SignalRecord> inputs(voices.size());
    std::vector<std::vector<float>> out(voices.size());
    for (std::size_t i = 0; i < voices.size(); ++i)
    {
        inputs[i] = SignalRecord{
            0, 0, samples[i].data() + kHistory, kHistory, kEngineBlockSize, nullptr, nullptr, 0,
            0, 0};
        s.voice = static_cast<int32_t>(i);
        mixer.attachInput(0, &inputs[i], s.voice);
        s.voiceState = kVoicePlaying;
        mixer.set(s, mixSetVoiceState);
    }
    for (int b = 0; b < kBlocks; ++b)
    {
        for (std::size_t i = 0; i < voices.size(); ++i)
        {
            const int source = voices[i];
            for (int n = 0; n < kEngineBlockSize; ++n)
                inputs[i].data[n] =
                    std::sin(0.01f * static_cast<float>((source + 1) * (b * kEngineBlockSize + n)));
            s.voice = static_cast<int32_t>(i);
            // Source 7 aims at 0.34 up to block 59 and at 0.83 from block 60, while source 31
            // falls from 0.82 to 0.59. Thus voices glide up, glide down or rest side by side.
            s.level = b >= 60 && stepsAgain(source) ? 0.9f - 0.01f * static_cast<float>(source)
                                                    : 0.2f + 0.02f * static_cast<float>(source);
            mixer.set(s, mixSetLevel);
        }
        mixer.process();
        for (std::size_t i = 0; i < voices.size(); ++i)
        {
            const std::vector<float> block = blockOf(mixer.outputRecord(0, static_cast<int>(i)));
            out[i].insert(out[i].end(), block.begin(), block.end());
        }
    }
    return out;
}
} // namespace

TEST(VoiceMixer, EveryVoiceGlidesAsItWouldAloneWhicheverVoicesGlideBesideIt)
{
    std::vector<int> all(kNumVoices);
    for (int v = 0; v < kNumVoices; ++v)
        all[static_cast<std::size_t>(v)] = v;
    const std::vector<std::vector<float>> together = glideBusA(all);
    for (int v = 0; v < kNumVoices; ++v)
    {
        SCOPED_TRACE(testing::Message() << "voice " << v);
        // Voice v plays source v in the full set, so both sides hold the same source. The samples
        // must be equal exactly, with no tolerance.
        EXPECT_EQ(together[static_cast<std::size_t>(v)], glideBusA({v})[0]);
    }
}

TEST(VoiceMixer, SaturatedChannelsComeOutAsEachVoiceThroughItsOwnSaturator)
{
    // Oscillators 1 and 2 driven into their saturators. The saturator only remembers its last
    // 64 or so inputs, so a fresh one fed a voice's last three blocks must give that voice's
    // block to the last bit, whichever voices share its lanes. Between the checks some voices'
    // levels glide and settle again, which moves voices between the saturators' lanes.
    auto engine = mixingEngine();
    for (int channel : {0, 1})
        sendCommand(*engine, cmdSaturation,
                    [&](EngineMessage& m)
                    {
                        m.index = channel;
                        m.switchOn = 1;
                    });
    const float levels[2] = {0.8f, 1.6f};
    level(*engine, 0, levels[0]);
    level(*engine, 1, levels[1]);
    const int32_t sources[2] = {srcOsc1, srcOsc2};
    // Checks every voice but the gliding ones (whose levels are not known here).
    const std::vector<int> gliding = {3, 20};
    // Keeps up to two blocks of driven input for each voice and channel, appends the current block
    // and runs all three through a new saturator. Each call starts with no input kept, so its
    // first two blocks only collect: check(4, ...) compares blocks 2 and 3.
    const auto check = [&](int blocks, bool skipGliding)
    {
        std::vector<std::vector<float>> last(2 * kNumVoices);
        for (int b = 0; b < blocks; ++b)
        {
            renderBlocks(*engine, 1);
            for (int v = 0; v < kNumVoices; ++v)
            {
                if (skipGliding && std::count(gliding.begin(), gliding.end(), v) != 0)
                    continue;
                std::vector<float> expected(kEngineBlockSize, 0.0f);
                for (int c = 0; c < 2; ++c)
                {
                    std::vector<float>& before = last[static_cast<std::size_t>(2 * v + c)];
                    const std::vector<float> in = blockOf(engine->peekSource(sources[c], v));
                    std::vector<float> run = before;
                    // The level is applied before the saturator, as a plain constant. That matches
                    // the mixer only once its level rests on the target, which is why gliding
                    // voices are skipped.
                    for (float x : in)
                        run.push_back(levels[c] * x);
                    // Must happen before fresh.process, which overwrites run with its output,
                    // while the next block needs the unsaturated input.
                    before.assign(run.end() - std::min<std::ptrdiff_t>(
                                                  2 * kEngineBlockSize,
                                                  static_cast<std::ptrdiff_t>(run.size())),
                                  run.end());
                    if (b < 2)
                        continue;
                    OversampledSaturator fresh;
                    ASSERT_EQ(fresh.init(44100), 0);
                    fresh.process(run.data(), static_cast<int>(run.size()), 0);
                    // Each channel is saturated separately and the results are added afterwards.
                    // Only the last block of the output counts, as the two before it just fill the
                    // saturator's memory.
                    for (int n = 0; n < kEngineBlockSize; ++n)
                        expected[static_cast<std::size_t>(n)] +=
                            run[run.size() - kEngineBlockSize + static_cast<std::size_t>(n)];
                }
                if (b < 2)
                    continue;
                ASSERT_EQ(blockOf(engine->peekSource(srcMixerBusA, v)), expected)
                    << "voice " << v << ", block " << b;
            }
        }
    };
    renderBlocks(*engine, 200); // past the 5 ms level glide
    check(4, false);
    // Voices 3 and 20 glide to another level of oscillator 2 and back: the voices after them
    // move to other lanes as they leave and come back.
    for (float to : {0.4f, levels[1]})
    {
        // The new level is sent right before the check, so the other voices are compared both
        // during the glide and after it has settled.
        for (int v : gliding)
            sendCommand(*engine, cmdMixerLevel,
                        [&](EngineMessage& m)
                        {
                            m.voice = v;
                            m.index = 1;
                            m.amount = to;
                        });
        check(100, true);
    }
    // Voices 3 and 20 are back at 1.6 and settled after the 100 blocks, so they are checked again
    // too.
    check(4, false);
}
