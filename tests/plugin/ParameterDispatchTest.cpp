// Parameter dispatch as the engine receives it: the matrix routes of the modulation slots and
// the mixer feeds in every voice, the voice configuration, the settings of the parts that are
// not heard yet (contours, chorus, delay), the editor's and the host's notices, and values from
// a chunk that are not numbers. Changes are made from the test thread, as a host's automation
// would, and read after the next render.

#include "InstrumentHarness.h"

#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace
{
using Settings = std::vector<std::pair<Param::Id, float>>;

void apply(InstrumentHarness& h, const Settings& settings)
{
    for (const auto& [id, value] : settings)
        h.instrument().setParameter(id, value);
    h.process(44);
}

// Whether a route joins the source to the destination in every voice, or in none.
bool inEveryVoice(const SynthEngine& e, int32_t destination, int32_t source)
{
    for (int v = 0; v < kNumVoices; ++v)
        if (!e.routes().holds(destination, v, source))
            return false;
    return true;
}

bool inNoVoice(const SynthEngine& e, int32_t destination, int32_t source)
{
    for (int v = 0; v < kNumVoices; ++v)
        if (e.routes().holds(destination, v, source))
            return false;
    return true;
}

// Whether the source reaches any destination of any voice.
bool routedAnywhere(const SynthEngine& e, int32_t source)
{
    for (int32_t d = 0; d < kModDestinationCount; ++d)
        if (!inNoVoice(e, d, source))
            return true;
    return false;
}

bool inputFreeInEveryVoice(const SynthEngine& e, int32_t destination)
{
    for (int v = 0; v < kNumVoices; ++v)
        if (e.routes().count(destination, v) != 0)
            return false;
    return true;
}

using Chunk = std::vector<unsigned char>;

void put(Chunk& chunk, Param::Id id, float value)
{
    std::memcpy(chunk.data() + 4 * parameterSlot(id), &value, sizeof value);
}

void restore(Tessaphon& t, Chunk& chunk)
{
    t.setChunk(chunk.data(), static_cast<VstInt32>(chunk.size()), false);
}

Param::Id slotOutput(int k)
{
    return static_cast<Param::Id>(Param::MODULATION01_OUTPUT + 2 * k);
}

Param::Id slotInput(int k)
{
    return static_cast<Param::Id>(Param::MODULATION01_INPUT + 2 * k);
}
} // namespace

TEST(ParameterDispatch, EachModulationSlotRoutesItsChoicesInEveryVoiceAndOffRemovesThem)
{
    // Choices by their place in the slots' lists: destinations 0 osc 1 FM, 11 cutoff, 13 filter
    // contour attack, 21 glide, 25 LFO rate, 31 osc 1+2 AM; sources 0 osc 3, 3 bend, 4 wheel,
    // 8 LFO, 9 keyboard, 11 amplifier output 2.
    const struct
    {
        float destinationChoice, sourceChoice;
        int32_t destination, source;
    } slots[6] = {{0, 8, dstOsc1Fm, srcLfo},         {11, 0, dstFilterCutoff, srcOsc3},
                  {25, 3, dstLfoRate, srcPitchBend}, {21, 4, dstGlide, srcWheel},
                  {31, 11, dstOsc12Am, srcAmpOut2},  {13, 9, dstFilterContourAttack, srcKeyboard}};
    InstrumentHarness h;
    const SynthEngine& e = h.engine();
    apply(h, {{Param::TRAPPE_MODUL, 1.0f}});
    for (int k = 0; k < 6; ++k)
        apply(h,
              {{slotOutput(k), slots[k].destinationChoice}, {slotInput(k), slots[k].sourceChoice}});
    for (int k = 0; k < 6; ++k)
    {
        SCOPED_TRACE(testing::Message() << "slot " << k + 1);
        EXPECT_TRUE(inEveryVoice(e, slots[k].destination, srcModSlot1 + k));
        EXPECT_TRUE(inEveryVoice(e, dstModSlot1In + k, slots[k].source));
    }

    // Another destination takes the route over; "Off" (the item after the last) removes it.
    apply(h, {{slotOutput(0), 11.0f}});
    EXPECT_TRUE(inNoVoice(e, dstOsc1Fm, srcModSlot1));
    EXPECT_TRUE(inEveryVoice(e, dstFilterCutoff, srcModSlot1));
    EXPECT_TRUE(inEveryVoice(e, dstFilterCutoff, srcModSlot1 + 1)); // slot 2 keeps its own
    for (int k = 0; k < 6; ++k)
        apply(h, {{slotOutput(k), 32.0f}, {slotInput(k), 12.0f}});
    for (int k = 0; k < 6; ++k)
    {
        SCOPED_TRACE(testing::Message() << "slot " << k + 1);
        EXPECT_FALSE(routedAnywhere(e, srcModSlot1 + k));
        EXPECT_TRUE(inputFreeInEveryVoice(e, dstModSlot1In + k));
    }
}

