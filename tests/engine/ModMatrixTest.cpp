/*
 * Exercises the engine's modulation routing from outside: routes made and removed directly with
 * connectMod and disconnectMod, and routes the engine makes itself when the modulation section,
 * wheel or bend range commands arrive. Each test builds its own engine, whose voices already carry
 * the default patch, changes some routes, and reads the routing table back as sets of pairs. The
 * expected sets mostly cover just what was added to that patch. Input counts per destination and
 * use counts per source are checked beside the table, since they have to stay in step with it.
 */
#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace
{
using RoutePair = std::pair<int32_t, int32_t>; // (source, destination)

// Every route of one voice, read back from the routing table.
std::set<RoutePair> routesOf(const SynthEngine& engine, int voice)
{
    // A set folds repeats together, so a source that sits in two slots of one destination shows up
    // once; tests that care about repeats ask destinationInputs instead. A negative entry in the
    // table is an empty slot.
    std::set<RoutePair> routes;
    for (int32_t d = 0; d < kModDestinationCount; ++d)
        for (int slot = 0; slot < modSlotsForDestination(d); ++slot)
            if (engine.routes().at(d, voice, slot) >= 0)
                routes.insert({engine.routes().at(d, voice, slot), d});
    return routes;
}

// No destination occurs twice here, which lets the default patch test expect exactly one input at
// each. The patch fills the first five mixer inputs and leaves the next two to the modulation
// section.
const std::set<RoutePair> kDefaultPatch = {
    {srcOsc1, dstMixerIn0},
    {srcOsc2, dstMixerIn0 + 1},
    {srcOsc3, dstMixerIn0 + 2},
    {srcNoise, dstMixerIn0 + 3},
    {srcExternalIn, dstMixerIn0 + 4},
    {srcMixerBusA, dstFilterIn},
    {srcFilter, dstAmpIn},
    {srcGate, dstFilterContourGate},
    {srcGate, dstLoudnessContourGate},
    {srcFilterContour, dstFilterContour},
    {srcLoudnessContour, dstAmpContour},
    {srcOsc1Sync, dstOsc2Sync},
};

// The routes a voice has beyond the default patch.
std::set<RoutePair> extraRoutesOf(const SynthEngine& engine, int voice)
{
    std::set<RoutePair> extra;
    for (const RoutePair& route : routesOf(engine, voice))
        if (kDefaultPatch.count(route) == 0)
            extra.insert(route);
    return extra;
}

// Sends all the section's settings at once, so a test that flips one switch has to repeat the
// others. A mix of 0 selects oscillator 3 alone, 1 noise alone, and a value between sends both
// through the mixer's bus B.
void modSection(SynthEngine& engine, int voice, float mix, int oscMod, int keyboard, int filter)
{
    sendCommand(engine, cmdModSection,
                [&](EngineMessage& m)
                {
                    m.voice = voice;
                    m.modMix = mix;
                    m.oscModOn = oscMod;
                    m.osc3KeyboardOn = keyboard;
                    m.selector = filter;
                });
}

void wheel(SynthEngine& engine, float value)
{
    sendCommand(engine, cmdModWheel, [&](EngineMessage& m) { m.wheel = value; });
}
} // namespace

TEST(ModMatrix, TheDefaultPatchConnectsTheVoiceChainOfEveryVoice)
{
    auto engine = makeEngine();
    for (int v = 0; v < kNumVoices; ++v)
    {
        SCOPED_TRACE(testing::Message() << "voice " << v);
        EXPECT_EQ(routesOf(*engine, v), kDefaultPatch);
        for (const RoutePair& route : kDefaultPatch)
            EXPECT_EQ(engine->destinationInputs(route.second, v), 1)
                << "destination " << route.second;
        EXPECT_EQ(engine->sourceUses(srcOsc1, v), 1);
        EXPECT_EQ(engine->sourceUses(srcOsc1Sync, v), 1);
        EXPECT_EQ(engine->sourceUses(srcFilter, v), 1);
        EXPECT_EQ(engine->sourceUses(srcLoudnessContour, v), 1);
    }
    // Shared counts: the noise serves every voice, mixer channel 0 is bus A of every voice, and
    // the engine's own sources (two gate routes and the external input per voice) share one.
    EXPECT_EQ(engine->sourceUses(srcNoise, 0), kNumVoices);
    EXPECT_EQ(engine->sourceUses(srcMixerBusA, 0), kNumVoices);
    EXPECT_EQ(engine->sourceUses(srcGate, 0), 3 * kNumVoices);
}

