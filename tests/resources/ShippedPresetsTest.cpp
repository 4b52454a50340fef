// Every preset of the store that the install ships, played as a user plays it.
//
// Each preset on its own: it loads, a held A3 (note 57, 220 Hz) sounds without clipping, and
// after the key is released the instrument falls silent.
//
// The bank as a whole, measured the way a musician checks a bank before shipping it: an 8-note
// chord struck hard keeps a decibel of headroom on both channels, a single note is about as loud
// as the rest of the bank, the sound plays as many notes at once as its kind needs (pads 32,
// other polyphonic sounds 16, basses and leads one), and a held note sounds at the pitch and the
// octave its oscillators' ranges and coarse tunings give, with the oscillators that beat against
// each other only a few cents apart. What each sound must do is read from its own parameters and
// its sub-bank, never from its name. The figures of every sound are printed.
//
// The store is laid into an install folder of the test's own, and each preset is selected in a
// new instance, which loads it from there.

#include "FrequencyAnalysis.h"
#include "InstalledProduct.h"
#include "InstrumentHarness.h"
#include "SignalMeasure.h"

#include "ModRouting.h"
#include "parameters/ParameterTable.h"
#include "parameters/ValueCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr double kRate = 44100.0;
constexpr int kFadeIn = 4410; // the amplifier's level fades in once after creation
// Silence before each measure: a voice that a preset load silenced lets go of its contour's level
// in the block after.
constexpr int kRest = 441;

// One held note, then its release.
constexpr int kNote = 57;
constexpr int kHeldFrames = static_cast<int>(2.5 * kRate);
constexpr std::size_t kLoudestWindow = 65536; // about 1.5 s
constexpr int kSilenceChunk = static_cast<int>(0.25 * kRate);
constexpr int kSilentChunksNeeded = 2; // half a second of silence
constexpr int kLongestRelease = static_cast<int>(20.0 * kRate);
constexpr float kSilence = 1e-4f; // -80 dB
constexpr double kAudible = 0.01; // RMS, -40 dB

// The bank's measures.
constexpr std::array<int, 8> kChord = {36, 48, 52, 55, 60, 64, 67, 72};
constexpr int kChordFrames = static_cast<int>(1.5 * kRate);
constexpr double kChordCeilingDb = -1.0;
constexpr int kLoudnessNote = 48; // C3
constexpr int kLoudnessFrames = static_cast<int>(kRate);
constexpr double kBalanceDb = 4.0; // from the bank's median
constexpr int kClusterLowest = 36;
constexpr int kClusterKeys = 32;
constexpr int kClusterFrames = 1024;
constexpr int kPitchSettle = static_cast<int>(0.25 * kRate);
constexpr std::size_t kPitchWindow = 32768; // about 0.75 s
constexpr double kNoteHz = 220.0;
constexpr double kPitchCents = 3.0;        // the held note's pitch class
constexpr double kBeatCents = 15.0;        // oscillators detuned against each other
constexpr double kFundamentalShare = 0.25; // of the sound's strongest component
constexpr unsigned kMostThreads = 6;

struct ShippedPreset
{
    std::string bank;
    std::string subBank;
    std::string name;
    fs::path parameters;
    int bankIndex;
    int subBankIndex;
    int presetIndex;
};

void PrintTo(const ShippedPreset& preset, std::ostream* out)
{
    *out << preset.parameters;
}

std::string firstWord(const fs::path& file)
{
    std::ifstream in(file);
    std::string word;
    in >> word;
    return word;
}

// The presets of the built store in store order: an element is there while its name file is.
std::vector<ShippedPreset> shippedPresets()
{
    const fs::path store = TESSAPHON_BUILT_STORE;
    std::vector<ShippedPreset> presets;
    for (int i = 0; fs::exists(store / ("P" + std::to_string(i)) / "NomPreset"); ++i)
    {
        const fs::path bank = store / ("P" + std::to_string(i));
        for (int j = 0; fs::exists(bank / ("B" + std::to_string(j)) / "NomBanque"); ++j)
        {
            const fs::path subBank = bank / ("B" + std::to_string(j));
            for (int k = 0; fs::exists(subBank / ("I" + std::to_string(k)) / "NomInstrument"); ++k)
            {
                const fs::path preset = subBank / ("I" + std::to_string(k));
                presets.push_back({firstWord(bank / "NomPreset"), firstWord(subBank / "NomBanque"),
                                   firstWord(preset / "NomInstrument"), preset / "Parametres", i, j,
                                   k});
            }
        }
    }
    return presets;
}