TEST(ParameterDispatch, SlotChoicesAreAppliedOnlyWhileTheSlotsAreSwitchedOn)
{
    InstrumentHarness h;
    Tessaphon& t = h.instrument();
    const SynthEngine& e = h.engine();

    // Switched off: stored (a choice outside its list as "Off"), routed nowhere.
    apply(h, {{Param::MODULATION03_OUTPUT, 11.0f}, {Param::MODULATION03_INPUT, 20.0f}});
    EXPECT_EQ(t.getParameter(Param::MODULATION03_OUTPUT), 11.0f);
    EXPECT_EQ(t.getParameter(Param::MODULATION03_INPUT), 12.0f);
    EXPECT_FALSE(routedAnywhere(e, srcModSlot1 + 2));

    // Switched on: every slot is applied from the program; a choice outside its list is
    // stored as "Off" (32 for destinations, 12 for sources) and routes nothing.
    apply(h, {{Param::TRAPPE_MODUL, 1.0f}});
    EXPECT_TRUE(inEveryVoice(e, dstFilterCutoff, srcModSlot1 + 2));
    EXPECT_EQ(t.getParameter(Param::MODULATION03_INPUT), 12.0f);
    EXPECT_TRUE(inputFreeInEveryVoice(e, dstModSlot1In + 2));
    // The default program's destination 38 lies outside the list too.
    EXPECT_EQ(t.getParameter(Param::MODULATION02_OUTPUT), 32.0f);

    apply(h, {{Param::MODULATION01_OUTPUT, 40.0f}, {Param::MODULATION01_INPUT, -1.0f}});
    EXPECT_EQ(t.getParameter(Param::MODULATION01_OUTPUT), 32.0f);
    EXPECT_EQ(t.getParameter(Param::MODULATION01_INPUT), 12.0f);
    EXPECT_FALSE(routedAnywhere(e, srcModSlot1));

    // Switched off again: every route of every slot goes, the program keeps the choices.
    apply(h, {{Param::MODULATION03_INPUT, 8.0f}});
    EXPECT_TRUE(inEveryVoice(e, dstModSlot1In + 2, srcLfo));
    apply(h, {{Param::TRAPPE_MODUL, 0.0f}});
    EXPECT_FALSE(routedAnywhere(e, srcModSlot1 + 2));
    EXPECT_TRUE(inputFreeInEveryVoice(e, dstModSlot1In + 2));
    EXPECT_EQ(t.getParameter(Param::MODULATION03_OUTPUT), 11.0f);
}

TEST(ParameterDispatch, MixerFeedsFollowTheirSwitchesInEveryVoice)
{
    InstrumentHarness h;
    const SynthEngine& e = h.engine();
    // The default program: oscillators 1 and 2 on; oscillator 3, noise and input off.
    EXPECT_TRUE(inEveryVoice(e, dstMixerIn0, srcOsc1));
    EXPECT_TRUE(inEveryVoice(e, dstMixerIn0 + 1, srcOsc2));
    EXPECT_TRUE(inputFreeInEveryVoice(e, dstMixerIn0 + 2));
    EXPECT_TRUE(inputFreeInEveryVoice(e, dstMixerIn0 + 3));
    EXPECT_TRUE(inputFreeInEveryVoice(e, dstMixerIn0 + 4));

    apply(h, {{Param::ON_OSC1, 0.0f}, {Param::ON_OSC3, 1.0f}, {Param::ON_NOISE, 1.0f}});
    EXPECT_TRUE(inputFreeInEveryVoice(e, dstMixerIn0));
    EXPECT_TRUE(inEveryVoice(e, dstMixerIn0 + 2, srcOsc3));
    EXPECT_TRUE(inEveryVoice(e, dstMixerIn0 + 3, srcNoise));
    // Re-sending a switch that is already on connects nothing more.
    apply(h, {{Param::ON_OSC3, 1.0f}, {Param::WAVE_OSC3, 0.2f}});
    EXPECT_EQ(e.routes().count(dstMixerIn0 + 2, 31), 1);

    // The fifth channel by thirds of ON_EXT: the host's input from 2/3, the amplifier's second
    // output fed back from 1/3, nothing below.
    const struct
    {
        float value;
        int32_t source; // -1: nothing
    } steps[] = {{0.9f, srcExternalIn},
                 {0.5f, srcAmpOut2},
                 {0.4f, srcAmpOut2},
                 {0.3f, -1},
                 {0.7f, srcExternalIn}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "ON_EXT " << step.value);
        apply(h, {{Param::ON_EXT, step.value}});
        if (step.source < 0)
            EXPECT_TRUE(inputFreeInEveryVoice(e, dstMixerIn0 + 4));
        else
            EXPECT_TRUE(inEveryVoice(e, dstMixerIn0 + 4, step.source));
    }
}