TEST(ModMatrix, ASummingDestinationTakesSixSourcesAndRefusesTheSeventh)
{
    auto engine = makeEngine();
    // Connecting the same source again takes another slot instead of being merged, so one source
    // is enough to fill all six. A return of 0 means connected and 1 refused.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(engine->connectMod(srcLfo, dstFilterCutoff, 4), 0) << "connect " << i;
    EXPECT_EQ(engine->connectMod(srcLfo, dstFilterCutoff, 4), 1);
    EXPECT_EQ(engine->destinationInputs(dstFilterCutoff, 4), 6);
    EXPECT_EQ(engine->sourceUses(srcLfo, 0), 6);
    // A single-slot destination refuses a second source.
    EXPECT_EQ(engine->connectMod(srcOsc2, dstMixerIn0, 4), 1);

    // A source of -1 removes all six repeats in one call, and the shared count of the LFO has to
    // fall by six with them, not by one.
    engine->disconnectMod(dstFilterCutoff, -1, 4);
    EXPECT_EQ(engine->destinationInputs(dstFilterCutoff, 4), 0);
    EXPECT_EQ(engine->sourceUses(srcLfo, 0), 0);
    EXPECT_EQ(engine->routes().count(dstFilterCutoff, 4), 0);
}

TEST(ModMatrix, WildcardsReachOnlyTheirVoice)
{
    auto engine = makeEngine();
    for (int v : {2, 3})
    {
        engine->connectMod(srcLfo, dstFilterCutoff, v);
        engine->connectMod(srcLfo, dstOsc1Pwm, v);
        engine->connectMod(srcVelocity, dstFilterCutoff, v);
    }
    // Every source of one destination of voice 2.
    engine->disconnectMod(dstFilterCutoff, -1, 2);
    EXPECT_EQ(extraRoutesOf(*engine, 2), (std::set<RoutePair>{{srcLfo, dstOsc1Pwm}}));
    EXPECT_EQ(extraRoutesOf(*engine, 3).size(), 3u);

    // One source from every destination of voice 3, asked with a destination of -1.
    EXPECT_EQ(engine->connectMod(srcLfo, -1, 3), 0);
    EXPECT_EQ(extraRoutesOf(*engine, 3), (std::set<RoutePair>{{srcVelocity, dstFilterCutoff}}));
    EXPECT_EQ(engine->destinationInputs(dstOsc1Pwm, 3), 0);
    // The LFO's count is shared by all voices: four connections, less one removed from voice 2 and
    // two from voice 3, leaves one.
    EXPECT_EQ(engine->sourceUses(srcLfo, 0), 1); // voice 2's pulse-width route
}

TEST(ModMatrix, BadRoutesAreRefusedAndChangeNothing)
{
    auto engine = makeEngine();
    struct Row
    {
        int32_t source, destination;
        int voice;
    };
    const Row rows[] = {
        {-1, dstFilterCutoff, 0},      {27, dstFilterCutoff, 0},      {srcLfo, 59, 0},
        {srcLfo, dstFilterCutoff, 32}, {srcLfo, dstFilterCutoff, -1}, {-1, -1, 0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << row.source << " -> " << row.destination << " voice " << row.voice);
        EXPECT_EQ(engine->connectMod(row.source, row.destination, row.voice), 1);
        // With the arguments in this order the first row becomes a wildcard removal, which changes
        // nothing because voice 0 has no route at the filter cutoff. In the last row both are -1,
        // which must not empty the whole voice.
        engine->disconnectMod(row.destination, row.source, row.voice);
    }
    for (int v = 0; v < kNumVoices; ++v)
        EXPECT_EQ(routesOf(*engine, v), kDefaultPatch);

    // An engine that was never initialised refuses a route that is otherwise valid.
    SynthEngine uninitialised;
    EXPECT_EQ(uninitialised.connectMod(srcLfo, dstFilterCutoff, 0), 1);
}

