/*
 * Exercises the engine's frame level: how blocks reach the caller, how external input comes in,
 * and how init, reset and release behave. Tests build their own engines, so no engine state passes
 * between them; the allocation counters and the tables built once per process are shared. Control
 * goes in as messages through command, or through the fixture's helpers, and takes effect as
 * blocks are rendered, so the tests send first, render next and inspect last. The frame count
 * passed to a render call is both request and answer: it goes in as the number wanted and comes
 * back as the number delivered, and so has to be set again before each call.
 */
#include "SynthEngine.h"

#include "AllocationTracker.h"
#include "EngineFixture.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{
struct StereoPair
{
    std::vector<float> left;
    std::vector<float> right;
};

// The switch travels in the selector field: 1 turns the tone on, 0 turns it off. It gives a test a
// known signal without playing a note.
void setReferenceTone(SynthEngine& engine, int on)
{
    EngineMessage message{};
    message.selector = on;
    engine.command(message, cmdA440Tone);
}

// Pulls `frames` samples through renderReplacing, calling again until the buffers are full.
StereoPair renderFrames(SynthEngine& engine, int frames)
{
    StereoPair out{std::vector<float>(frames), std::vector<float>(frames)};
    int done = 0;
    while (done < frames)
    {
        int n = frames - done;
        int pending = 0;
        engine.renderReplacing(out.left.data() + done, out.right.data() + done, &n, &pending);
        // An engine that is not initialised delivers 0 frames, and without this exit the loop
        // would never end. The short count is then reported by the expectation below, which cannot
        // be an ASSERT because those need a function returning void.
        if (n == 0)
            break;
        done += n;
    }
    EXPECT_EQ(done, frames);
    return out;
}

// Copies the current block only, not the history samples in front of data. The copy lets a test
// keep a block while later renders change the record.
std::vector<float> blockOf(const SignalRecord& record)
{
    return std::vector<float>(record.data, record.data + record.block);
}
} // namespace

TEST(EngineFrame, RequestsAreServedFromOneBlockPerCall)
{
    auto engine = makeEngine();
    std::vector<float> left(100), right(100);
    struct Step
    {
        int requested;
        int delivered;
        int pending;
        int fillAfter;
    };
    // 100 frames: the first call renders one block and delivers it, the second the next, the
    // third renders a third block, delivers 12 and keeps 32.
    const Step steps[] = {{100, 44, 0, 0}, {56, 44, 0, 0}, {12, 12, 1, 32}, {5, 5, 1, 27}};
    int offset = 0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "request " << step.requested);
        int frames = step.requested;
        // Starts at a value no step expects, so a call that leaves pending unwritten fails.
        int pending = -1;
        engine->renderReplacing(left.data() + offset, right.data() + offset, &frames, &pending);
        EXPECT_EQ(frames, step.delivered);
        EXPECT_EQ(pending, step.pending);
        EXPECT_EQ(engine->outputFifoFill(), step.fillAfter);
        // The offsets run 0, 44, 88 and then 100, which is capped to 95 so that the last request
        // of 5 frames still ends inside the 100-sample buffers. That request comes out of the 32
        // samples kept by the third step and leaves 27.
        offset = std::min(offset + frames, 95);
    }
}

TEST(EngineFrame, OneOutputChannelNeverWritesTheRightBuffer)
{
    auto engine = makeEngine(/*channels=*/1);
    setReferenceTone(*engine, 1);
    // Far outside the tone's range of plus or minus 0.25, so even one sample written to the right
    // buffer shows in the exact comparison.
    const float sentinel = 12345.0f;
    std::vector<float> left(1000, 0.0f), right(1000, sentinel);
    for (int done = 0; done < 1000;)
    {
        int n = std::min(100, 1000 - done);
        int pending = 0;
        engine->renderReplacing(left.data() + done, right.data() + done, &n, &pending);
        done += n;
    }
    for (float v : right)
        ASSERT_EQ(v, sentinel);
    // Shows that the tone really was rendered; an engine producing nothing would also leave the
    // right buffer alone.
    EXPECT_GT(measure::peak(left), 0.2);
}