TEST(ParameterDispatch, PerVoiceValuesReachEveryVoice)
{
    InstrumentHarness h;
    apply(h, {{Param::CUT_OFF, 0.3f},
              {Param::EMPHASIS, 1.0f},
              {Param::FINE_OSC3, 1.0f},
              {Param::ACCORD_OSC2, 1.0f},
              {Param::SYNCHRO_OSC1, 1.0f},
              {Param::MODUL_OSC, 1.0f},
              {Param::KEYB_OSC3, 1.0f},
              {Param::WIDTH_OSC2, 0.3f}});
    const SynthEngine::VoiceLanes& lanes = h.engine().voiceLanes();
    for (int v = 0; v < kNumVoices; ++v)
    {
        SCOPED_TRACE(testing::Message() << "voice " << v);
        EXPECT_FLOAT_EQ(lanes.cutoffHz[v], 256.0f);
        EXPECT_EQ(lanes.emphasis[v], 4.0f);
        EXPECT_FLOAT_EQ(lanes.fineRatio[2][v], 1.059463f);
        EXPECT_FLOAT_EQ(lanes.coarseRatio[1][v], 2.0f); // an octave up, at 8'
        EXPECT_EQ(lanes.syncMode[v], 1);
        EXPECT_EQ(lanes.oscModOn[v], 1);
        EXPECT_EQ(lanes.osc3KeyboardOn[v], 1);
        EXPECT_FLOAT_EQ(lanes.wave[1][v], 0.3f);
    }
}

TEST(ParameterDispatch, VoiceConfigurationFromTheModeSwitchesAndTheVoiceCountItem)
{
    // NBR_VOIES items 0 to 7 are 1 to 8 voices, 8 is 16 and 9 is 32; anything else is 1.
    // Polyphonic: mode 1; otherwise the zone picks mode 4, 5 or 6 and only unison uses the
    // count. Legato by thirds: 0, 2, 1.
    const struct
    {
        float poly, unison, zone, voices, legato;
        int count, mode, legatoMode;
    } rows[] = {
        {1, 0, 0, 8.0f, 0, 16, 1, 0},   {1, 0, 0, 9.0f, 0, 32, 1, 0},
        {1, 0, 0, 8.5f, 0, 1, 1, 0},    {1, 0, 0, 3.7f, 0, 4, 1, 0},
        {1, 0, 0, 0.0f, 0.5f, 1, 1, 2}, {0, 0, 0, 9.0f, 0.9f, 1, 4, 1},
        {0, 0, 1.9f, 9.0f, 0, 1, 5, 0}, {0, 0, 2, 9.0f, 0, 1, 6, 0},
        {0, 1, 0, 5.0f, 0.2f, 6, 4, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << "POLY_ON " << row.poly << " UNISSON_ON " << row.unison << " MODE_ZONE "
                     << row.zone << " NBR_VOIES " << row.voices << " MODE_LEGATO " << row.legato);
        InstrumentHarness h;
        apply(h, {{Param::POLY_ON, row.poly},
                  {Param::UNISSON_ON, row.unison},
                  {Param::MODE_ZONE, row.zone},
                  {Param::NBR_VOIES, row.voices},
                  {Param::MODE_LEGATO, row.legato}});
        EXPECT_EQ(h.engine().activeVoiceCount(), row.count);
        EXPECT_EQ(h.engine().controlState().voiceMode, row.mode);
        EXPECT_EQ(h.engine().controlState().legatoMode, row.legatoMode);
    }
}