// A group destination feeds several oscillators with one route: dstOsc12Fm counts as an input at
// both oscillator 1 and oscillator 2, on top of what each has itself.
TEST(ModMatrix, RoutesOfOneSourceToSeveralDestinationsComeApartOneByOne)
{
    auto engine = makeEngine();
    ASSERT_EQ(engine->connectMod(srcLfo, dstOsc1Fm, 0), 0);
    ASSERT_EQ(engine->connectMod(srcLfo, dstOsc12Fm, 0), 0);
    ASSERT_EQ(engine->connectMod(srcLfo, dstAmpLevel, 0), 0);
    EXPECT_EQ(engine->destinationInputs(dstOsc1Fm, 0), 2); // its own route and the group's
    EXPECT_EQ(engine->destinationInputs(dstOsc2Fm, 0), 1);

    // Removing the group's route leaves oscillator 1's own route attached.
    engine->disconnectMod(dstOsc12Fm, srcLfo, 0);
    EXPECT_EQ(engine->destinationInputs(dstOsc1Fm, 0), 1);
    EXPECT_EQ(engine->destinationInputs(dstOsc2Fm, 0), 0);
    EXPECT_EQ(engine->destinationInputs(dstAmpLevel, 0), 1);
    // Three connections less one: the group's route was a single use of the LFO although it
    // reached two oscillators.
    EXPECT_EQ(engine->sourceUses(srcLfo, 0), 2);
}

TEST(ModMatrix, RemovingTheLastWheelAmountSourceRestoresTheWheelDepth)
{
    auto engine = makeEngine();
    wheel(*engine, 0.45f); // depth 0.075 on every voice
    engine->connectMod(srcVelocity, dstWheelAmount, 5);
    engine->connectMod(srcAftertouch, dstWheelAmount, 5);
    wheel(*engine, 0.45f);
    engine->disconnectMod(dstWheelAmount, srcVelocity, 5);
    EXPECT_EQ(engine->destinationInputs(dstWheelAmount, 5), 1);
    engine->disconnectMod(dstWheelAmount, srcAftertouch, 5);
    // The record has to name voice 5 as well as hold the depth, which ties the restored value to
    // the voice that has just lost its last source.
    EXPECT_EQ(engine->filterRecord().voice, 5);
    EXPECT_NEAR(engine->filterRecord().modDepth, 0.075f, 1e-6);
}

TEST(ModMatrix, TheModulationSectionRoutesFollowTheWheelMixAndSwitches)
{
    constexpr int32_t mix5 = dstMixerIn0 + 5, mix6 = dstMixerIn0 + 6;
    struct Row
    {
        float wheel, mix;
        int oscMod, keyboard, filter;
        std::set<RoutePair> routes;
        bool selfModulation;
    };
    // Oscillator 3 is a target only with oscMod and keyboard both on, and it is never routed into
    // itself: noise goes to it directly, while its own share is reported by osc3SelfModulation.
    // That flag therefore stays off at a mix of 1, where oscillator 3 has no share. In the last
    // row the two mixer inputs are fed even though no bus B route exists.
    const std::vector<Row> rows = {
        {0.0f, 0.5f, 1, 1, 1, {}, false},
        {0.5f,
         0.0f,
         1,
         1,
         1,
         {{srcOsc3, dstOsc1ModSection},
          {srcOsc3, dstOsc2ModSection},
          {srcOsc3, dstFilterModSection}},
         true},
        {0.5f, 0.0f, 1, 0, 0, {{srcOsc3, dstOsc1ModSection}, {srcOsc3, dstOsc2ModSection}}, false},
        {0.5f, 0.0f, 0, 1, 1, {{srcOsc3, dstFilterModSection}}, false},
        {0.5f,
         1.0f,
         1,
         1,
         1,
         {{srcNoise, dstOsc1ModSection},
          {srcNoise, dstOsc2ModSection},
          {srcNoise, dstOsc3ModSection},
          {srcNoise, dstFilterModSection}},
         false},
        {0.5f,
         1.0f,
         1,
         0,
         0,
         {{srcNoise, dstOsc1ModSection}, {srcNoise, dstOsc2ModSection}},
         false},
        {0.5f,
         0.3f,
         1,
         1,
         1,
         {{srcOsc3, mix5},
          {srcNoise, mix6},
          {srcMixerBusB, dstOsc1ModSection},
          {srcMixerBusB, dstOsc2ModSection},
          {srcNoise, dstOsc3ModSection},
          {srcMixerBusB, dstFilterModSection}},
         true},
        {0.5f, 0.3f, 0, 1, 0, {{srcOsc3, mix5}, {srcNoise, mix6}}, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message()
                     << "wheel " << row.wheel << " mix " << row.mix << " osc " << row.oscMod
                     << " keyboard " << row.keyboard << " filter " << row.filter);
        auto engine = makeEngine();
        wheel(*engine, row.wheel);
        modSection(*engine, 7, row.mix, row.oscMod, row.keyboard, row.filter);
        EXPECT_EQ(extraRoutesOf(*engine, 7), row.routes);
        EXPECT_EQ(engine->osc3SelfModulation(), row.selfModulation);
        EXPECT_TRUE(extraRoutesOf(*engine, 6).empty());
    }
}