TEST(EngineFrame, ReferenceToneIsA440SineOfQuarterAmplitudeInBothChannels)
{
    for (float rate : {44100.0f, 48000.0f, 96000.0f})
    {
        SCOPED_TRACE(testing::Message() << "rate " << rate);
        auto engine = makeEngine(2, rate);
        setReferenceTone(*engine, 1);
        // The rate used as a frame count gives one second of sound, which holds 440 whole cycles
        // at each of the three rates.
        const StereoPair out = renderFrames(*engine, static_cast<int>(rate));
        EXPECT_NEAR(measure::frequency(out.left, rate), 440.0, 0.05);
        EXPECT_NEAR(measure::toneAmplitude(out.left, 440.0, rate), 0.25, 1e-3);
        EXPECT_NEAR(measure::peak(out.left), 0.25, 1e-4);
        EXPECT_EQ(out.left, out.right);
    }
}

TEST(EngineFrame, IdleEngineIsExactlySilent)
{
    auto engine = makeEngine();
    // 4410 frames span a little over 100 blocks of 44. The peaks are compared without tolerance,
    // so even a tiny residue fails.
    const StereoPair out = renderFrames(*engine, 4410);
    EXPECT_EQ(measure::peak(out.left), 0.0);
    EXPECT_EQ(measure::peak(out.right), 0.0);
    for (int v = 0; v < kNumVoices; ++v)
        EXPECT_EQ(engine->voiceState(v), kVoiceIdle);
}

TEST(EngineFrame, AVoiceEndsInTheBlockItsLoudnessContourFinishes)
{
    auto engine = makeEngine();
    // Index 0 sets the filter contour, index 1 (or more) the loudness contour.
    for (const auto& [index, sustain] : {std::pair{0, 0.25f}, std::pair{2, 0.5f}})
        for (int v = 0; v < kNumVoices; ++v)
            setContour(*engine, v, index, 1.0f, 5.0f, 5.0f, sustain);
    sendCommand(*engine, cmdNoteEvent,
                [](EngineMessage& m)
                {
                    m.selector = kNoteOnEvent;
                    m.note = 60;
                    m.velocity = 100;
                });
    // The note is taken up when a block is rendered, so no voice can be found playing before this.
    renderBlocks(*engine, 1);
    int voice = -1;
    for (int v = 0; v < kNumVoices; ++v)
        if (engine->voiceState(v) == kVoicePlaying)
            voice = v;
    // Has to stop the test here, since a voice of -1 would be used as an index below.
    ASSERT_GE(voice, 0);
    // Gives both contours time to settle on their sustain levels before they are compared.
    renderBlocks(*engine, 40);
    EXPECT_FLOAT_EQ(engine->peekSource(srcLoudnessContour, voice).data[0], 0.5f);
    EXPECT_FLOAT_EQ(engine->peekSource(srcFilterContour, voice).data[0], 0.25f);

    sendCommand(*engine, cmdNoteEvent,
                [](EngineMessage& m)
                {
                    m.selector = kNoteOffEvent;
                    m.note = 60;
                });
    // Held by reference, so the loop sees the values of the block just rendered.
    const SignalRecord& loudness = engine->peekSource(srcLoudnessContour, voice);
    int blocks = 0;
    // Each pass checks the block already rendered before asking for the next. A voice still
    // playing must end its block above zero, and the idle voice after the loop must have ended at
    // exactly zero, so a voice that lingers one block too long fails. The limit of 100 ends the
    // loop if the contour never finishes.
    while (engine->voiceState(voice) == kVoicePlaying && blocks < 100)
    {
        EXPECT_GT(loudness.data[kEngineBlockSize - 1], 0.0f) << "block " << blocks;
        renderBlocks(*engine, 1);
        ++blocks;
    }
    EXPECT_EQ(engine->voiceState(voice), kVoiceIdle);
    EXPECT_EQ(loudness.data[kEngineBlockSize - 1], 0.0f);
    // The first pass renders the block that takes the note-off, so more than one block means the
    // voice fades instead of being cut at once.
    EXPECT_GT(blocks, 1);
}

TEST(EngineFrame, RenderAddingAddsToTheHostBuffer)
{
    // Two engines given the same commands produce the same tone samples, which makes the replaced
    // output the reference for the added one.
    auto replacing = makeEngine();
    auto adding = makeEngine();
    setReferenceTone(*replacing, 1);
    setReferenceTone(*adding, 1);
    std::vector<float> written(44), added(44, 0.5f), right(44, 0.5f);
    int n = 44, pending = 0;
    replacing->renderReplacing(written.data(), nullptr, &n, &pending);
    // The previous call wrote its delivered count here.
    n = 44;
    adding->renderAdding(added.data(), right.data(), &n, &pending);
    for (int i = 0; i < 44; ++i)
        EXPECT_FLOAT_EQ(added[i], 0.5f + written[i]) << "sample " << i;
}

