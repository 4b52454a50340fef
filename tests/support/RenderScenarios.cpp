/*
 * Holds a table of short renders, built once, and plays an entry either through a loaded plug-in
 * module or through an instrument in the test's own process. Both ways set the rate, switch
 * processing on, apply the settings in order, then send the notes, and they cut the render into
 * the same blocks, so their outputs can be compared sample by sample. Comparison and fingerprint
 * work on the bits of the floats, so a difference in the last bit counts.
 */
#include "RenderScenarios.h"

#include "InstrumentHarness.h"
#include "Scenarios.h"

#include "parameters/ParameterTable.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
int framesOf(double seconds, float rate)
{
    // The cast drops any fraction; 0.2 s at 48000 gives 9600 frames.
    return static_cast<int>(seconds * rate);
}

// One voice of oscillator 1 alone, through a filter open enough to hear its waveform.
ParameterSettings oneOscillator(float wave)
{
    return {{Param::LEVEL_OSC2, 0.0f}, {Param::LEVEL_OSC3, 0.0f}, {Param::ON_CHORUS, 0.0f},
            {Param::ON_DELAI, 0.0f},   {Param::CUT_OFF, 0.8f},    {Param::WAVE_OSC1, wave}};
}

// Three voices of all three oscillators, so that every oscillator's path runs.
ParameterSettings threeOscillators(float wave)
{
    return {{Param::POLY_ON, 1.0f},   {Param::NBR_VOIES, 2.0f},  {Param::ON_OSC2, 1.0f},
            {Param::ON_OSC3, 1.0f},   {Param::WAVE_OSC1, wave},  {Param::WAVE_OSC2, wave},
            {Param::WAVE_OSC3, wave}, {Param::LEVEL_OSC2, 0.5f}, {Param::LEVEL_OSC3, 0.5f},
            {Param::ON_CHORUS, 0.0f}, {Param::ON_DELAI, 0.0f},   {Param::CUT_OFF, 0.8f}};
}

// The oscillators' pitch moving sample by sample: oscillator 3 modulating 1 and 2.
ParameterSettings moving(ParameterSettings settings)
{
    // Added at the end, so these values win over any earlier entry for the same parameter.
    settings.insert(settings.end(), {{Param::MODUL_OSC, 1.0f}, {Param::MIXE_MODULATION, 0.3f}});
    return settings;
}

// Both lists may name the same parameter. The renders apply entries in order, so the value from
// more is the one that stays: the delay scenarios turn ON_DELAI to 1 after oneOscillator has set
// it to 0.
ParameterSettings plus(ParameterSettings settings, const ParameterSettings& more)
{
    settings.insert(settings.end(), more.begin(), more.end());
    return settings;
}

std::string blockName(int hostBlock)
{
    // kRandomHostBlocks is a marker and not a size, so it is tested before the number is printed.
    return hostBlock == kRandomHostBlocks ? "random blocks"
                                          : "blocks of " + std::to_string(hostBlock);
}

// "S2 44100, blocks of 64"
std::string benchmarkName(Scenario s, float rate, int hostBlock)
{
    // Just the first two characters of the scenario's name are kept. Rate and block size follow
    // because the same scenario appears at several rates and the names must tell them apart.
    return std::string(scenarioName(s)).substr(0, 2) + " " +
           std::to_string(static_cast<int>(rate)) + ", " + blockName(hostBlock);
}

// Neighbouring semitones upwards from key 36, so no key repeats: three keys give 36, 37 and 38.
std::vector<int> scenarioKeyList(Scenario s)
{
    std::vector<int> keys;
    for (int k = 0; k < scenarioKeys(s); ++k)
        keys.push_back(36 + k);
    return keys;
}

