// The loudness contour's hold (a negative third value) against changes of the release switch,
// through the engine's commands: settings that arrive between two blocks belong together, so the
// hold they set survives the switch change that comes with them, in either order; a switch
// change in a later block clears the hold, and the held voice then releases.

#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
constexpr float kSustain = 0.5f;

void setLoudness(SynthEngine& engine, bool hold)
{
    for (int v = 0; v < kNumVoices; ++v)
        setContour(engine, v, 1, 1.0f, 5.0f, hold ? -5.0f : 5.0f, kSustain);
}

void setReleaseSwitch(SynthEngine& engine, int on)
{
    sendCommand(engine, cmdReleasePedal,
                [&](EngineMessage& m)
                {
                    m.switchOn = 0;
                    m.selector = on;
                });
}

void key(SynthEngine& engine, int selector)
{
    sendCommand(engine, cmdNoteEvent,
                [&](EngineMessage& m)
                {
                    m.selector = selector;
                    m.note = 60;
                    m.velocity = 100;
                });
}

int playingVoice(const SynthEngine& engine)
{
    for (int v = 0; v < kNumVoices; ++v)
        if (engine.voiceState(v) == kVoicePlaying)
            return v;
    return -1;
}
} // namespace

TEST(ContourHold, SurvivesASwitchChangeOfItsOwnBatchAndYieldsToALaterOne)
{
    // The engine starts with the release switch on.
    struct Row
    {
        std::string what;
        std::function<void(SynthEngine&)> settings; // before the note, in one batch or more
        bool holds;
    };
    const Row rows[] = {
        {"hold, then the switch off, in one batch",
         [](SynthEngine& e)
         {
             setLoudness(e, true);
             setReleaseSwitch(e, 0);
         },
         true},
        {"the switch off, then hold, in one batch",
         [](SynthEngine& e)
         {
             setReleaseSwitch(e, 0);
             setLoudness(e, true);
         },
         true},
        {"the switch off and on again around hold, in one batch",
         [](SynthEngine& e)
         {
             setReleaseSwitch(e, 0);
             setLoudness(e, true);
             setReleaseSwitch(e, 1);
         },
         true},
        {"hold, then the switch off a block later",
         [](SynthEngine& e)
         {
             setLoudness(e, true);
             renderBlocks(e, 1);
             setReleaseSwitch(e, 0);
         },
         false},
        {"no hold, the switch off in the same batch",
         [](SynthEngine& e)
         {
             setLoudness(e, false);
             setReleaseSwitch(e, 0);
         },
         false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        auto engine = makeEngine();
        renderBlocks(*engine, 2);
        row.settings(*engine);
        key(*engine, kNoteOnEvent);
        renderBlocks(*engine, 40);
        const int voice = playingVoice(*engine);
        ASSERT_GE(voice, 0);
        key(*engine, kNoteOffEvent);
        renderBlocks(*engine, 100); // 100 ms: a 5 ms release has long ended
        if (row.holds)
        {
            EXPECT_EQ(engine->voiceState(voice), kVoicePlaying);
            EXPECT_FLOAT_EQ(engine->peekSource(srcLoudnessContour, voice).data[0], kSustain);
        }
        else
        {
            EXPECT_EQ(engine->voiceState(voice), kVoiceIdle);
        }
    }
}

TEST(ContourHold, ASwitchChangeInALaterBlockReleasesTheHeldVoice)
{
    auto engine = makeEngine();
    setLoudness(*engine, true);
    setReleaseSwitch(*engine, 0);
    key(*engine, kNoteOnEvent);
    renderBlocks(*engine, 40);
    const int voice = playingVoice(*engine);
    ASSERT_GE(voice, 0);
    key(*engine, kNoteOffEvent);
    renderBlocks(*engine, 100);
    ASSERT_EQ(engine->voiceState(voice), kVoicePlaying);

    setReleaseSwitch(*engine, 1);
    renderBlocks(*engine, 100);
    EXPECT_EQ(engine->voiceState(voice), kVoiceIdle);
}
