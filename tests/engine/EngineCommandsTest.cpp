/*
 * Drives SynthEngine through its numbered commands and compares the state it leaves with expected
 * values. A message is filled in, passed to the engine with a command code, and the result is read
 * back through the engine's const accessors, or from the message itself where the engine corrects
 * a field. Single commands are covered by one table of cases, each run on a fresh engine, so a
 * case can count on the start values. The later tests cover what needs several commands in a fixed
 * order, a sweep of inputs or rendered blocks: pedal routing, recomputed coefficients, smoothing
 * and the note queue.
 */
#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// One-pole coefficients 1 - e^(-1/(t R/1000)), worked out apart from the engine: glide times of
// 100 ms at 44.1 and 48 kHz (the engine's single precision keeps four digits of them), and the
// bend's two smoothing times, 0.02 and 0.8 ms, at 44.1 kHz.
constexpr float kGlide100MsAt44k = 2.2673166e-4f;
constexpr float kGlide100MsAt48k = 2.0831163e-4f;
constexpr float kBendFast = 0.67818771f;
constexpr float kBendSlow = 0.027946730f;

// One command and what it must leave in the engine.
struct CommandCase
{
    // Shown by SCOPED_TRACE when an expectation fails, so it should state the rule under test and
    // not just the command.
    std::string name;
    int code;
    // Receives a message whose fields are all zero, so it sets only what matters to the case. A
    // field left out counts as 0, which for switches means off.
    std::function<void(EngineMessage&)> fill;
    // Receives the message as it stands after the command, not as fill left it, because the engine
    // may write corrected values back into it.
    std::function<void(const SynthEngine&, const EngineMessage&)> check;
};
} // namespace