std::string fullName(const ShippedPreset& preset)
{
    return preset.bank + "/" + preset.subBank + "/" + preset.name;
}

// The built store, installed.
struct ShippedInstall
{
    ShippedInstall()
    {
        fs::copy(TESSAPHON_BUILT_STORE, product.installDir() + "/save",
                 fs::copy_options::recursive);
    }
    InstalledProduct product;
};

// The preset selected in the harness's instance, as a user selects it; false when it did not
// load.
bool select(InstrumentHarness& harness, const ShippedPreset& preset)
{
    return harness.instrument().selectBankSubBankPreset(preset.bankIndex, preset.subBankIndex,
                                                        preset.presetIndex) == 0;
}

// What the instrument played.
struct Take
{
    std::vector<float> left;
    std::vector<float> right;

    std::vector<float> sum() const
    {
        std::vector<float> s(left.size());
        for (std::size_t n = 0; n < left.size(); ++n)
            s[n] = left[n] + right[n];
        return s;
    }
    double peak() const { return std::max(measure::peak(left), measure::peak(right)); }
    bool finite() const { return measure::allFinite(left) && measure::allFinite(right); }
};

// `frames` of output, the block's events (when given) sent with its first host block.
Take play(InstrumentHarness& harness, MidiBlock* midi, int frames)
{
    constexpr int kHostBlock = 256;
    Take take;
    for (int done = 0; done < frames; done += kHostBlock)
    {
        const int length = std::min(kHostBlock, frames - done);
        if (done == 0 && midi != nullptr)
            harness.process(*midi, length);
        else
            harness.process(length);
        take.left.insert(take.left.end(), harness.leftOutput().begin(), harness.leftOutput().end());
        take.right.insert(take.right.end(), harness.rightOutput().begin(),
                          harness.rightOutput().end());
    }
    return take;
}

// The loudest stretch of kLoudestWindow samples.
std::vector<float> loudestWindow(const std::vector<float>& x)
{
    std::size_t best = 0;
    double bestRms = -1.0;
    for (std::size_t at = 0; at + kLoudestWindow <= x.size(); at += 4096)
    {
        const double rms = measure::rms(measure::slice(x, at, kLoudestWindow));
        if (rms > bestRms)
        {
            bestRms = rms;
            best = at;
        }
    }
    return measure::slice(x, best, kLoudestWindow);
}

class ShippedPresets : public testing::TestWithParam<ShippedPreset>
{
};

// ---------------------------------------------------------------------------------------------
// What a sound's parameters say it must do.

// One oscillator as the panel sets it.
struct OscillatorPlan
{
    bool sounds = false; // on, heard, and following the keyboard at an audible range
    bool steady = false; // its pitch is not swept by a modulation slot nor locked by sync
    double ratio = 1.0;  // its pitch over the note's: range and coarse tuning (fine left out)
};

struct SoundPlan
{
    std::array<OscillatorPlan, 3> oscillators;
    int lowest = -1; // the lowest oscillator that sounds: the fundamental a listener hears
    int anchor = -1; // the oscillator the others are tuned against: oscillator 1 when it sounds
    bool pitched = false;
    bool polyphonic = false;
    bool arpeggiates = false;
    int notesNeeded = 1; // 1: plays one note at a time
};

bool on(Tessaphon& t, Param::Id id)
{
    return t.getParameter(id) >= 0.5f;
}

// The coarse offset in semitones: a c - b to the nearest integer, halves away from zero.
int coarseOffset(float c, float a, float b)
{
    return static_cast<int>(c >= 0.5f ? a * c + 0.5f - b : a * c - 0.5f - b);
}

