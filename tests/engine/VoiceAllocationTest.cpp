#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// An engine in one voice mode, played key by key; each step renders one block.
class Keyboard
{
public:
    Keyboard(int mode, int voices, int legato = 0) : engine(makeEngine())
    {
        sendCommand(*engine, cmdVoiceCount, [&](EngineMessage& m) { m.count = voices; });
        sendCommand(*engine, cmdVoiceMode,
                    [&](EngineMessage& m)
                    {
                        m.voiceMode = mode;
                        m.unison = legato;
                    });
        block(); // the new voice count released every voice in this block
    }

    void on(int note, int velocity = 100) { queue(kNoteOnEvent, note, velocity); }
    void off(int note) { queue(kNoteOffEvent, note, 0); }
    void allOff() { queue(kNoteOffEvent, -1, 0); }
    void block() { renderBlocks(*engine, 1); }
    void press(int note, int velocity = 100)
    {
        on(note, velocity);
        block();
    }
    void release(int note)
    {
        off(note);
        block();
    }

    int note(int v) const { return engine->voiceLanes().note[v]; }
    const GateEvent& gate(int v) const { return engine->blockGate(v); }

    std::unique_ptr<SynthEngine> engine;

private:
    void queue(int32_t selector, int note, int velocity)
    {
        sendCommand(*engine, cmdNoteEvent,
                    [&](EngineMessage& m)
                    {
                        m.selector = selector;
                        m.note = note;
                        m.velocity = velocity;
                    });
    }
};

// One key sequence in one voice mode; Step holds `down` (a held key struck again when it is
// already down) and `note`, and what the test checks after the step.
template <typename Step> struct KeySequence
{
    std::string name;
    int mode, voices, legato;
    std::vector<Step> steps;
};

// Plays every sequence on a fresh keyboard, one block per step: `prepare` (keyboard) runs
// before the first key, `check` (sequence, keyboard, step) after each step.
template <typename Step, typename Prepare, typename Check>
void playSequences(const std::vector<KeySequence<Step>>& sequences, Prepare prepare, Check check)
{
    for (const KeySequence<Step>& c : sequences)
    {
        SCOPED_TRACE(c.name);
        Keyboard keys(c.mode, c.voices, c.legato);
        prepare(keys);
        int step = 0;
        for (const Step& s : c.steps)
        {
            SCOPED_TRACE(testing::Message()
                         << "step " << step++ << (s.down ? " down " : " up ") << s.note);
            if (s.down)
                keys.press(s.note);
            else
                keys.release(s.note);
            check(c, keys, s);
        }
    }
}
} // namespace

TEST(VoiceAllocation, NotesAreLimitedAsTheyArePlayed)
{
    Keyboard keys(3, 32);
    keys.press(12, 127);
    EXPECT_EQ(keys.note(0), 21);
    EXPECT_EQ(keys.engine->voiceLanes().baseHz[0], 27.5f);
    EXPECT_EQ(keys.gate(0).gate, 1);
    EXPECT_EQ(keys.gate(0).steal, 0);
    keys.release(12);
    EXPECT_EQ(keys.note(0), -21);
    EXPECT_EQ(keys.gate(0).gate, 0);
    EXPECT_EQ(keys.gate(0).released, 1);
}