TEST(EngineCommands, EachCommandStoresWhatItMust)
{
    using Lanes = SynthEngine::VoiceLanes;
    const CommandCase cases[] = {
        {"cutoff of a voice beyond 31 lands on voice 31", cmdFilterCutoff,
         [](EngineMessage& m)
         {
             // Voice numbers past the end are held at the last voice, so 40 becomes 31. They are
             // not wrapped, which would give 40 - 32 = 8.
             m.voice = 40;
             m.cutoff = 2500.0f;
             m.emphasis = 2.0f;
         },
         [](const SynthEngine& e, const EngineMessage&)
         {
             EXPECT_EQ(e.voiceLanes().cutoffHz[31], 2500.0f);
             EXPECT_EQ(e.voiceLanes().emphasis[31], 2.0f);
             // The neighbouring voice must keep its start value of 1000 Hz, which shows that the
             // command writes to one voice only.
             EXPECT_EQ(e.voiceLanes().cutoffHz[30], 1000.0f);
         }},
        {"range 4 and 12 semitones make oscillator 1 four times higher", cmdOsc1Range,
         [](EngineMessage& m)
         {
             m.voice = 3;
             m.coarseIndex = 12;
             m.rangeIndex = 4;
         },
         [](const SynthEngine& e, const EngineMessage&)
         {
             const Lanes& l = e.voiceLanes();
             // Twelve semitones are one octave, a factor of 2, so range index 4 has to supply the
             // other factor of 2. Lanes of oscillator data are indexed by oscillator first and
             // voice second.
             EXPECT_FLOAT_EQ(l.coarseRatio[0][3], 4.0f);
             // The factor is a product: coarse ratio times the voice's own detune, with fine and
             // master tune still at 1. Comparing with 4 alone would fail for voices whose detune
             // is not 1.
             EXPECT_FLOAT_EQ(l.frequencyFactor[0][3], 4.0f * l.detune[3]);
             // Oscillator 2 of the same voice was not addressed, so its factor is still the bare
             // detune.
             EXPECT_FLOAT_EQ(l.frequencyFactor[1][3], l.detune[3]);
         }},
        {"range Low of oscillator 3 sets its low-frequency flag", cmdOsc3Range,
         [](EngineMessage& m)
         {
             m.voice = 2;
             m.rangeIndex = 0;
             m.coarseIndex = -48;
         },
         [](const SynthEngine& e, const EngineMessage&)
         {
             EXPECT_EQ(e.voiceLanes().osc3LowFrequency[2], 1);
             // Minus 48 semitones are four octaves down, 1/16, and range index 0 contributes
             // 1/128, so the ratio is 1/2048, about 0.000488.
             EXPECT_FLOAT_EQ(e.voiceLanes().coarseRatio[2][2], 1.0f / 16.0f / 128.0f);
         }},
        {"ranges and offsets outside the tables are held at their ends", cmdOsc2Range,
         [](EngineMessage& m)
         {
             m.voice = 1;
             m.rangeIndex = 99;
             m.coarseIndex = 500;
         },
         [](const SynthEngine& e, const EngineMessage&)
         { EXPECT_NEAR(e.voiceLanes().coarseRatio[1][1], 4.0 * std::pow(2.0, 71.0 / 12.0), 0.1); }},
        {"fine tune multiplies the factor", cmdOsc2Fine,
         [](EngineMessage& m)
         {
             m.voice = 5;
             m.fineRatio = 1.5f;
         },
         [](const SynthEngine& e, const EngineMessage&) {
             // Oscillator 2 has no coarse offset here, so fine tune and detune are the only
             // factors that differ from 1.
             EXPECT_FLOAT_EQ(e.voiceLanes().frequencyFactor[1][5], 1.5f * e.voiceLanes().detune[5]);
         }},
        {"a wave value of 1.2 is stored and written back as 0.99", cmdOsc1Wave,
         [](EngineMessage& m)
         {
             m.voice = 0;
             m.waveValue = 1.2f;
             m.waveMix[0] = 1;
         },
         [](const SynthEngine& e, const EngineMessage& m)
         {
             // The clamp to 0.99 must show in both places: in the message, so that the caller
             // learns the value in use, and in the voice lane that the engine plays from.
             EXPECT_FLOAT_EQ(m.waveValue, 0.99f);
             EXPECT_FLOAT_EQ(e.voiceLanes().wave[0][0], 0.99f);
             EXPECT_EQ(e.oscillatorRecord().saw, 1);
         }},
        {"a negative wave value becomes 0", cmdOsc3Wave,
         [](EngineMessage& m)
         {
             m.voice = 4;
             m.waveValue = -0.5f;
             m.switchOn = 1;
         },
         [](const SynthEngine& e, const EngineMessage& m)
         {
             EXPECT_EQ(m.waveValue, 0.0f);
             EXPECT_EQ(e.voiceLanes().wave[2][4], 0.0f);
             EXPECT_EQ(e.oscillatorRecord().invertedSaw, 1);
             EXPECT_EQ(e.oscillatorRecord().sawTriangle, 0);
         }},
        {"modulation section switches of one voice", cmdModSection,
         [](EngineMessage& m)
         {
             m.voice = 7;
             m.selector = 1;
             m.osc3KeyboardOn = 0;
             m.oscModOn = 1;
             m.modMix = 0.3f;
         },
         [](const SynthEngine& e, const EngineMessage&)
         {
             // The three switches go to the lanes of voice 7, while the modulation mix below lands
             // in the control state, which has no voice index.
             EXPECT_EQ(e.voiceLanes().filterModOn[7], 1);
             EXPECT_EQ(e.voiceLanes().osc3KeyboardOn[7], 0);
             EXPECT_EQ(e.voiceLanes().oscModOn[7], 1);
             EXPECT_EQ(e.controlState().modMix, 0.3f);
         }},
        {"a voice count of 40 means 32", cmdVoiceCount, [](EngineMessage& m) { m.count = 40; },
         [](const SynthEngine& e, const EngineMessage&) { EXPECT_EQ(e.activeVoiceCount(), 32); }},
        {"a voice count of 0 means 1", cmdVoiceCount, [](EngineMessage& m) { m.count = 0; },
         [](const SynthEngine& e, const EngineMessage&) { EXPECT_EQ(e.activeVoiceCount(), 1); }},
        {"glide time 0 turns glide off", cmdGlideTime,
         [](EngineMessage& m)
         {
             m.glideMs = 0.0f;
             m.selector = 1;
         },
         [](const SynthEngine& e, const EngineMessage&)
         {
             // A coefficient of 1 makes a one-pole smoother reach its target in a single step, so
             // time 0 means no glide without dividing by zero. The glide switch is stored on its
             // own and stays 1.
             EXPECT_EQ(e.controlState().glideCoefficient, 1.0f);
             EXPECT_EQ(e.controlState().glideSlew, 1.0f);
             EXPECT_EQ(e.controlState().glideSwitch, 1);
         }},
        {"glide time 100 ms", cmdGlideTime,
         [](EngineMessage& m)
         {
             m.glideMs = 100.0f;
             m.selector = 0;
         },
         [](const SynthEngine& e, const EngineMessage&)
         {
             // The tolerance is relative. A plain 1e-4 would be almost half of the expected
             // 2.27e-4 and would let badly wrong coefficients pass.
             EXPECT_NEAR(e.controlState().glideCoefficient, kGlide100MsAt44k,
                         1e-4 * kGlide100MsAt44k);
             EXPECT_EQ(e.controlState().glideSlew, 2000.0f);
             EXPECT_EQ(e.controlState().glideSwitch, 0);
         }},
        {"key tracking", cmdKeyTracking,
         [](EngineMessage& m)
         {
             m.selector = 1;
             m.value = 8.0f;
         },
         [](const SynthEngine& e, const EngineMessage&)
         {
             EXPECT_EQ(e.controlState().keyTrackingOn, 1);
             EXPECT_EQ(e.controlState().keyTrackingAmount, 8.0f);
         }},
        {"chorus settings and switch", cmdChorus,
         [](EngineMessage& m)
         {
             m.shape = 2;
             m.rate = 0.7f;
             m.value = 0.4f;
             m.mix = 0.6f;
             m.switchOn = 1;
         },
         [](const SynthEngine& e, const EngineMessage&)
         {
             EXPECT_TRUE(e.chorusIsOn());
             const ChorusSettings& c = e.chorusRecord();
             EXPECT_EQ(c.type, 2);
             EXPECT_EQ(c.speedHz, 0.7f);
             EXPECT_EQ(c.depth, 0.4f);
             EXPECT_EQ(c.wetMix, 0.6f);
             // The message carries no field for this value or the two after it. They are constants
             // that the engine puts into the record together with the user's settings.
             EXPECT_EQ(c.offsetHz, 0.02f);
             EXPECT_EQ(c.offsetScale, 0.25f);
             EXPECT_EQ(c.delayScaleMs, 20.0f);
         }},
        {"mode 5 stacks every voice: mono handling", cmdVoiceMode,
         [](EngineMessage& m)
         {
             m.voiceMode = 5;
             m.unison = 1;
         },
         [](const SynthEngine& e, const EngineMessage&)
         {
             EXPECT_EQ(e.controlState().monoHandling, 1);
             EXPECT_EQ(e.controlState().legatoMode, 1);
         }},
        {"mode 1 with 32 voices: poly handling", cmdVoiceMode,
         [](EngineMessage& m) { m.voiceMode = 1; },
         [](const SynthEngine& e, const EngineMessage&)
         {
             // This result depends on the start count of 32 voices. With the same mode and only 3
             // voices the engine chooses mono handling, as FewerThanFourVoicesRenderEveryVoice
             // shows.
             EXPECT_EQ(e.controlState().monoHandling, 0);
             EXPECT_EQ(e.controlState().voiceMode, 1);
         }},
        {"the wheel curve at 0.45 gives a depth of 0.075", cmdModWheel,
         [](EngineMessage& m) { m.wheel = 0.45f; },
         [](const SynthEngine& e, const EngineMessage&)
         {
             // The wheel position is kept as sent. Only the depth goes through the curve, and the
             // filter and the oscillators must both receive the same result.
             EXPECT_EQ(e.controlState().wheelTarget, 0.45f);
             EXPECT_NEAR(e.filterRecord().modDepth, 0.075f, 1e-6);
             EXPECT_NEAR(e.oscillatorRecord().modDepth, 0.075f, 1e-6);
         }},
        {"pitch bend target", cmdPitchBend, [](EngineMessage& m) { m.bend = -0.25f; },
         [](const SynthEngine& e, const EngineMessage&)
         { EXPECT_EQ(e.controlState().bendTarget, -0.25f); }},
        {"mixer level", cmdMixerLevel,
         [](EngineMessage& m)
         {
             m.voice = 9;
             m.index = 3;
             m.amount = 0.8f;
         },
         [](const SynthEngine& e, const EngineMessage&)
         {
             EXPECT_EQ(e.mixerRecord().voice, 9);
             EXPECT_EQ(e.mixerRecord().channel, 3);
             EXPECT_EQ(e.mixerRecord().level, 0.8f);
         }},
        {"synced arpeggiator at tempo 0 plays at 120 and says so", cmdArpeggiator,
         [](EngineMessage& m)
         {
             m.tempoSync = 1;
             m.tempo = 0.0f;
             m.noteValue = 4.0f;
         },
         [](const SynthEngine& e, const EngineMessage& m)
         {
             // A tempo of 0 would make the beat length infinite, so 120 takes its place and is
             // written back for the caller to see.
             EXPECT_EQ(m.tempo, 120.0f);
             // At 120 beats per minute a beat lasts 60000 / 120 = 500 ms. A positive note value
             // divides it: 500 / 4 = 125 ms.
             EXPECT_FLOAT_EQ(e.arpeggiator().settings.periodMs, 125.0f);
         }},
        {"synced arpeggiator with a division", cmdArpeggiator,
         [](EngineMessage& m)
         {
             m.tempoSync = 1;
             m.tempo = 120.0f;
             m.noteValue = -2.0f;
         },
         [](const SynthEngine& e, const EngineMessage&)
         { EXPECT_FLOAT_EQ(e.arpeggiator().settings.periodMs, 1000.0f); }},
        {"free arpeggiator", cmdArpeggiator,
         [](EngineMessage& m)
         {
             m.timeMs = 333.0f;
             m.arpOn = 1;
             m.arpHold = 2;
             m.arpOctaves = 3;
             m.arpRepeats = 2;
             m.arpMode = kArpUpDown;
         },
         [](const SynthEngine& e, const EngineMessage&)
         {
             const ArpeggiatorSettings& a = e.arpeggiator().settings;
             // tempoSync was left at 0, so the time in the message is the period as it stands, and
             // tempo and note value play no part.
             EXPECT_EQ(a.periodMs, 333.0f);
             EXPECT_EQ(a.on, 1);
             EXPECT_EQ(a.hold, 2);
             EXPECT_EQ(a.octaves, 3);
             EXPECT_EQ(a.repeats, 2);
             EXPECT_EQ(a.mode, kArpUpDown);
         }},
        {"bend range", cmdBendRange,
         [](EngineMessage& m)
         {
             m.selector = 1;
             m.bend = 2.0f;
         },
         [](const SynthEngine& e, const EngineMessage&)
         {
             EXPECT_EQ(e.controlState().bendRouting, 1);
             EXPECT_EQ(e.oscillatorRecord().bendRangeOctaves, 2.0f);
         }},
        {"noise type", cmdNoiseType, [](EngineMessage& m) { m.selector = 5; },
         [](const SynthEngine& e, const EngineMessage&)
         { EXPECT_EQ(e.noiseRecord().noiseType, 5); }},
        {"master tune scales every factor", cmdMasterTune,
         [](EngineMessage& m) { m.fineRatio = 1.5f; },
         [](const SynthEngine& e, const EngineMessage&)
         {
             // Master tune belongs to no voice, so the factors of all three oscillators must be
             // recomputed for every voice, while each keeps its own detune.
             for (int v = 0; v < kNumVoices; ++v)
                 for (int k = 0; k < 3; ++k)
                     EXPECT_FLOAT_EQ(e.voiceLanes().frequencyFactor[k][v],
                                     1.5f * e.voiceLanes().detune[v]);
         }},
        {"saturation reaches the mixer channel and the amplifier", cmdSaturation,
         [](EngineMessage& m)
         {
             m.index = 2;
             m.switchOn = 1;
         },
         [](const SynthEngine& e, const EngineMessage&)
         {
             // One switch feeds two records. The index picks the mixer channel, and the amplifier
             // takes the same on or off state.
             EXPECT_EQ(e.mixerRecord().channel, 2);
             EXPECT_EQ(e.mixerRecord().saturation, 1);
             EXPECT_EQ(e.ampRecord().saturation, 1);
         }},
        {"oscillator sync of a voice beyond 31 lands on voice 31", cmdOscSync,
         [](EngineMessage& m)
         {
             m.voice = 99;
             m.syncOn = 2;
         },
         [](const SynthEngine& e, const EngineMessage&)
         { EXPECT_EQ(e.voiceLanes().syncMode[31], 2); }},
        {"LFO settings", cmdLfo,
         [](EngineMessage& m)
         {
             m.rate = 3.0f;
             m.shape = 66;
             m.tempoSync = 1;
             m.tempo = 90.0f;
             m.noteValue = -2.0f;
         },
         [](const SynthEngine& e, const EngineMessage&)
         {
             const LfoSettings& l = e.lfoRecord();
             // The rate is kept as sent although sync is on. Unlike the arpeggiator, the record
             // holds rate, tempo and note value side by side without turning them into a period.
             EXPECT_EQ(l.rateHz, 3.0f);
             EXPECT_EQ(l.waveform, 66);
             EXPECT_EQ(l.tempoSync, 1);
             EXPECT_EQ(l.tempo, 90.0f);
             EXPECT_EQ(l.noteValue, -2.0f);
         }},
        {"delay line", cmdDelayLeft,
         [](EngineMessage& m)
         {
             m.timeMs = 250.0f;
             m.noteValue = 2.0f;
             m.amount = 0.5f;
             m.tempoSync = 1;
             m.tempo = 100.0f;
         },
         [](const SynthEngine& e, const EngineMessage&)
         {
             const DelaySettings& d = e.delayRecord();
             // Time, note value and tempo are all stored unconverted, even with sync on.
             EXPECT_EQ(d.timeMs, 250.0f);
             EXPECT_EQ(d.noteValue, 2.0f);
             EXPECT_EQ(d.feedback, 0.5f);
             EXPECT_EQ(d.tempoSync, 1);
             EXPECT_EQ(d.tempo, 100.0f);
         }},
        {"delay line with a host tempo that is not a number", cmdDelayRight,
         [](EngineMessage& m)
         {
             m.timeMs = 300.0f;
             m.noteValue = 1.0f;
             m.amount = 0.4f;
             m.tempoSync = 1;
             m.tempo = kNaN;
         },
         [](const SynthEngine& e, const EngineMessage&)
         {
             const DelaySettings& d = e.delayRecord();
             // A tempo that is not a number does not reject the message: time and feedback still
             // arrive. A cutoff that is not a number, by contrast, drops its whole message.
             EXPECT_EQ(d.timeMs, 300.0f);
             EXPECT_EQ(d.feedback, 0.4f);
             // NaN compares unequal even to itself, so EXPECT_EQ could not be used here.
             EXPECT_TRUE(std::isnan(d.tempo)); // the delay counts it as sync off
         }},
        {"delay mix and switch", cmdDelayMix,
         [](EngineMessage& m)
         {
             m.value = 0.7f;
             m.switchOn = 1;
         },
         [](const SynthEngine& e, const EngineMessage&)
         {
             EXPECT_TRUE(e.delayIsOn());
             EXPECT_EQ(e.delayRecord().mix, 0.7f);
         }},
        {"drift", cmdDrift, [](EngineMessage& m) { m.fineRatio = 0.3f; },
         [](const SynthEngine& e, const EngineMessage&)
         {
             EXPECT_EQ(e.oscillatorRecord().driftCoefficient, 2e-6f);
             // The amount is ten times the value sent: 0.3 becomes 3.0. The oscillators and the
             // filter get the same pair of drift numbers.
             EXPECT_FLOAT_EQ(e.oscillatorRecord().driftAmount, 3.0f);
             EXPECT_EQ(e.filterRecord().driftCoefficient, 2e-6f);
             EXPECT_FLOAT_EQ(e.filterRecord().driftAmount, 3.0f);
         }},
        {"expression target", cmdExpression, [](EngineMessage& m) { m.wheel = 0.6f; },
         [](const SynthEngine& e, const EngineMessage&)
         { EXPECT_EQ(e.controlState().expressionTarget, 0.6f); }},
        {"reference tone", cmdA440Tone, [](EngineMessage& m) { m.selector = 1; },
         [](const SynthEngine& e, const EngineMessage&)
         { EXPECT_EQ(e.controlState().referenceTone, 1); }},
        {"a non-finite cutoff is ignored", cmdFilterCutoff,
         [](EngineMessage& m)
         {
             m.voice = 0;
             m.cutoff = kNaN;
             m.emphasis = 1.0f;
         },
         [](const SynthEngine& e, const EngineMessage&)
         {
             EXPECT_EQ(e.voiceLanes().cutoffHz[0], 1000.0f);
             // The emphasis in the message was a valid 1.0, yet the start value of 0.707 must
             // remain. One bad number discards the message as a whole, so a voice never ends up
             // with half of an update.
             EXPECT_EQ(e.voiceLanes().emphasis[0], 0.707f);
         }},
        {"a non-finite bend is ignored", cmdPitchBend,
         [](EngineMessage& m) { m.bend = std::numeric_limits<float>::infinity(); },
         [](const SynthEngine& e, const EngineMessage&)
         { EXPECT_EQ(e.controlState().bendTarget, 0.0f); }},
        {"a code outside the table does nothing", 999,
         [](EngineMessage& m)
         {
             m.selector = 1;
             m.count = 3;
         },
         [](const SynthEngine& e, const EngineMessage&)
         {
             // Both fields would have had an effect under another code, a count of 3 under
             // cmdVoiceCount and a selector of 1 under cmdA440Tone, so the start values show that
             // nothing was dispatched.
             EXPECT_EQ(e.activeVoiceCount(), 32);
             EXPECT_EQ(e.controlState().referenceTone, 0);
         }},
    };
    for (const CommandCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new engine for each case keeps the cases independent of their order. Many checks rely
        // on start values, such as 32 voices or a cutoff of 1000 Hz, that an earlier case would
        // have changed.
        auto engine = makeEngine();
        EngineMessage message{};
        c.fill(message);
        // The return value is 0 for ignored messages and unknown codes too, so it does not tell
        // whether a command took effect.
        EXPECT_EQ(engine->command(message, c.code), 0);
        c.check(*engine, message);
    }
}