std::vector<RenderScenario> buildScenarios()
{
    std::vector<RenderScenario> table;
    const int hostBlocks[] = {512, 64, kRandomHostBlocks, 1};

    // The benchmark scenarios, at 44.1 kHz in each host block size in turn, then at 48 and
    // 96 kHz.
    const Scenario benchmarks[] = {Scenario::OneNote,    Scenario::DefaultChord,
                                   Scenario::FullVoices, Scenario::FullDriven,
                                   Scenario::Idle,       Scenario::FullModulated};
    // Runs on through both loops below. The six entries at 44.1 kHz get 512, 64, random, 1, 512,
    // 64; those at 48 kHz get random, 1, 512 and those at 96 kHz 64, random, 1. Adding or removing
    // a benchmark therefore shifts the block size, and with it the name, of the benchmark entries
    // after it.
    int turn = 0;
    for (Scenario s : benchmarks)
    {
        const int block = hostBlocks[turn++ % 4];
        table.push_back({benchmarkName(s, 44100.0f, block), 44100.0f, block, scenarioSettings(s),
                         scenarioKeyList(s), framesOf(0.3, 44100.0f)});
    }
    for (float rate : {48000.0f, 96000.0f})
        for (Scenario s : {Scenario::DefaultChord, Scenario::FullDriven, Scenario::FullModulated})
        {
            const int block = hostBlocks[turn++ % 4];
            table.push_back({benchmarkName(s, rate, block), rate, block, scenarioSettings(s),
                             scenarioKeyList(s), framesOf(0.2, rate)});
        }

    // Each waveform of the selectors' sixths: one oscillator alone, then all three with the
    // pitch settled and moving.
    const std::pair<const char*, float> waves[] = {{"triangle", 0.05f},   {"saw-triangle", 0.22f},
                                                   {"sawtooth", 0.4f},    {"square", 0.55f},
                                                   {"wide pulse", 0.72f}, {"narrow pulse", 0.9f}};
    // Each value lies inside its own sixth, away from the edges: 0.22 falls between 0.167 and
    // 0.333, the second sixth, and 0.72 between 0.667 and 0.833, the fifth.
    for (const auto& [wave, value] : waves)
    {
        const std::string name = wave;
        table.push_back({name + ", one oscillator",
                         44100.0f,
                         256,
                         oneOscillator(value),
                         {57},
                         framesOf(0.2, 44100.0f)});
        table.push_back({name + ", three oscillators",
                         48000.0f,
                         kRandomHostBlocks,
                         threeOscillators(value),
                         {45, 52, 60},
                         framesOf(0.2, 48000.0f)});
        table.push_back({name + ", three oscillators moving",
                         44100.0f,
                         64,
                         moving(threeOscillators(value)),
                         {45, 52, 60},
                         framesOf(0.2, 44100.0f)});
    }

    // Hard sync, settled and moving, and a glide between two keys.
    const ParameterSettings sync = plus(threeOscillators(0.4f), {{Param::SYNCHRO_OSC1, 1.0f}});
    table.push_back({"sync", 44100.0f, 512, sync, {40, 47, 55}, framesOf(0.2, 44100.0f)});
    table.push_back(
        {"sync moving", 96000.0f, 64, moving(sync), {40, 47, 55}, framesOf(0.2, 96000.0f)});
    // Both keys go down before the first block, 48 ahead of 72, and no later event follows, so the
    // glide has to come from this pair.
    table.push_back(
        {"glide",
         44100.0f,
         128,
         plus(oneOscillator(0.4f), {{Param::ON_GLIDE, 1.0f}, {Param::PORTAMENTO, 0.4f}}),
         {48, 72},
         framesOf(0.3, 44100.0f)});

    // The saturators: soft distortion, and every channel driven hard.
    const ParameterSettings loud = plus(threeOscillators(0.55f), {{Param::LEVEL_OSC1, 1.0f},
                                                                  {Param::LEVEL_OSC2, 1.0f},
                                                                  {Param::LEVEL_OSC3, 1.0f},
                                                                  {Param::LEVEL_NOISE, 1.0f},
                                                                  {Param::ON_NOISE, 1.0f}});
    // The levels of oscillators 2 and 3 appear twice in loud, first 0.5 and then 1.0, and the
    // later 1.0 holds.
    table.push_back({"saturators", 44100.0f, 512, loud, {41, 48, 53}, framesOf(0.2, 44100.0f)});
    table.push_back({"soft distortion",
                     48000.0f,
                     64,
                     plus(loud, {{Param::SOFT_DIST, 1.0f}}),
                     {41, 48, 53},
                     framesOf(0.2, 48000.0f)});

    // The arpeggiator, free and at the host's tempo.
    const ParameterSettings arpeggio = plus(oneOscillator(0.4f), {{Param::POLY_ON, 1.0f},
                                                                  {Param::NBR_VOIES, 3.0f},
                                                                  {Param::ARP_PLAY, 1.0f},
                                                                  {Param::ARP_SPEED, 0.9f},
                                                                  {Param::ARP_OCTAVE, 0.5f},
                                                                  {Param::ARP_MODE, 0.5f}});
    // Runs for 0.6 s, 26460 frames, since the arpeggio needs time to step through its notes.
    table.push_back({"arpeggiator",
                     44100.0f,
                     kRandomHostBlocks,
                     arpeggio,
                     {48, 52, 55},
                     framesOf(0.6, 44100.0f)});
    // The closing true is hostTempo; entries that leave it out render without time from the host.
    RenderScenario arpeggioAtTempo{"arpeggiator at the host's tempo",
                                   44100.0f,
                                   256,
                                   plus(arpeggio, {{Param::ARP_SYNC, 1.0f}}),
                                   {48, 52, 55},
                                   framesOf(0.6, 44100.0f),
                                   true};
    table.push_back(arpeggioAtTempo);

    // The chorus types, and the delay free and at the host's tempo.
    for (const auto& [type, value] : {std::pair{"0", 0.1f}, {"1", 0.5f}, {"2", 0.9f}})
        table.push_back({std::string("chorus type ") + type,
                         44100.0f,
                         512,
                         plus(threeOscillators(0.4f), {{Param::ON_CHORUS, 1.0f},
                                                       {Param::TYPE_CHORUS, value},
                                                       {Param::DRY_WET_CHORUS, 0.7f}}),
                         {45, 52, 60},
                         framesOf(0.3, 44100.0f)});
    // The two sides get different speeds, 0.1 and 0.15, so a mix-up of left and right would alter
    // the render.
    const ParameterSettings delay = plus(oneOscillator(0.4f), {{Param::ON_DELAI, 1.0f},
                                                               {Param::SPEED_DELAI_LEFT, 0.1f},
                                                               {Param::SPEED_DELAI_RIGHT, 0.15f},
                                                               {Param::DRY_WET_DELAI, 0.6f}});
    table.push_back({"delay", 44100.0f, 64, delay, {57}, framesOf(0.6, 44100.0f)});
    RenderScenario delayAtTempo{
        "delay at the host's tempo", 96000.0f, 512, plus(delay, {{Param::SYNC_DELAI, 1.0f}}), {57},
        framesOf(0.6, 96000.0f),     true};
    table.push_back(delayAtTempo);
    return table;
}