TEST(VoiceAllocation, EachModeChoosesItsVoices)
{
    // A voice's gate in the block of the step: '.' off, 'x' released in this block, 'g' on,
    // 'r' started again while on, 's' started again as a voice taken over (steal flag).
    auto gateMark = [](const GateEvent& g)
    {
        if (g.gate == 0)
            return g.steal != 0 ? '?' : g.released != 0 ? 'x' : '.';
        if (g.retrigger == 0)
            return g.steal != 0 ? '?' : 'g';
        return g.steal != 0 ? 's' : 'r';
    };
    struct Step
    {
        bool down; // a key already held goes down again: struck again
        int note;
        std::vector<int> notes; // voice 0 ... after the step
        std::string gates = {}; // voice 0 ... after the step; empty: not checked
    };
    const std::vector<KeySequence<Step>> cases = {
        {"first free, the last voice taken over when none is free",
         3,
         2,
         0,
         {{true, 60, {60, -72}, "g."},
          {true, 62, {60, 62}, "gg"},
          {true, 64, {60, 64}, "gs"},
          {false, 64, {60, 62}, "gg"},
          {false, 62, {60, -62}, "gx"},
          {false, 60, {-60, -62}, "x."}}},
        {"round robin starts after the last voice used",
         1,
         4,
         0,
         {{true, 60, {-72, 60, -72, -72}, ".g.."},
          {true, 62, {-72, 60, 62, -72}, ".gg."},
          {false, 60, {-72, -60, 62, -72}, ".xg."},
          {true, 64, {-72, -60, 62, 64}, "..gg"},
          {true, 65, {65, -60, 62, 64}, "g.gg"},
          {true, 67, {65, 67, 62, 64}, "gggg"},
          {true, 69, {65, 67, 69, 64}, "ggsg"},
          {true, 65, {65, 67, 69, 64}, "sggg"},
          {false, 69, {65, 67, 62, 64}, "gggg"}}},
        {"same voice again finds the voice that last played the key",
         2,
         3,
         0,
         {{true, 72, {72, -72, -72}, "g.."},
          {true, 60, {72, 60, -72}, "gg."},
          {true, 64, {72, 60, 64}, "ggg"},
          {false, 60, {72, -60, 64}, "gxg"},
          {false, 64, {72, -60, -64}, "g.x"},
          {true, 64, {72, -60, 64}, "g.g"},
          {true, 60, {72, 60, 64}, "ggg"},
          {true, 67, {72, 60, 67}, "ggs"},
          {true, 60, {72, 60, 67}, "gsg"}}},
        // Which free voice a random key takes is open: the voices are compared as a set.
        {"random takes a free voice and keeps a key without one held",
         0,
         3,
         0,
         {{true, 60, {60, -72, -72}, "g.."},
          {true, 62, {60, 62, -72}, "gg."},
          {true, 64, {60, 62, 64}, "ggg"},
          {true, 65, {60, 62, 64}, "ggg"},
          {true, 64, {60, 62, 64}, "ggs"},
          {false, 62, {60, 64, 65}, "ggg"},
          {false, 60, {-60, 64, 65}, "xgg"},
          {true, 67, {67, 64, 65}, "ggg"},
          {false, 64, {67, -64, 65}, "gxg"},
          {false, 65, {67, -64, -65}, "g.x"}}},
        {"lowest key wins",
         4,
         3,
         0,
         {{true, 60, {60, 60, 60}, "ggg"},
          {true, 64, {60, 60, 60}, "ggg"},
          {false, 60, {64, 64, 64}, "ggg"},
          {true, 55, {55, 55, 55}, "sss"},
          {false, 55, {64, 64, 64}, "ggg"},
          {false, 64, {-64, -64, -64}, "xxx"}}},
        {"lowest key wins in legato",
         4,
         2,
         2,
         {{true, 60, {60, 60}, "gg"},
          {true, 64, {60, 60}, "gg"},
          {true, 60, {60, 60}, "sg"},
          {true, 64, {60, 60}, "gg"},
          {true, 55, {55, 55}, "gg"},
          {false, 55, {60, 60}, "gg"},
          {false, 60, {64, 64}, "gg"},
          {false, 64, {-64, -64}, "xx"}}},
        {"highest key wins",
         5,
         2,
         0,
         {{true, 60, {60, 60}, "gg"},
          {true, 55, {60, 60}, "gg"},
          {true, 67, {67, 67}, "ss"},
          {false, 67, {60, 60}, "gg"},
          {false, 60, {55, 55}, "gg"},
          {false, 55, {-55, -55}, "xx"}}},
        {"last key wins",
         6,
         2,
         1,
         {{true, 60, {60, 60}, "gg"},
          {true, 64, {64, 64}, "gg"},
          {false, 64, {60, 60}, "gg"},
          {false, 60, {-60, -60}, "xx"}}},
        {"last key wins with a new attack for every key",
         6,
         2,
         0,
         {{true, 60, {60, 60}, "gg"},
          {true, 64, {64, 64}, "ss"},
          {true, 60, {64, 64}, "gg"},
          {true, 64, {64, 64}, "sg"},
          {false, 64, {60, 60}, "gg"},
          {false, 60, {-60, -60}, "xx"},
          {true, 62, {62, 62}, "gg"}}},
        {"last key wins in legato, detached notes gliding too",
         6,
         3,
         2,
         {{true, 60, {60, 60, 60}, "ggg"},
          {true, 64, {64, 64, 64}, "ggg"},
          {true, 67, {67, 67, 67}, "ggg"},
          {false, 64, {67, 67, 67}, "ggg"},
          {false, 67, {60, 60, 60}, "ggg"},
          {false, 60, {-60, -60, -60}, "xxx"}}},
    };
    playSequences(
        cases, [](Keyboard&) {},
        [&](const KeySequence<Step>& c, const Keyboard& keys, const Step& s)
        {
            // Voice v as (note, gate); the gate is left out where the step does not give it.
            std::vector<std::pair<int, char>> expected, played;
            for (int v = 0; v < c.voices; ++v)
            {
                const std::size_t i = static_cast<std::size_t>(v);
                const bool gates = !s.gates.empty();
                expected.emplace_back(s.notes[i], gates ? s.gates[i] : ' ');
                played.emplace_back(keys.note(v), gates ? gateMark(keys.gate(v)) : ' ');
            }
            if (c.mode == 0)
            {
                std::sort(expected.begin(), expected.end());
                std::sort(played.begin(), played.end());
            }
            EXPECT_EQ(played, expected);
            for (int v = c.voices; v < kNumVoices; ++v)
                EXPECT_LT(keys.note(v), 0) << "voice " << v << " beyond the active voices";
        });
}