TEST(EngineCommands, VoiceSpreadDetunesAndPansEachVoiceByTheChaoticSequence)
{
    auto engine = makeEngine();
    // The reference is taken once and read again after each command, so the loop below sees the
    // lanes as the engine updates them.
    const SynthEngine::VoiceLanes& lanes = engine->voiceLanes();
    // After init the first voice sits at x = 0.36 of the sequence that starts at 0.1.
    EXPECT_NEAR(lanes.panLeft[0], 0.516560, 1e-6);
    EXPECT_NEAR(lanes.panRight[0], 0.483440, 1e-6);

    for (float s : {0.0f, 0.5f, 1.0f})
    {
        SCOPED_TRACE(testing::Message() << "spread " << s);
        EngineMessage m{};
        m.fineRatio = s;
        engine->command(m, cmdVoiceSpread);
        for (int v = 0; v < kNumVoices; ++v)
        {
            // Removes the regular part of the detune, which grows with the voice number, and
            // leaves the chaotic part. For voice 16 at spread 1 the regular part is 16 * 0.22 / 32
            // = 0.11, so its detune must lie between 1.11 and 1.1101.
            const float spread = lanes.detune[v] - 1.0f - v * s * 0.22f / 32.0f;
            EXPECT_GE(spread, -1e-6f);
            EXPECT_LE(spread, 1e-4f + 1e-6f);
            EXPECT_NEAR(lanes.panLeft[v] + lanes.panRight[v], 1.0f, 1e-6);
            // The permitted distance from the centre grows with the spread, from 0.01 at spread 0
            // to 0.11 at spread 1. The added 1e-6 allows for single-precision rounding.
            EXPECT_LE(std::fabs(lanes.panLeft[v] - 0.5f), 0.1f * s + 0.01f + 1e-6f);
            // The frequency factors must be recomputed when the detune changes, otherwise they
            // would still hold the previous spread.
            EXPECT_FLOAT_EQ(lanes.frequencyFactor[0][v], lanes.detune[v]);
        }
        // This holds at spread 0 as well, where the fixed share of 0.01 still keeps the voices
        // apart.
        EXPECT_NE(lanes.panLeft[0], lanes.panLeft[1]);
    }
}