TEST(EngineFrame, ExternalInputIsSilentUntilFedThenFollowsTwoBlocksLate)
{
    auto engine = makeEngine();
    std::vector<float> left(44), right(44), sink(44);
    for (int i = 0; i < 44; ++i)
    {
        // A rising ramp makes every sample distinct, so input shifted by even one sample would not
        // match.
        left[i] = 0.01f * static_cast<float>(i + 1);
        right[i] = -0.5f;
    }
    // Both channels share one buffer because the output is not examined; only the external input
    // record matters here.
    auto renderOneBlock = [&]
    {
        int n = 44, pending = 0;
        engine->renderReplacing(sink.data(), sink.data(), &n, &pending);
    };

    renderOneBlock();
    EXPECT_EQ(measure::peak(blockOf(engine->externalInputRecord())), 0.0);

    // A null right pointer feeds the left channel unchanged; the FIFO starts two blocks deep.
    engine->feedInput(left.data(), nullptr, 44);
    // The head start is 88 silent samples, and the 44 fed go behind them. Two renders use up the
    // silence and the third brings the ramp. The block rendered before the first feed did not
    // shorten this delay.
    renderOneBlock();
    renderOneBlock();
    EXPECT_EQ(measure::peak(blockOf(engine->externalInputRecord())), 0.0);
    renderOneBlock();
    EXPECT_EQ(blockOf(engine->externalInputRecord()), left);

    // With both channels the input is their average.
    engine->feedInput(left.data(), right.data(), 44);
    // The three renders took all 132 samples, so the head start is gone and this feed appears in
    // the very next block. Its first sample is (0.01 - 0.5) * 0.5 = -0.245.
    renderOneBlock();
    const std::vector<float> mixed = blockOf(engine->externalInputRecord());
    for (int i = 0; i < 44; ++i)
        EXPECT_FLOAT_EQ(mixed[i], (left[i] + right[i]) * 0.5f) << "sample " << i;

    // History: the last samples of the previous block stay in front of the new one.
    const SignalRecord& record = engine->externalInputRecord();
    EXPECT_EQ(record.data[-1], left[43]);
    // Negative indices reach the history in front of the block. With a history of 9, for instance,
    // data[-9] would be left[35].
    EXPECT_EQ(record.data[-record.history], left[44 - record.history]);
}

TEST(EngineFrame, ExternalInputRepeatsOneShortBlockThenFallsSilent)
{
    auto engine = makeEngine();
    std::vector<float> input(3 * 44, 0.3f), sink(44);
    auto renderOneBlock = [&]
    {
        int n = 44, pending = 0;
        engine->renderReplacing(sink.data(), sink.data(), &n, &pending);
        return blockOf(engine->externalInputRecord());
    };
    engine->feedInput(input.data(), nullptr, 44);
    // These two blocks use up the silent head start, so the third is the first to carry input.
    renderOneBlock();
    renderOneBlock();
    EXPECT_EQ(measure::peak(renderOneBlock()), 0.3f);
    // The host stops passing input: one block bridges the gap, then the input is silent.
    EXPECT_FLOAT_EQ(measure::peak(renderOneBlock()), 0.3f);
    EXPECT_EQ(measure::peak(renderOneBlock()), 0.0);
    EXPECT_EQ(measure::peak(renderOneBlock()), 0.0);
}

TEST(EngineFrame, FeedInputKeepsWhatFitsAndSurvivesFloods)
{
    auto engine = makeEngine();
    std::vector<float> flood(20000, 0.1f), sink(44);
    // Far more input than blocks consume, then a null left pointer and a negative count. The only
    // demand is that the engine still delivers a full block afterwards.
    engine->feedInput(flood.data(), flood.data(), 20000);
    engine->feedInput(flood.data(), nullptr, 20000);
    engine->feedInput(nullptr, nullptr, 100);
    engine->feedInput(flood.data(), nullptr, -5);
    int n = 44, pending = 0;
    engine->renderReplacing(sink.data(), sink.data(), &n, &pending);
    EXPECT_EQ(n, 44);
}