TEST(VoiceAllocation, StealingRetriggeringAndLegatoShowInTheGate)
{
    Keyboard keys(3, 2);
    keys.press(60);
    keys.press(62);
    keys.press(64); // takes voice 1 from 62
    EXPECT_EQ(keys.gate(1).steal, 1);
    EXPECT_EQ(keys.gate(1).retrigger, 1);
    keys.release(64); // voice 1 goes back to 62 without a new attack
    EXPECT_EQ(keys.note(1), 62);
    EXPECT_EQ(keys.gate(1).gate, 1);
    EXPECT_EQ(keys.gate(1).retrigger, 0);
    EXPECT_EQ(keys.gate(1).released, 0);

    // A note-off and a note-on of the voice in one block retrigger it.
    keys.off(60);
    keys.on(60);
    keys.block();
    EXPECT_EQ(keys.gate(0).gate, 1);
    EXPECT_EQ(keys.gate(0).retrigger, 1);
    EXPECT_EQ(keys.gate(0).steal, 0);

    // Stacked voices in legato move to a new key without a new attack.
    Keyboard legato(6, 2, 1);
    legato.press(60);
    EXPECT_EQ(legato.gate(0).retrigger, 0);
    legato.press(64);
    EXPECT_EQ(legato.note(0), 64);
    EXPECT_EQ(legato.gate(0).retrigger, 0);
    EXPECT_EQ(legato.gate(0).steal, 0);
}

TEST(VoiceAllocation, LegatoGlidesBetweenHeldKeysOnlyAndPhrasesStartGlides)
{
    Keyboard legato(6, 1, 1);
    sendCommand(*legato.engine, cmdGlideTime,
                [](EngineMessage& m)
                {
                    m.glideMs = 100.0f;
                    m.selector = 1;
                });
    legato.press(60);
    EXPECT_EQ(legato.engine->voiceLanes().glideNote[0], 60.0f); // a detached note
    legato.press(67); // glides from 60: one block moves it by 127 / (20 * 100 ms) notes
    EXPECT_FLOAT_EQ(legato.engine->voiceLanes().glideNote[0], 60.0f + 127.0f / 2000.0f);
    legato.release(67);
    legato.release(60);
    legato.press(72);
    EXPECT_EQ(legato.engine->voiceLanes().glideNote[0], 72.0f); // after release: no glide

    // Round robin: a new phrase's note glides from the previous phrase's first note. The
    // voice plays in the block of its note-on, so its glide has taken one step by then.
    Keyboard poly(1, 4);
    sendCommand(*poly.engine, cmdGlideTime,
                [](EngineMessage& m)
                {
                    m.glideMs = 100.0f;
                    m.selector = 1;
                });
    poly.press(60); // first phrase after init: from note 72
    EXPECT_FLOAT_EQ(poly.engine->voiceLanes().glideNote[1], 72.0f - 127.0f / 2000.0f);
    poly.press(64); // the same phrase: from 60
    EXPECT_FLOAT_EQ(poly.engine->voiceLanes().glideNote[2], 60.0f + 127.0f / 2000.0f);
    EXPECT_EQ(poly.engine->phraseClock().firstNote, 60);
}