TEST(EngineCommands, WheelCurveInterpolatesItsElevenPoints)
{
    struct Row
    {
        float amount;
        float depth;
    };
    // Amounts outside 0 to 1 take the depth of the nearer end. Amounts between two points follow a
    // straight line: 0.85 at 0.95 is halfway from 0.7 at 0.9 to 1.0 at 1.0.
    const Row rows[] = {{0.0f, 0.0f},   {-0.1f, 0.0f}, {0.05f, 0.0005f}, {0.45f, 0.075f},
                        {0.95f, 0.85f}, {1.0f, 1.0f},  {1.5f, 1.0f},     {0.3f, 0.005f}};
    // One engine serves all rows, because the depth must depend on the latest wheel value alone
    // and not on those before it.
    auto engine = makeEngine();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "amount " << row.amount);
        sendCommand(*engine, cmdModWheel, [&](EngineMessage& m) { m.wheel = row.amount; });
        EXPECT_NEAR(engine->filterRecord().modDepth, row.depth, 1e-6);
    }
}

TEST(EngineCommands, SustainPedalFollowsThePedalFlags)
{
    struct Row
    {
        // The first two flags say whether the pedal drives the glide or the release switch, and
        // the third is the pedal's position. The next three are the expected states.
        int glidePedal, releasePedal, pedal;
        int sustain, glideSwitch, releaseSwitch;
    };
    // With neither flag set the pedal works as sustain. With a flag set it moves that switch
    // instead and sustain stays 0, as in {1, 0, 1}, where a pressed pedal gives no sustain.
    const Row rows[] = {
        {0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1}, {1, 0, 0, 0, 0, 1},
        {1, 0, 1, 0, 1, 1}, {0, 1, 0, 0, 1, 0}, {1, 1, 0, 0, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "glide pedal " << row.glidePedal << " release pedal "
                                        << row.releasePedal << " pedal " << row.pedal);
        auto engine = makeEngine();
        // Both switches are first set to 1 through the selector. A 0 in the expected columns can
        // then only come from the released pedal.
        sendCommand(*engine, cmdGlidePedal,
                    [&](EngineMessage& m)
                    {
                        m.switchOn = row.glidePedal;
                        m.selector = 1;
                    });
        sendCommand(*engine, cmdReleasePedal,
                    [&](EngineMessage& m)
                    {
                        m.switchOn = row.releasePedal;
                        m.selector = 1;
                    });
        // The pedal position comes last, since the engine routes it by the flags that the two
        // commands above have stored.
        sendCommand(*engine, cmdSustain, [&](EngineMessage& m) { m.selector = row.pedal; });
        EXPECT_EQ(engine->controlState().sustain, row.sustain);
        EXPECT_EQ(engine->controlState().glideSwitch, row.glideSwitch);
        EXPECT_EQ(engine->controlState().releaseSwitch, row.releaseSwitch);
    }
}