// A small generator of its own, so that the sizes never change with the library.
int nextBlock(std::uint32_t& state)
{
    // Unsigned arithmetic wraps at 32 bits, which is defined and gives the same sequence on every
    // platform.
    state = state * 1664525u + 1013904223u;
    // The lowest bits of such a generator repeat quickly, so eight are dropped. The result lies in
    // 1 to 700 and is never 0, which would keep the render loops from advancing. Seed 12345 gives
    // state 87628868, shifted 342300, remainder 0, so the first block is 1 sample.
    return 1 + static_cast<int>((state >> 8) % 700u);
}
} // namespace

const std::vector<RenderScenario>& renderScenarios()
{
    // Built at the first call and kept until the program ends, so references to its entries stay
    // valid.
    static const std::vector<RenderScenario> table = buildScenarios();
    return table;
}

StereoBlock renderScenario(const std::string& modulePath, const RenderScenario& scenario)
{
    HostAnswers answers;
    answers.timeInfo = scenario.hostTempo;
    OfflineHost host(answers);
    // A module that fails to load gives an empty render. Two empty renders compare as equal, so a
    // caller has to check for this before comparing.
    if (!host.load(modulePath))
        return {};
    // The rate goes in while processing is still off; the next call switches it on.
    host.dispatch(effSetSampleRate, 0, 0, nullptr, scenario.rate);
    host.dispatch(effMainsChanged, 0, 1);
    for (const auto& [id, value] : scenario.settings)
        host.setParameter(id, value);
    MidiBlock midi;
    for (int key : scenario.keys)
        midi.noteOn(key, 100, 0);
    // In VST 2 events are delivered ahead of the process call they belong to. They are sent once,
    // with no note-off, so the keys stay down to the end.
    host.dispatch(effProcessEvents, 0, 0, midi.events());

    StereoBlock out;
    // Sized in full beforehand, because each block is written straight into its place at offset
    // done.
    out.left.resize(static_cast<std::size_t>(scenario.frames));
    out.right.resize(out.left.size());
    // The same seed as in renderScenarioInProcess, so random blocks fall at the same places in
    // both renders.
    std::uint32_t sizes = 12345u;
    for (int done = 0; done < scenario.frames;)
    {
        const int block =
            scenario.hostBlock == kRandomHostBlocks ? nextBlock(sizes) : scenario.hostBlock;
        // The last block is cut to what remains: 8820 frames in blocks of 512 make 17 full blocks
        // and one of 116.
        const int n = std::min(block, scenario.frames - done);
        host.processReplacing(out.left.data() + done, out.right.data() + done, n);
        done += n;
    }
    return out;
}