TEST(VoiceAllocation, EachModeChoosesWhereItsGlidesStart)
{
    // Glide on at 100 ms: one block moves a glide note by 127 / (20 * 100 ms) notes.
    constexpr float kStep = 127.0f / 2000.0f;
    struct Step
    {
        bool down;
        int note;
        int voice;   // whose glide note is checked after the step; -1: none
        float glide; // that glide note, one block after the step
        int wait;    // blocks rendered after the check; 300 start a new phrase
    };
    const std::vector<KeySequence<Step>> cases = {
        {"random: from the phrase's first note",
         0,
         1,
         0,
         {{true, 60, 0, 72.0f - kStep, 0}, // the first phrase after init: from note 72
          {false, 60, -1, 0.0f, 0},
          {true, 64, 0, 60.0f + kStep, 300}, // the same phrase: from 60, not from the voice's 72
          {false, 64, -1, 0.0f, 0},
          {true, 67, 0, 60.0f + kStep, 0}}}, // a new phrase: from the last phrase's first note
        {"same voice again: from where the voice was",
         2,
         2,
         0,
         {{true, 60, 0, 60.0f, 300},
          {true, 64, 1, 60.0f + kStep, 300},
          {false, 60, -1, 0.0f, 0},
          {true, 67, 0, 60.0f + kStep, 0}}},
        {"first free: from where the voice was",
         3,
         2,
         0,
         {{true, 60, 0, 60.0f, 300},
          {true, 64, 1, 60.0f + kStep, 300},
          {false, 60, -1, 0.0f, 0},
          {true, 67, 0, 60.0f + kStep, 0}}},
        {"lowest key wins in legato: a detached note starts where it is",
         4,
         2,
         1,
         {{true, 60, 1, 60.0f, 300},
          {false, 60, -1, 0.0f, 0},
          {true, 67, 1, 67.0f, 300},
          {true, 72, 1, 67.0f, 0},
          {true, 64, 1, 67.0f - kStep, 0}}},
        {"highest key wins in legato, detached notes gliding too",
         5,
         2,
         2,
         {{true, 60, 1, 60.0f, 300},
          {false, 60, -1, 0.0f, 0},
          {true, 55, 1, 60.0f - kStep, 300},
          {true, 67, 1, 55.0f + kStep, 300},
          {false, 67, 1, 67.0f - kStep, 0}}},
        {"last key wins with a new attack for every key",
         6,
         1,
         0,
         {{true, 60, 0, 60.0f, 300},
          {false, 60, -1, 0.0f, 0},
          {true, 67, 0, 60.0f + kStep, 300},
          {true, 72, 0, 67.0f + kStep, 0}}},
        {"last key wins in legato, detached notes gliding too",
         6,
         1,
         2,
         {{true, 60, 0, 60.0f, 300},
          {false, 60, -1, 0.0f, 0},
          {true, 67, 0, 60.0f + kStep, 300},
          {true, 72, 0, 67.0f + kStep, 0}}},
    };
    playSequences(
        cases,
        [](Keyboard& keys)
        {
            sendCommand(*keys.engine, cmdGlideTime,
                        [](EngineMessage& m)
                        {
                            m.glideMs = 100.0f;
                            m.selector = 1;
                        });
        },
        [](const KeySequence<Step>&, const Keyboard& keys, const Step& s)
        {
            if (s.voice >= 0)
            {
                EXPECT_FLOAT_EQ(keys.engine->voiceLanes().glideNote[s.voice], s.glide);
            }
            renderBlocks(*keys.engine, s.wait);
        });
}