TEST(EngineCommands, PedalSwitchesWithoutThePedalSetTheirSwitchDirectly)
{
    auto engine = makeEngine();
    sendCommand(*engine, cmdGlidePedal,
                [](EngineMessage& m)
                {
                    m.switchOn = 0;
                    m.selector = 0;
                });
    sendCommand(*engine, cmdReleasePedal,
                [](EngineMessage& m)
                {
                    m.switchOn = 0;
                    m.selector = 0;
                });
    EXPECT_EQ(engine->controlState().glideSwitch, 0);
    EXPECT_EQ(engine->controlState().releaseSwitch, 0);
}

TEST(EngineCommands, GlideCoefficientFollowsTheSampleRate)
{
    auto engine = makeEngine();
    sendCommand(*engine, cmdGlideTime, [](EngineMessage& m) { m.glideMs = 100.0f; });
    // The message carries only the new rate, so the engine must remember the 100 ms and work out
    // the coefficient again. The values for the two rates differ by about 8 percent, far more than
    // the tolerance, so a stale coefficient fails.
    sendCommand(*engine, cmdSampleRate, [](EngineMessage& m) { m.sampleRate = 48000.0f; });
    EXPECT_NEAR(engine->controlState().glideCoefficient, kGlide100MsAt48k, 1e-4 * kGlide100MsAt48k);
}

