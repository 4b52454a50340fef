// Tessaphon and a third-party synthesizer in one run, both loaded as VST 2.4 libraries into the
// offline host and rendered at 44.1 kHz in host blocks of 256 frames, as a plain host drives
// them. Each of our scenarios is printed as a ratio to the peer holding as many keys (one note,
// 8 or 32 voices), since the machine's speed wanders too much for absolute figures.
//
//     peer_bench [--rounds N] [--seconds S] [--peer PATH] [--only PREFIX]
//
// The cases are taken in turn, round after round, and each figure is the median of the rounds
// (with the lowest and highest); a ratio is the median of the rounds' own ratios. Without the
// peer's library the ratios are left out.

#include "InstrumentHarness.h"
#include "OfflineHost.h"
#include "Scenarios.h"
#include "parameters/ParameterTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr float kRate = 44100.0f;
constexpr int kHostBlock = 256;
constexpr double kWarmUpSeconds = 0.3;
const char* const kDefaultPeer = "/usr/lib/vst/amsynth_vst.so";
const char* const kStartPreset = TESSAPHON_START_PRESET;

struct Case
{
    std::string name;
    std::string module;
    ParameterSettings settings;
    int keys;
    std::vector<double> factors;
};

// The processor time this thread has taken: on a shared machine the time it waited for a core
// would count against whichever case happened to wait.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Seconds of audio per second of one core, rendering `seconds` of held keys.
double realTimeFactor(const Case& c, double seconds)
{
    OfflineHost host;
    if (!host.load(c.module))
    {
        std::fprintf(stderr, "peer_bench: %s: %s\n", c.module.c_str(), host.error().c_str());
        std::exit(1);
    }
    host.dispatch(effSetSampleRate, 0, 0, nullptr, kRate);
    host.dispatch(effSetBlockSize, 0, kHostBlock);
    host.dispatch(effMainsChanged, 0, 1);
    for (const auto& [id, value] : c.settings)
        host.setParameter(id, value);
    MidiBlock midi;
    for (int k = 0; k < c.keys; ++k)
        midi.noteOn(36 + k, 100, 0);
    host.dispatch(effProcessEvents, 0, 0, midi.events());

    std::vector<float> left(kHostBlock), right(kHostBlock);
    const int warmUp = static_cast<int>(kWarmUpSeconds * kRate / kHostBlock);
    const int blocks = static_cast<int>(seconds * kRate / kHostBlock);
    for (int b = 0; b < warmUp; ++b)
        host.processReplacing(left.data(), right.data(), kHostBlock);
    const double start = threadSeconds();
    for (int b = 0; b < blocks; ++b)
        host.processReplacing(left.data(), right.data(), kHostBlock);
    const double spent = threadSeconds() - start;
    return blocks * kHostBlock / kRate / spent;
}

// The parameters of a preset's text ("KEY value" lines) that are the instrument's parameters, in
// the text's order; empty when the file cannot be read.
ParameterSettings presetSettings(const std::string& path)
{
    ParameterSettings settings;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line))
    {
        std::istringstream words(line);
        std::string key;
        float value = 0.0f;
        if (!(words >> key >> value))
            continue;
        for (int i = 0; i < kParameterCount; ++i)
        {
            const ParameterInfo& row = parameterRows()[i];
            if (row.key != nullptr && key == row.key)
                settings.push_back({row.id, value});
        }
    }
    return settings;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

bool readable(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f)
        std::fclose(f);
    return f != nullptr;
}
} // namespace

int main(int argc, char** argv)
{
    int rounds = 3;
    double seconds = 3.0;
    std::string peer = kDefaultPeer;
    std::string only;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (!std::strcmp(argv[i], "--rounds"))
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::max(0.1, std::atof(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--peer"))
            peer = argv[i + 1];
        else if (!std::strcmp(argv[i], "--only")) // one case, for a profiler
            only = argv[i + 1];
    }

    const Scenario ours[] = {Scenario::OneNote, Scenario::DefaultChord, Scenario::FullVoices,
                             Scenario::FullDriven, Scenario::FullModulated};
    std::vector<Case> cases;
    for (Scenario s : ours)
        cases.push_back(
            {scenarioName(s), tessaphonModulePath(), scenarioSettings(s), scenarioKeys(s), {}});
    // S2 with each of S5's two heaviest additions alone.
    const std::pair<const char*, ParameterSettings> parts[] = {
        {"S2 with soft distortion", {{Param::SOFT_DIST, 1.0f}}},
        {"S2 with oscillator modulation", {{Param::MODUL_OSC, 1.0f}}}};
    for (const auto& [name, more] : parts)
    {
        ParameterSettings settings = scenarioSettings(Scenario::FullVoices);
        settings.insert(settings.end(), more.begin(), more.end());
        cases.push_back(
            {name, tessaphonModulePath(), settings, scenarioKeys(Scenario::FullVoices), {}});
    }
    // The sound a new instance starts with, one key held: its parameters over the default
    // program, as the host would set them.
    const ParameterSettings start = presetSettings(kStartPreset);
    if (!start.empty())
        cases.insert(cases.begin() + 1,
                     {"S0' the start preset, one note", tessaphonModulePath(), start, 1, {}});
    const bool withPeer = readable(peer);
    const std::size_t firstPeer = cases.size();
    if (withPeer)
        for (int keys : {1, 8, 32})
            cases.push_back({"peer, " + std::to_string(keys) + (keys == 1 ? " note" : " voices"),
                             peer,
                             {},
                             keys,
                             {}});
    else
        std::printf("peer_bench: no %s; ratios left out\n", peer.c_str());

    if (!only.empty())
        cases.erase(std::remove_if(cases.begin(), cases.end(),
                                   [&](const Case& c) { return c.name.rfind(only, 0) != 0; }),
                    cases.end());

    for (int r = 0; r < rounds; ++r)
        for (Case& c : cases)
            c.factors.push_back(realTimeFactor(c, seconds));

    auto peerFor = [&](int keys) -> const Case*
    {
        if (!withPeer || !only.empty())
            return nullptr;
        return &cases[firstPeer + (keys <= 1 ? 0 : keys <= 8 ? 1 : 2)];
    };
    std::printf("%-44s %10s %18s %8s\n", "case", "realtime x", "(lowest-highest)", "ratio");
    for (const Case& c : cases)
    {
        const auto [lo, hi] = std::minmax_element(c.factors.begin(), c.factors.end());
        std::printf("%-44s %10.1f  (%6.1f-%6.1f)", c.name.c_str(), median(c.factors), *lo, *hi);
        const Case* p =
            &c - cases.data() < static_cast<long>(firstPeer) ? peerFor(c.keys) : nullptr;
        if (p)
        {
            // The ratio of each round, so that the machine's speed in that round cancels out.
            std::vector<double> ratios;
            for (std::size_t r = 0; r < c.factors.size(); ++r)
                ratios.push_back(c.factors[r] / p->factors[r]);
            std::printf(" %8.2f", median(ratios));
        }
        std::printf("\n");
    }
    return 0;
}