// Range and coarse tuning of oscillator k (0-2) as a pitch ratio; 0 for a sub-audio range.
double rangeRatio(Tessaphon& t, int k)
{
    constexpr std::array<double, 5> kFootages = {0.25, 0.5, 1.0, 2.0, 4.0}; // 32' to 2'
    const float range = t.getParameter(Param::RANGE_OSC1 + k);
    if (k < 2)
    {
        const int sixth = std::min(5, static_cast<int>(range * 6.0f));
        const float coarse = k == 0 ? 0.5f : t.getParameter(Param::ACCORD_OSC2);
        return sixth == 0 ? 0.0
                          : kFootages[static_cast<std::size_t>(sixth - 1)] *
                                std::exp2(coarseOffset(coarse, 24.0f, 12.0f) / 12.0);
    }
    const int seventh = std::min(6, static_cast<int>(range * 7.0f));
    return seventh < 2
               ? 0.0
               : kFootages[static_cast<std::size_t>(seventh - 2)] *
                     std::exp2(coarseOffset(t.getParameter(Param::ACCORD_OSC3), 24.0f, 12.0f) /
                               12.0);
}

// The slot destinations that move oscillators' pitch (their FM inputs), with the oscillators
// they reach, bit k for oscillator k + 1.
constexpr std::array<std::pair<int, unsigned>, 5> kPitchDestinations = {
    {{0, 1u}, {3, 2u}, {6, 4u}, {27, 3u}, {28, 7u}}};

// The oscillators (bit k for oscillator k + 1) whose pitch a modulation slot sweeps by more than a
// semitone from a source that moves by itself (oscillator 3, a contour, the LFO, an input).
unsigned sweptOscillators(Tessaphon& t)
{
    if (!on(t, Param::TRAPPE_MODUL))
        return 0;
    unsigned swept = 0;
    for (int slot = 0; slot < 6; ++slot)
    {
        const int destination =
            static_cast<int>(t.getParameter(Param::MODULATION01_OUTPUT + 2 * slot));
        const int source = static_cast<int>(t.getParameter(Param::MODULATION01_INPUT + 2 * slot));
        const double semitones =
            24.0 * std::fabs(modAmountCurve(t.getParameter(Param::MODULATION01_AMOUNT + slot)));
        // Slot sources 0 (oscillator 3), 1 and 2 (the contours), 8 (the LFO), 10 and 11 (the
        // inputs) move by themselves; the others follow the player.
        const bool moving = source <= 2 || source == 8 || source == 10 || source == 11;
        if (!moving || semitones <= 1.0)
            continue;
        for (const auto& [fm, oscillators] : kPitchDestinations)
            if (destination == fm)
                swept |= oscillators;
    }
    return swept;
}

// The sub-banks whose kind decides the polyphony: pads and strings hold long chords, basses and
// leads play one note at a time.
int notesNeeded(const ShippedPreset& preset, bool polyphonic)
{
    if (preset.subBank == "Bass" || preset.subBank == "Leads" || !polyphonic)
        return 1;
    return preset.subBank == "Pads" ? 32 : 16;
}

SoundPlan planOf(Tessaphon& t, const ShippedPreset& preset)
{
    SoundPlan plan;
    const unsigned swept = sweptOscillators(t);
    for (int k = 0; k < 3; ++k)
    {
        OscillatorPlan& o = plan.oscillators[static_cast<std::size_t>(k)];
        o.ratio = rangeRatio(t, k);
        // Oscillator 3 without its keyboard control plays a fixed pitch.
        o.sounds = on(t, static_cast<Param::Id>(Param::ON_OSC1 + k)) &&
                   t.getParameter(Param::LEVEL_OSC1 + k) > 0.0f && o.ratio > 0.0 &&
                   (k < 2 || on(t, Param::KEYB_OSC3));
        o.steady = (swept & (1u << k)) == 0 && !(k == 1 && on(t, Param::SYNCHRO_OSC1));
        if (o.sounds && (plan.lowest < 0 ||
                         o.ratio < plan.oscillators[static_cast<std::size_t>(plan.lowest)].ratio))
            plan.lowest = k;
    }
    plan.pitched =
        plan.lowest >= 0 && plan.oscillators[static_cast<std::size_t>(plan.lowest)].steady;
    const OscillatorPlan& first = plan.oscillators[0];
    plan.anchor = first.sounds && first.steady ? 0 : plan.lowest;
    plan.polyphonic = on(t, Param::POLY_ON);
    plan.arpeggiates = on(t, Param::ARP_PLAY);
    plan.notesNeeded = notesNeeded(preset, plan.polyphonic);
    return plan;
}

// ---------------------------------------------------------------------------------------------
// The measures.