TEST(EngineCommands, FewerThanFourVoicesRenderEveryVoice)
{
    auto engine = makeEngine();
    // The count is set before the mode, so that the mode command already finds 3 voices when it
    // chooses the handling.
    sendCommand(*engine, cmdVoiceCount, [](EngineMessage& m) { m.count = 3; });
    sendCommand(*engine, cmdVoiceMode, [](EngineMessage& m) { m.voiceMode = 1; });
    EXPECT_EQ(engine->controlState().monoHandling, 1);
    sendCommand(*engine, cmdVoiceMode, [](EngineMessage& m) { m.voiceMode = 42; });
    // Modes above the range are held at the highest one, 6.
    EXPECT_EQ(engine->controlState().voiceMode, 6);
}

TEST(EngineCommands, SwitchingEffectsOffAndOnAgainClearsTheirSwitch)
{
    auto engine = makeEngine();
    // The second on and off would expose a switch that works once and then sticks.
    for (int on : {1, 0, 1, 0})
    {
        sendCommand(*engine, cmdChorus, [&](EngineMessage& m) { m.switchOn = on; });
        sendCommand(*engine, cmdDelayMix, [&](EngineMessage& m) { m.switchOn = on; });
        EXPECT_EQ(engine->chorusIsOn(), on == 1);
        EXPECT_EQ(engine->delayIsOn(), on == 1);
    }
}