TEST(ParameterDispatch, ContoursGetTheirCurvesTimesAndTheLastDecayHoldsTheNote)
{
    // The engine keeps the last contour settings it was sent (voice 31's).
    const struct
    {
        Param::Id id;
        float value;
        float attackMs, decayMs, thirdValue, sustain;
    } rows[] = {
        // Loudness: attack 18000 ms at the top, decay 28000 ms and a negative third value
        // (hold) at exactly 1, a positive one just below.
        {Param::TEMPS_ATTAQUE_VCA, 1.0f, 18000.0f, 1200.0f, 1200.0f, 0.3921f},
        {Param::TEMPS_DECAY_VCA, 1.0f, 0.52f, 28000.0f, -28000.0f, 0.3921f},
        // 0.999 lies 98 % of the way from the curve's 21000 ms to its 28000 ms.
        {Param::TEMPS_DECAY_VCA, 0.999f, 0.52f, 27860.0f, 27860.0f, 0.3921f},
        {Param::LEVEL_SUSTAIN_VCA, 0.15f, 0.52f, 1200.0f, 1200.0f, 0.0f},
        // Filter: the release follows the decay.
        {Param::TEMPS_DECAY_VCF, 1.0f, 0.52f, 28000.0f, 28000.0f, 0.3921f},
        {Param::TEMPS_ATTAQUE_VCF, 0.5f, 830.0f, 2100.0f, 2100.0f, 0.3921f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "parameter " << row.id << " = " << row.value);
        InstrumentHarness h;
        apply(h, {{row.id, row.value}});
        const ContourSettings& c = h.engine().contourRecord();
        EXPECT_EQ(c.voice, kNumVoices - 1);
        EXPECT_FLOAT_EQ(c.attackMs, row.attackMs);
        EXPECT_FLOAT_EQ(c.decayMs, row.decayMs);
        EXPECT_FLOAT_EQ(c.thirdValue, row.thirdValue);
        EXPECT_NEAR(c.sustainLevel, row.sustain, 1e-4);
    }
}

TEST(ParameterDispatch, ChorusAndDelayGetTheirSettings)
{
    InstrumentHarness h;
    h.host().giveTime = true;
    h.host().time.tempo = 90.0;
    h.host().time.flags = kVstTempoValid;
    const SynthEngine& e = h.engine();

    // Chorus: type by thirds, speed on its curve (5 Hz at the top).
    apply(h, {{Param::ON_CHORUS, 1.0f},
              {Param::TYPE_CHORUS, 0.5f},
              {Param::SPEED_CHORUS, 1.0f},
              {Param::DEPTH_CHORUS, 0.3f},
              {Param::DRY_WET_CHORUS, 0.4f}});
    EXPECT_TRUE(e.chorusIsOn());
    EXPECT_EQ(e.chorusRecord().type, 1);
    EXPECT_FLOAT_EQ(e.chorusRecord().speedHz, 5.0f);
    EXPECT_FLOAT_EQ(e.chorusRecord().depth, 0.3f);
    EXPECT_FLOAT_EQ(e.chorusRecord().wetMix, 0.4f);
    apply(h, {{Param::TYPE_CHORUS, 0.9f}, {Param::ON_CHORUS, 0.0f}});
    EXPECT_EQ(e.chorusRecord().type, 2);
    EXPECT_FALSE(e.chorusIsOn());

    // Delay: free, a time on its curve (500 ms at 0.5); synchronised, a multiple of the host's
    // tempo by seventeenths (8 at the top).
    apply(h, {{Param::SPEED_DELAI_LEFT, 0.5f}, {Param::DEPTH_DELAI_LEFT, 0.25f}});
    EXPECT_FLOAT_EQ(e.delayRecord().timeMs, 500.0f);
    EXPECT_EQ(e.delayRecord().tempoSync, 0);
    EXPECT_EQ(e.delayRecord().tempo, 120.0f);
    EXPECT_FLOAT_EQ(e.delayRecord().feedback, 0.25f);
    apply(h, {{Param::SYNC_DELAI, 1.0f}, {Param::SPEED_DELAI_RIGHT, 1.0f}});
    EXPECT_EQ(e.delayRecord().tempoSync, 1);
    EXPECT_EQ(e.delayRecord().tempo, 90.0f);
    EXPECT_EQ(e.delayRecord().noteValue, 8.0f);
    EXPECT_TRUE(e.delayIsOn());
    apply(h, {{Param::ON_DELAI, 0.0f}});
    EXPECT_FALSE(e.delayIsOn());
}