// The mean K-weighted power of a stereo take, both channels summed (BS.1770, ungated).
double kWeightedPower(const Take& take)
{
    struct Biquad
    {
        double b0, b1, b2, a1, a2;
        std::vector<double> run(const std::vector<double>& x) const
        {
            std::vector<double> y(x.size());
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            for (std::size_t n = 0; n < x.size(); ++n)
            {
                y[n] = b0 * x[n] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
                x2 = x1;
                x1 = x[n];
                y2 = y1;
                y1 = y[n];
            }
            return y;
        }
    };
    constexpr double kPi = 3.14159265358979323846;
    // The head's high shelf, about +4 dB above 1.7 kHz.
    const double ks = std::tan(kPi * 1681.974450955533 / kRate);
    const double qs = 0.7071752369554196;
    const double vh = std::pow(10.0, 3.999843853973347 / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double as = 1.0 + ks / qs + ks * ks;
    const Biquad shelf{(vh + vb * ks / qs + ks * ks) / as, 2.0 * (ks * ks - vh) / as,
                       (vh - vb * ks / qs + ks * ks) / as, 2.0 * (ks * ks - 1.0) / as,
                       (1.0 - ks / qs + ks * ks) / as};
    // The low cut below about 38 Hz.
    const double kh = std::tan(kPi * 38.13547087602444 / kRate);
    const double qh = 0.5003270373238773;
    const double ah = 1.0 + kh / qh + kh * kh;
    const Biquad lowCut{1.0, -2.0, 1.0, 2.0 * (kh * kh - 1.0) / ah, (1.0 - kh / qh + kh * kh) / ah};
    // Both channels' weighted power, sample by sample.
    std::vector<double> power(take.left.size(), 0.0);
    for (const std::vector<float>* channel : {&take.left, &take.right})
    {
        const std::vector<double> y =
            lowCut.run(shelf.run(std::vector<double>(channel->begin(), channel->end())));
        for (std::size_t n = 0; n < y.size(); ++n)
            power[n] += y[n] * y[n];
    }
    double sum = 0.0;
    for (double p : power)
        sum += p;
    return sum / static_cast<double>(power.size());
}

double dBFS(double peak)
{
    return 20.0 * std::log10(std::max(peak, 1e-30));
}

struct SoundFigures
{
    double chordPeakDb[2] = {-300.0, -300.0}; // left, right, of the loudest take
    std::vector<double> loudnessPowers;       // of each take
    double loudness = 0.0;                    // of their mean, in dB of full scale
    int notesAtOnce = 0;                      // of a cluster of 32 keys struck together
    int voicesPerNote = 0;                    // the most voices that sound one of them
    double pitchCents = 0.0;                  // the anchor oscillator against its expected pitch
    double beatCents = 0.0; // the other oscillators' widest distance from their interval to it
    double fundamentalShare = 0.0; // the expected fundamental against the strongest component
};

// The frequency of an oscillator's output, from its crossings of its own mean level.
double frequencyOf(std::vector<float> x)
{
    const auto mean = static_cast<float>(std::accumulate(x.begin(), x.end(), 0.0) /
                                         static_cast<double>(x.size()));
    std::transform(x.begin(), x.end(), x.begin(), [&](float v) { return v - mean; });
    return measure::frequency(x, kRate);
}

// The voices whose note is `note`, playing.
std::vector<int> voicesPlaying(const SynthEngine& engine, int note)
{
    std::vector<int> found;
    for (int v = 0; v < kNumVoices; ++v)
        if (engine.voiceState(v) == kVoicePlaying && engine.voiceLanes().note[v] == note)
            found.push_back(v);
    return found;
}

// The held A3 of a fresh instance, played as struck (the arpeggiator, when the sound has it on,
// switched off): the pitch of each sounding oscillator of each voice that plays it, as the
// engine hears it, and the strength of the expected fundamental in the sound.
void measurePitch(InstrumentHarness& h, const SoundPlan& plan, SoundFigures& figures)
{
    if (plan.arpeggiates)
        h.instrument().setParameter(Param::ARP_PLAY, 0.0f);
    play(h, nullptr, kRest);
    MidiBlock on;
    on.noteOn(kNote, 100, 0);
    const SynthEngine& engine = h.engine();
    h.process(on, engine.blockLength());
    const std::vector<int> voices = voicesPlaying(engine, kNote);
    if (voices.empty())
        return;
    play(h, nullptr, kPitchSettle);

    // heard[voice][oscillator]: the oscillators' blocks one after another.
    constexpr std::array<ModSource, 3> kSources = {srcOsc1, srcOsc2, srcOsc3};
    std::vector<std::array<std::vector<float>, 3>> heard(voices.size());
    std::vector<float> output;
    while (output.size() < kPitchWindow)
    {
        h.process(engine.blockLength());
        for (std::size_t n = 0; n < h.leftOutput().size(); ++n)
            output.push_back(h.leftOutput()[n] + h.rightOutput()[n]);
        for (std::size_t i = 0; i < voices.size(); ++i)
            for (std::size_t k = 0; k < 3; ++k)
            {
                if (!plan.oscillators[k].sounds)
                    continue;
                const SignalRecord& r = engine.peekSource(kSources[k], voices[i]);
                for (int n = 0; n < engine.blockLength(); ++n)
                    heard[i][k].push_back(r.constantOverBlock != 0 ? r.data[0] : r.data[n]);
            }
    }
    output.resize(kPitchWindow);

    const auto hzOf = [&](std::size_t k) { return kNoteHz * plan.oscillators[k].ratio; };
    const auto pitchOf = [&](std::size_t voice, std::size_t k)
    { return frequencyOf(heard[voice][k]); };
    const auto anchor = static_cast<std::size_t>(plan.anchor);
    double sum = 0.0;
    for (std::size_t i = 0; i < voices.size(); ++i)
        sum += measure::cents(pitchOf(i, anchor), hzOf(anchor));
    figures.pitchCents = sum / static_cast<double>(voices.size());
    const double anchorHeard = pitchOf(0, anchor);
    for (std::size_t k = 0; k < 3; ++k)
    {
        const OscillatorPlan& o = plan.oscillators[k];
        if (k == anchor || !o.sounds || !o.steady)
            continue;
        const double off =
            measure::cents(pitchOf(0, k), anchorHeard) - measure::cents(hzOf(k), hzOf(anchor));
        if (std::fabs(off) > std::fabs(figures.beatCents))
            figures.beatCents = off;
    }

    // The fundamental the lowest oscillator gives, found within half a semitone, against the
    // sound's strongest component.
    const std::vector<double> m = spectrum::magnitudes(output, kPitchWindow);
    const double binHz = kRate / static_cast<double>(kPitchWindow);
    const double strongest =
        *std::max_element(m.begin() + 1, m.begin() + static_cast<long>(10000.0 / binHz));
    const double lowestHz = hzOf(static_cast<std::size_t>(plan.lowest));
    const long low = std::lround(lowestHz * std::pow(2.0, -0.5 / 12.0) / binHz);
    const long high = std::lround(lowestHz * std::pow(2.0, 0.5 / 12.0) / binHz);
    double fundamental = 0.0;
    for (long k = low; k <= high; ++k)
        fundamental = std::max(fundamental, m[static_cast<std::size_t>(k)]);
    figures.fundamentalShare = fundamental / strongest;
}

// The chord struck and held; a chord struck again keeps the loudest peak: it finds its voices
// and oscillators in other phases.
void measureChord(InstrumentHarness& h, const SoundPlan&, SoundFigures& figures)
{
    play(h, nullptr, kRest);
    MidiBlock chord;
    for (int note : kChord)
        chord.noteOn(note, 127, 0);
    const Take take = play(h, &chord, kChordFrames);
    figures.chordPeakDb[0] = std::max(figures.chordPeakDb[0], dBFS(measure::peak(take.left)));
    figures.chordPeakDb[1] = std::max(figures.chordPeakDb[1], dBFS(measure::peak(take.right)));
}

// A single note held; a note struck again finds its oscillators beating in other phases, and the
// loudness is that of the takes' mean power.
void measureLoudness(InstrumentHarness& h, const SoundPlan&, SoundFigures& figures)
{
    play(h, nullptr, kRest);
    MidiBlock note;
    note.noteOn(kLoudnessNote, 100, 0);
    figures.loudnessPowers.push_back(kWeightedPower(play(h, &note, kLoudnessFrames)));
    double sum = 0.0;
    for (double p : figures.loudnessPowers)
        sum += p;
    figures.loudness =
        -0.691 + 10.0 * std::log10(std::max(
                            sum / static_cast<double>(figures.loudnessPowers.size()), 1e-30));
}

// A cluster of keys struck together, the arpeggiator (when the sound has it on) switched off so
// that the keys play as struck: how many of them sound.
void measurePolyphony(InstrumentHarness& h, const SoundPlan& plan, SoundFigures& figures)
{
    if (plan.arpeggiates)
        h.instrument().setParameter(Param::ARP_PLAY, 0.0f);
    play(h, nullptr, kRest);
    MidiBlock cluster;
    for (int k = 0; k < kClusterKeys; ++k)
        cluster.noteOn(kClusterLowest + k, 100, 0);
    play(h, &cluster, kClusterFrames);
    for (int note = kClusterLowest; note < kClusterLowest + kClusterKeys; ++note)
    {
        const auto voices = static_cast<int>(voicesPlaying(h.engine(), note).size());
        figures.notesAtOnce += voices > 0 ? 1 : 0;
        figures.voicesPerNote = std::max(figures.voicesPerNote, voices);
    }
}

// Runs `work` for every index below `count` on a few threads.
void inParallel(std::size_t count, const std::function<void(std::size_t)>& work)
{
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    const unsigned n = std::max(1u, std::min(kMostThreads, std::thread::hardware_concurrency()));
    for (unsigned t = 0; t < n; ++t)
        threads.emplace_back(
            [&]
            {
                for (std::size_t i = next++; i < count; i = next++)
                    work(i);
            });
    for (std::thread& thread : threads)
        thread.join();
}

// Every sound of the store measured, on an instance of its own that has just loaded it, as a user
// who opens the instrument and picks the sound plays it; before each measure after the first the
// sound is loaded again. Instances are made and presets loaded on this thread (the preset tree is
// the process's); the instances render on several threads at once.
struct BankFigures
{
    std::vector<ShippedPreset> presets;
    std::vector<SoundPlan> plans;
    std::vector<SoundFigures> figures;
    bool loaded = true;
};

using Measure = std::function<void(InstrumentHarness&, const SoundPlan&, SoundFigures&)>;

BankFigures measureBank(const std::vector<Measure>& measures)
{
    const ShippedInstall install;
    BankFigures bank;
    bank.presets = shippedPresets();
    const std::size_t count = bank.presets.size();
    bank.plans.resize(count);
    bank.figures.resize(count);
    std::vector<std::unique_ptr<InstrumentHarness>> harnesses;
    for (std::size_t i = 0; i < count; ++i)
        harnesses.push_back(std::make_unique<InstrumentHarness>());
    inParallel(count, [&](std::size_t i) { play(*harnesses[i], nullptr, kFadeIn); });
    for (const Measure& measure : measures)
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            bank.loaded =
                bank.loaded && harnesses[i]->created() && select(*harnesses[i], bank.presets[i]);
            if (!bank.loaded)
                return bank;
            bank.plans[i] = planOf(harnesses[i]->instrument(), bank.presets[i]);
        }
        inParallel(count,
                   [&](std::size_t i) { measure(*harnesses[i], bank.plans[i], bank.figures[i]); });
    }
    return bank;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}
} // namespace