TEST(VoiceAllocation, ThePhraseClockCountsBlocksSinceThePhraseBegan)
{
    // The clock runs ahead of voice allocation, whatever the voice mode.
    for (int mode = 0; mode < 7; ++mode)
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        Keyboard keys(mode, 4);
        const SynthEngine::PhraseClock& clock = keys.engine->phraseClock();
        EXPECT_EQ(clock.threshold, 200); // about 200 ms of 44-sample blocks at 44100 Hz
        EXPECT_GT(clock.blocks, clock.threshold);
        keys.press(60);
        EXPECT_EQ(clock.firstNote, 60);
        EXPECT_EQ(clock.blocks, 1);
        renderBlocks(*keys.engine, 150);
        keys.press(62);
        EXPECT_EQ(clock.firstNote, 60);
        renderBlocks(*keys.engine, 60);
        keys.press(64);
        EXPECT_EQ(clock.firstNote, 64);
        EXPECT_EQ(clock.blocks, 1);
    }
}

TEST(VoiceAllocation, AllNotesOffReleasesEveryVoiceAndEmptiesTheStack)
{
    Keyboard keys(1, 8);
    for (int note : {60, 62, 64, 65, 67})
        keys.press(note);
    EXPECT_EQ(keys.engine->keyState().count, 5);
    keys.allOff();
    keys.block();
    EXPECT_EQ(keys.engine->keyState().count, 0);
    EXPECT_EQ(keys.engine->keyState().sounding, 0);
    for (int v = 0; v < kNumVoices; ++v)
    {
        EXPECT_LE(keys.note(v), 0) << "voice " << v;
        EXPECT_EQ(keys.engine->gate(v).gate, 0) << "voice " << v;
    }
}

TEST(VoiceAllocation, AKeyStruckAgainWhileHeldRestartsItsVoice)
{
    Keyboard keys(3, 4);
    keys.press(60);
    keys.press(60);
    EXPECT_EQ(keys.note(0), 60);
    EXPECT_EQ(keys.note(1), -72);
    EXPECT_EQ(keys.gate(0).retrigger, 1);
    EXPECT_EQ(keys.engine->keyState().count, 1);
}

TEST(VoiceAllocation, NoVoiceHoldsANoteOnceEveryKeyIsUpWhateverTheModeChanges)
{
    std::mt19937 random(1234);
    for (int run = 0; run < 2000; ++run)
    {
        SCOPED_TRACE(testing::Message() << "run " << run);
        Keyboard keys(static_cast<int>(random() % 7), 1 + static_cast<int>(random() % 8),
                      static_cast<int>(random() % 3));
        std::set<int> down;
        const int events = 5 + static_cast<int>(random() % 30);
        for (int e = 0; e < events; ++e)
        {
            const unsigned what = random() % 10;
            const int note = 48 + static_cast<int>(random() % 24);
            if (what < 5)
            {
                keys.on(note);
                down.insert(note);
            }
            else if (what < 8)
            {
                keys.off(note);
                down.erase(note);
            }
            else if (what == 8)
            {
                const int mode = static_cast<int>(random() % 7);
                sendCommand(*keys.engine, cmdVoiceMode,
                            [&](EngineMessage& m)
                            {
                                m.voiceMode = mode;
                                m.unison = static_cast<int>(random() % 3);
                            });
            }
            else
            {
                keys.block(); // the queued keys play before the count changes
                const int count = static_cast<int>(random() % 34);
                sendCommand(*keys.engine, cmdVoiceCount,
                            [&](EngineMessage& m) { m.count = count; });
                down.clear(); // a new voice count releases every key
            }
            if (random() % 2 == 0)
                keys.block();
        }
        for (int note : down)
            keys.off(note);
        keys.block();
        for (int v = 0; v < kNumVoices; ++v)
            ASSERT_LE(keys.note(v), 0) << "voice " << v;
        ASSERT_EQ(keys.engine->keyState().count, 0);
    }
}