TEST(ParameterDispatch, TheEditorHearsEveryChangeAndTheHostTheAutomatedOnesBelow42)
{
    InstrumentHarness h;
    RecordingEditor& editor = h.attachRecordingEditor();
    Tessaphon& t = h.instrument();
    const std::vector<std::pair<int32_t, float>> changes = {{26, 0.25f}, {112, 3.0f}, {12, 0.75f},
                                                            {50, 0.5f},  {170, 1.0f}, {-3, 0.5f}};
    for (const auto& [id, value] : changes)
        t.setParameter(id, value);
    EXPECT_EQ(editor.parameters, changes);
    EXPECT_EQ(t.getParameter(112), 0.0f); // heard, but kept nowhere

    h.host().automated.clear();
    t.setParameterAutomated(5, 0.125f);
    t.setParameterAutomated(41, 0.5f);
    t.setParameterAutomated(105, 0.75f);
    const std::vector<std::pair<int32_t, float>> automated = {{5, 0.125f}, {41, 0.5f}};
    EXPECT_EQ(h.host().automated, automated);
    EXPECT_EQ(t.getParameter(105), 0.75f);
}

TEST(ParameterDispatch, AProgramChangeToTheSelectedPresetLeavesNoLoadArmed)
{
    // A load left armed would run at the next re-send of the selection, such as a chunk
    // restored much later, and replace the restored sound with a preset from disk.
    InstrumentHarness h;
    MidiBlock midi;
    midi.add(0xC0, 0, 0, 0);
    midi.add(0xC0, 9, 0, 0); // without presets every program is the first
    h.process(midi, 64);
    EXPECT_FALSE(h.instrument().presetLoadIsArmed());
}

TEST(ParameterDispatch, ValuesFromAChunkThatAreNotNumbersTakeTheirDefaults)
{
    // Item parameters read as indexes: the voice count item, the zone, the MIDI channel, the
    // slots' choices and the selection. Each takes the default program's value (0 where it
    // writes none).
    InstrumentHarness h;
    Tessaphon& t = h.instrument();
    Chunk chunk = chunkOf(t);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    put(chunk, Param::UNISSON_ON, 1.0f);
    put(chunk, Param::NBR_VOIES, nan);
    put(chunk, Param::MODE_ZONE, infinity);
    put(chunk, Param::MIDI_CHANNEL, nan);
    put(chunk, Param::TRAPPE_MODUL, 1.0f);
    put(chunk, Param::MODULATION01_OUTPUT, nan);
    put(chunk, Param::MODULATION01_INPUT, -infinity);
    put(chunk, Param::FICHIER_MENU, nan);
    put(chunk, Param::INSTRUMENT_MENU, nan);
    restore(t, chunk);
    h.process(44);

    EXPECT_EQ(h.engine().activeVoiceCount(), 2);       // item 1
    EXPECT_EQ(h.engine().controlState().voiceMode, 4); // zone 0
    EXPECT_EQ(t.midiChannelFilter(), 0);
    EXPECT_FALSE(routedAnywhere(h.engine(), srcModSlot1)); // both ends Off
    EXPECT_TRUE(inputFreeInEveryVoice(h.engine(), dstModSlot1In));
    const std::pair<Param::Id, float> expected[] = {
        {Param::NBR_VOIES, 1.0f},
        {Param::MODE_ZONE, 0.0f},
        {Param::MIDI_CHANNEL, 0.0f},
        {Param::MODULATION01_OUTPUT, 32.0f}, // 38, applied as Off
        {Param::MODULATION01_INPUT, 12.0f},
        {Param::FICHIER_MENU, 0.0f}};
    for (const auto& [id, value] : expected)
        EXPECT_EQ(t.getParameter(id), value) << "parameter " << id;
}

TEST(ParameterDispatch, ARestoredProgramKeepsItsWidthsAndANewWaveformBringsItsDefault)
{
    InstrumentHarness h;
    Tessaphon& t = h.instrument();
    Chunk chunk = chunkOf(t);
    put(chunk, Param::WAVE_OSC1, 0.0f); // triangular
    put(chunk, Param::WIDTH_OSC1, 0.3f);
    restore(t, chunk);
    h.process(44);
    EXPECT_EQ(t.getParameter(Param::WIDTH_OSC1), 0.3f);
    EXPECT_FLOAT_EQ(h.engine().voiceLanes().wave[0][0], 0.3f);

    // Within the waveform the width stays; into another one it takes that one's default, and
    // a sawtooth fixes its own.
    apply(h, {{Param::WAVE_OSC1, 0.1f}});
    EXPECT_EQ(t.getParameter(Param::WIDTH_OSC1), 0.3f);
    apply(h, {{Param::WAVE_OSC1, 4.5f / 6.0f}});
    EXPECT_EQ(t.getParameter(Param::WIDTH_OSC1), 0.29f);
    apply(h, {{Param::WAVE_OSC1, 2.5f / 6.0f}});
    EXPECT_EQ(t.getParameter(Param::WIDTH_OSC1), 0.5f);
}