TEST_P(ShippedPresets, PlaysAHeldNoteBelowFullScaleAndFallsSilentAfterTheRelease)
{
    const ShippedPreset& preset = GetParam();
    const ShippedInstall install;
    InstrumentHarness harness;
    ASSERT_TRUE(harness.created());
    ASSERT_TRUE(select(harness, preset));
    char bank[kSelectionNameLength];
    char subBank[kSelectionNameLength];
    char name[kSelectionNameLength];
    harness.instrument().getSelectionNames(bank, subBank, name);
    ASSERT_EQ(std::string(name), preset.name);
    play(harness, nullptr, kFadeIn);

    MidiBlock on;
    on.noteOn(kNote, 100, 0);
    const Take held = play(harness, &on, kHeldFrames);
    // After the release, quarter seconds until two in a row are silent.
    MidiBlock off;
    off.noteOff(kNote, 0);
    double releasePeak = 0.0;
    bool releaseFinite = true;
    int silentChunks = 0;
    int releaseFrames = 0;
    for (MidiBlock* midi = &off;
         silentChunks < kSilentChunksNeeded && releaseFrames < kLongestRelease;
         midi = nullptr, releaseFrames += kSilenceChunk)
    {
        const Take chunk = play(harness, midi, kSilenceChunk);
        silentChunks = chunk.peak() < kSilence ? silentChunks + 1 : 0;
        releasePeak = std::max(releasePeak, chunk.peak());
        releaseFinite = releaseFinite && chunk.finite();
    }

    EXPECT_TRUE(held.finite() && releaseFinite);
    EXPECT_LT(std::max(held.peak(), releasePeak), 1.0);
    EXPECT_GT(measure::rms(loudestWindow(held.sum())), kAudible);
    EXPECT_EQ(silentChunks, kSilentChunksNeeded)
        << "still sounding " << releaseFrames / kRate << " s after the release";
}