StereoBlock renderScenarioInProcess(const RenderScenario& scenario, bool plainPaths)
{
    InstrumentHarness harness;
    if (!harness.created())
        return {};
    if (scenario.hostTempo)
    {
        ScriptedHost& host = harness.host();
        host.giveTime = true;
        host.time.sampleRate = scenario.rate;
        host.time.tempo = 120.0;
        // Tempo alone is flagged valid, so the instrument is told nothing of a song position or of
        // a running transport.
        host.time.flags = kVstTempoValid;
    }
    Tessaphon& instrument = harness.instrument();
    instrument.setSampleRate(scenario.rate);
    instrument.resume();
    for (const auto& [id, value] : scenario.settings)
        instrument.setParameter(id, value);
    // Set before the first block, so one choice covers the whole render. Two calls that differ
    // just in plainPaths can then be compared with firstDifference.
    harness.usePlainPaths(plainPaths);
    MidiBlock midi;
    for (int key : scenario.keys)
        midi.noteOn(key, 100, 0);

    StereoBlock out;
    std::uint32_t sizes = 12345u;
    for (int done = 0; done < scenario.frames;)
    {
        const int block =
            scenario.hostBlock == kRandomHostBlocks ? nextBlock(sizes) : scenario.hostBlock;
        const int n = std::min(block, scenario.frames - done);
        harness.process(midi, n);
        // Emptied after the first block; otherwise the notes would be struck again in each block.
        midi = MidiBlock{};
        out.left.insert(out.left.end(), harness.leftOutput().begin(), harness.leftOutput().end());
        out.right.insert(out.right.end(), harness.rightOutput().begin(),
                         harness.rightOutput().end());
        done += n;
    }
    return out;
}

std::uint64_t fingerprint(const StereoBlock& render)
{
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    auto add = [&hash](float x)
    {
        std::uint32_t bits;
        // Copied as bits, so 0.0 and -0.0 hash differently although they compare equal.
        std::memcpy(&bits, &x, sizeof bits);
        for (int byte = 0; byte < 4; ++byte)
        {
            // Bytes are taken by shifting, lowest first, so the hash does not depend on the
            // machine's byte order: 1.0f, 0x3f800000, feeds 00, 00, 80, 3f.
            hash ^= (bits >> (8 * byte)) & 0xffu;
            hash *= 1099511628211ull;
        }
    };
    // The left channel's length governs. Samples alternate left and right, and a right sample that
    // is absent counts as 0.0.
    for (std::size_t i = 0; i < render.left.size(); ++i)
    {
        add(render.left[i]);
        add(i < render.right.size() ? render.right[i] : 0.0f);
    }
    return hash;
}

// Each right channel must be at least as long as its left, since it is read at the same index
// without a check. Comparing bytes lets identical NaNs match, which == would not.
long firstDifference(const StereoBlock& a, const StereoBlock& b)
{
    const std::size_t n = std::min(a.left.size(), b.left.size());
    for (std::size_t i = 0; i < n; ++i)
        if (std::memcmp(&a.left[i], &b.left[i], sizeof(float)) != 0 ||
            std::memcmp(&a.right[i], &b.right[i], sizeof(float)) != 0)
            return static_cast<long>(i);
    // When the shared part matches but the lengths differ, the answer is the shorter length: 100
    // against 120 samples gives 100, the first index that just one of them has.
    return a.left.size() == b.left.size() ? -1 : static_cast<long>(n);
}