TEST(EngineCommands, BendIsSmoothedFastFarFromItsTargetAndSlowNearIt)
{
    auto engine = makeEngine();
    sendCommand(*engine, cmdPitchBend, [](EngineMessage& m) { m.bend = 1.0f; });
    const float fast = kBendFast;
    const float slow = kBendSlow;
    renderBlocks(*engine, 1);
    // Smoothing takes one step per block. From 0 to a target of 1 the distance is 1, so the fast
    // coefficient applies and the bend becomes 0.678.
    EXPECT_FLOAT_EQ(engine->controlState().bend, fast);
    renderBlocks(*engine, 1);
    // The remaining distance of 0.322 now counts as near, so the slow coefficient applies: 0.678 +
    // 0.322 * 0.0279 = 0.687.
    EXPECT_FLOAT_EQ(engine->controlState().bend, fast + (1.0f - fast) * slow);
}

TEST(EngineCommands, QueuedNotesArePlayedAtTheStartOfTheNextBlock)
{
    auto engine = makeEngine();
    // Blocks 0 to 2 pass first, so that the block number checked below cannot be mistaken for a
    // counter that is still at 0.
    renderBlocks(*engine, 3);
    for (int note : {60, 64, 67})
        sendCommand(*engine, cmdNoteEvent,
                    [&](EngineMessage& m)
                    {
                        m.selector = kNoteOnEvent;
                        m.note = note;
                        m.velocity = 100;
                    });
    // Sending a note only queues it. Nothing is played until a block is rendered.
    EXPECT_EQ(engine->noteEventsPlayed(), 0u);
    // An empty queue has room for one less than its capacity, and the three waiting notes take
    // three more places: 1 + 3 = 4.
    EXPECT_EQ(engine->noteQueueRoom(), NoteQueue::kCapacity - 4);
    renderBlocks(*engine, 1);
    EXPECT_EQ(engine->noteEventsPlayed(), 3u);
    // Blocks count from 0, so the fourth rendered block has number 3.
    EXPECT_EQ(engine->lastNoteEventBlock(), 3u);
    EXPECT_EQ(engine->noteQueueRoom(), NoteQueue::kCapacity - 1);
}

TEST(EngineCommands, SwitchingTheArpeggiatorEmptiesTheNoteQueue)
{
    auto engine = makeEngine();
    sendCommand(*engine, cmdNoteEvent,
                [](EngineMessage& m)
                {
                    m.selector = kNoteOnEvent;
                    m.note = 60;
                });
    sendCommand(*engine, cmdArpeggiator,
                [](EngineMessage& m)
                {
                    // The arpeggiator is off in a new engine, so this is a real change of its
                    // switch, and that change is what discards the waiting note.
                    m.arpOn = 1;
                    m.timeMs = 200;
                });
    // The block must be rendered before checking, because the count would be 0 without it even if
    // the note were still queued.
    renderBlocks(*engine, 1);
    EXPECT_EQ(engine->noteEventsPlayed(), 0u);
}