INSTANTIATE_TEST_SUITE_P(Store, ShippedPresets, testing::ValuesIn(shippedPresets()),
                         [](const testing::TestParamInfo<ShippedPreset>& info) {
                             return info.param.bank + "_" + info.param.subBank + "_" +
                                    info.param.name;
                         });

// The store holds the content the sound designers made: the factory bank first, its presets
// enough to cover every kind of sound.
TEST(ShippedStore, OpensWithAFactoryBankOfAtLeastFortyPresets)
{
    const std::vector<ShippedPreset> presets = shippedPresets();
    ASSERT_FALSE(presets.empty());
    const std::string factory = presets.front().bank;
    const auto inFactory = std::count_if(presets.begin(), presets.end(),
                                         [&](const ShippedPreset& p) { return p.bank == factory; });
    EXPECT_GE(inFactory, 40);
}

TEST(ShippedStore, EverySoundHasHeadroomPolyphonyBalanceAndTuning)
{
    const Measure pitch = [](InstrumentHarness& h, const SoundPlan& plan, SoundFigures& figures)
    {
        if (plan.pitched)
            measurePitch(h, plan, figures);
    };
    // The pitch first: of the first note the instance plays.
    const BankFigures bank = measureBank({pitch, measureLoudness, measureLoudness, measureLoudness,
                                          measureChord, measureChord, measurePolyphony});
    ASSERT_TRUE(bank.loaded);
    std::vector<double> loudness;
    for (const SoundFigures& f : bank.figures)
        loudness.push_back(f.loudness);
    const double middle = median(loudness);

    std::printf("%-26s %14s %15s %13s %22s\n", "sound", "chord L/R dBFS", "loudness (dB)",
                "notes x voices", "pitch, beat (cents)");
    for (std::size_t i = 0; i < bank.presets.size(); ++i)
    {
        const SoundFigures& f = bank.figures[i];
        const SoundPlan& plan = bank.plans[i];
        const std::string name = fullName(bank.presets[i]);
        char pitch[64] = "unpitched";
        if (plan.pitched)
            std::snprintf(pitch, sizeof pitch, "%+6.2f %+6.2f (fund %.2f)", f.pitchCents,
                          f.beatCents, f.fundamentalShare);
        std::printf("%-26s %6.2f %6.2f %7.1f (%+5.1f) %5d x %-5d %s\n", name.c_str(),
                    f.chordPeakDb[0], f.chordPeakDb[1], f.loudness, f.loudness - middle,
                    f.notesAtOnce, f.voicesPerNote, pitch);
        SCOPED_TRACE(name);
        EXPECT_LE(f.chordPeakDb[0], kChordCeilingDb);
        EXPECT_LE(f.chordPeakDb[1], kChordCeilingDb);
        EXPECT_LE(std::fabs(f.loudness - middle), kBalanceDb) << "the bank's median is " << middle;
        if (plan.notesNeeded == 1)
            EXPECT_EQ(f.notesAtOnce, 1);
        else
            EXPECT_GE(f.notesAtOnce, plan.notesNeeded);
        if (plan.pitched)
        {
            EXPECT_LE(std::fabs(f.pitchCents), kPitchCents);
            EXPECT_LE(std::fabs(f.beatCents), kBeatCents);
            EXPECT_GE(f.fundamentalShare, kFundamentalShare);
        }
    }
    std::fflush(stdout);
}