TEST(EngineFrame, ResetVoicesClearsTheSamplesWaitingInTheFifo)
{
    auto engine = makeEngine();
    setReferenceTone(*engine, 1);
    std::vector<float> left(100), right(100);
    int n = 12, pending = 0;
    engine->renderReplacing(left.data(), right.data(), &n, &pending);
    // The rest of the test depends on 32 tone samples waiting: 44 rendered less 12 delivered.
    ASSERT_EQ(engine->outputFifoFill(), 32);

    engine->resetVoices();
    // Turned off so that the blocks rendered after the waiting samples can be checked for exact
    // silence too.
    setReferenceTone(*engine, 0);
    n = 32;
    engine->renderReplacing(left.data(), right.data(), &n, &pending);
    EXPECT_EQ(n, 32);
    // Shows that the reset silences the waiting samples but keeps their number. Had it emptied the
    // FIFO, a new block of 44 would have been rendered and 12 samples would still be pending.
    EXPECT_EQ(pending, 0);
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ(left[i], 0.0f);
        EXPECT_EQ(right[i], 0.0f);
    }
    const StereoPair after = renderFrames(*engine, 441);
    EXPECT_EQ(measure::peak(after.left), 0.0);
    for (int v = 0; v < kNumVoices; ++v)
        EXPECT_EQ(engine->voiceState(v), kVoiceIdle);
}

TEST(EngineFrame, FailedInitLeavesAnEngineThatIgnoresEverything)
{
    // Count the allocations a successful init makes, then fail each one in turn. The first
    // engine of the process also builds the process-wide tables; the count is of a later one.
    makeEngine();
    std::size_t needed = 0;
    {
        SynthEngine engine;
        EngineMessage message{};
        message.count = 2;
        // Read after the engine is constructed, so only the allocations made by init are counted.
        const std::size_t before = allocation::nothrowCount();
        ASSERT_EQ(engine.init(message), 0);
        needed = allocation::nothrowCount() - before;
    }
    // With a count of zero the loop below would pass without testing anything.
    ASSERT_GT(needed, 0u);

    for (std::size_t failing = 0; failing < needed; ++failing)
    {
        SCOPED_TRACE(testing::Message() << "allocation " << failing << " of " << needed);
        auto engine = std::make_unique<SynthEngine>();
        EngineMessage message{};
        message.count = 2;
        // Armed after the engine object exists and disarmed straight after init, so the failure
        // hits init alone and the rest of the pass can allocate normally.
        allocation::failNothrowAfter(failing);
        const int result = engine->init(message);
        allocation::stopFailing();
        ASSERT_EQ(result, 1);
        EXPECT_FALSE(engine->isInitialised());

        message.sampleRate = 48000.0f;
        message.selector = 1;
        EXPECT_EQ(engine->command(message, cmdSampleRate), 0);
        EXPECT_EQ(engine->command(message, cmdA440Tone), 0);
        float input[44] = {};
        EXPECT_EQ(engine->feedInput(input, input, 44), 0);
        engine->resetVoices();

        // The 7.0 marks untouched output, and pending starts at 5 so that the expected 0 must have
        // been written by the call.
        std::vector<float> left(64, 7.0f), right(64, 7.0f);
        int frames = 64, pending = 5;
        EXPECT_EQ(engine->renderReplacing(left.data(), right.data(), &frames, &pending), 0);
        EXPECT_EQ(frames, 0);
        EXPECT_EQ(pending, 0);
        EXPECT_EQ(left[0], 7.0f);
        engine->release();
        // A second release must be harmless, even on an engine whose init failed.
        engine->release();
    }
}

TEST(EngineFrame, InitAgainAfterReleaseStartsFresh)
{
    auto engine = makeEngine();
    setReferenceTone(*engine, 1);
    engine->release();
    EXPECT_FALSE(engine->isInitialised());
    // Only the channel count is filled in, yet the rate expected below is 44100.
    EngineMessage message{};
    message.count = 2;
    ASSERT_EQ(engine->init(message), 0);
    const StereoPair out = renderFrames(*engine, 441);
    EXPECT_EQ(measure::peak(out.left), 0.0); // the tone switch starts off
    EXPECT_EQ(engine->sampleRate(), 44100.0f);
    EXPECT_EQ(engine->historyLength(), 9);
    EXPECT_EQ(engine->blockLength(), 44);
}

TEST(EngineFrame, NonsenseSampleRatesAreIgnored)
{
    // Starts away from the 44100 that a plain init gives, so falling back to that rate would fail
    // as well as accepting the bad one.
    auto engine = makeEngine(2, 48000.0f);
    EngineMessage message{};
    for (float rate : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity()})
    {
        message.sampleRate = rate;
        engine->command(message, cmdSampleRate);
        // A stored NaN fails here too, because NaN compares unequal to everything.
        EXPECT_EQ(engine->sampleRate(), 48000.0f) << "rate " << rate;
    }
}