TEST(ModMatrix, NoRouteOfTheModulationSectionOutlivesTheSwitchesThatMadeIt)
{
    auto engine = makeEngine();
    wheel(*engine, 0.5f);
    modSection(*engine, 1, 0.3f, 1, 1, 1); // noise into oscillator 3 through the mixed case
    ASSERT_TRUE(engine->routes().holds(dstOsc3ModSection, 1, srcNoise));
    modSection(*engine, 1, 0.3f, 0, 1, 1);
    EXPECT_EQ(engine->routes().count(dstOsc3ModSection, 1), 0);
    EXPECT_EQ(engine->destinationInputs(dstOsc3ModSection, 1), 0);

    modSection(*engine, 1, 0.3f, 1, 1, 1);
    // The move from both sources to one has to clear the mixer inputs as well as the noise route
    // into oscillator 3.
    modSection(*engine, 1, 0.0f, 1, 1, 1); // oscillator 3 alone
    EXPECT_EQ(engine->routes().count(dstOsc3ModSection, 1), 0);
    EXPECT_EQ(engine->routes().count(dstMixerIn0 + 5, 1), 0);
}

TEST(ModMatrix, TheWheelRebuildsTheSectionOfEveryVoiceOnlyWhenItCrossesZero)
{
    auto engine = makeEngine();
    // The engine starts with the wheel at zero, where the section makes no routes. Each voice
    // still keeps its settings, and the first non-zero wheel value builds from them.
    for (int v = 0; v < kNumVoices; ++v)
        modSection(*engine, v, 0.0f, 1, 0, 0);
    EXPECT_TRUE(extraRoutesOf(*engine, 0).empty());

    wheel(*engine, 0.4f);
    for (int v = 0; v < kNumVoices; ++v)
        EXPECT_EQ(extraRoutesOf(*engine, v).size(), 2u) << "voice " << v;

    // Moving the wheel between non-zero values reapplies only its depth: a route removed by
    // hand stays removed.
    engine->disconnectMod(dstOsc1ModSection, srcOsc3, 9);
    wheel(*engine, 0.7f);
    EXPECT_EQ(extraRoutesOf(*engine, 9).size(), 1u);

    wheel(*engine, 0.0f);
    for (int v = 0; v < kNumVoices; ++v)
        EXPECT_TRUE(extraRoutesOf(*engine, v).empty()) << "voice " << v;
}

TEST(ModMatrix, BendRoutesFollowTheRoutingSwitchAndOscillatorThreesKeyboard)
{
    auto engine = makeEngine();
    sendCommand(*engine, cmdBendRange,
                [](EngineMessage& m)
                {
                    m.selector = 1;
                    m.bend = 1.0f;
                });
    const std::set<RoutePair> all = {
        {srcPitchBend, dstOsc1Bend}, {srcPitchBend, dstOsc2Bend}, {srcPitchBend, dstOsc3Bend}};
    EXPECT_EQ(extraRoutesOf(*engine, 0), all);

    // With oscMod and filter off and the wheel untouched, this command adds no section route, so
    // the only change seen is the lost bend route of oscillator 3. Voice 1 got no such command and
    // keeps all three.
    modSection(*engine, 0, 0.5f, 0, 0, 0); // keyboard control of oscillator 3 off
    EXPECT_EQ(extraRoutesOf(*engine, 0),
              (std::set<RoutePair>{{srcPitchBend, dstOsc1Bend}, {srcPitchBend, dstOsc2Bend}}));
    EXPECT_EQ(extraRoutesOf(*engine, 1), all);

    sendCommand(*engine, cmdBendRange, [](EngineMessage& m) { m.selector = 0; });
    for (int v = 0; v < kNumVoices; ++v)
        EXPECT_TRUE(extraRoutesOf(*engine, v).empty()) << "voice " << v;
}
