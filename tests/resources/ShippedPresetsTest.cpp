// Every preset of the store that the install ships, played as a user plays it: the preset loads,
// a held A3 (note 57, 220 Hz) sounds at its pitch without clipping, and after the key is
// released the instrument falls silent. The effects that sweep their pitch or are noise are
// checked for their level only.
//
// The store is laid into an install folder of the test's own, and each preset is selected in a
// new instance, which loads it from there.

#include "FrequencyAnalysis.h"
#include "InstalledProduct.h"
#include "InstrumentHarness.h"
#include "SignalMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr double kRate = 44100.0;
constexpr int kNote = 57;
constexpr double kNoteHz = 220.0;
constexpr int kHeldFrames = static_cast<int>(2.5 * kRate);
constexpr std::size_t kPitchWindow = 65536; // about 1.5 s
constexpr int kSilenceChunk = static_cast<int>(0.25 * kRate);
constexpr int kSilentChunksNeeded = 2; // half a second of silence
constexpr int kLongestRelease = static_cast<int>(20.0 * kRate);
constexpr float kSilence = 1e-4f;             // -80 dB
constexpr double kAudible = 0.01;             // RMS, -40 dB
constexpr double kPitchToleranceCents = 15.0; // detuned voices, chorus
constexpr double kPitchShare = 0.25;

// Noise, or pitch that sweeps the whole time: no pitch to hold them to.
const std::set<std::string> kUnpitched = {"Wind", "Surf", "Thunder", "Laser", "Siren"};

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

// What the instrument played: the sum of its two outputs, for the measurements, and the peak of
// either output.
struct Take
{
    std::vector<float> sum;
    double peak = 0.0;
    bool finite = true;

    void add(const std::vector<float>& left, const std::vector<float>& right)
    {
        for (std::size_t n = 0; n < left.size(); ++n)
            sum.push_back(left[n] + right[n]);
        peak = std::max({peak, measure::peak(left), measure::peak(right)});
        finite = finite && measure::allFinite(left) && measure::allFinite(right);
    }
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
        take.add(harness.leftOutput(), harness.rightOutput());
    }
    return take;
}

// The loudest stretch of kPitchWindow samples.
std::vector<float> loudestWindow(const std::vector<float>& x)
{
    std::size_t best = 0;
    double bestRms = -1.0;
    for (std::size_t at = 0; at + kPitchWindow <= x.size(); at += 4096)
    {
        const double rms = measure::rms(std::vector<float>(
            x.begin() + static_cast<long>(at), x.begin() + static_cast<long>(at + kPitchWindow)));
        if (rms > bestRms)
        {
            bestRms = rms;
            best = at;
        }
    }
    return std::vector<float>(x.begin() + static_cast<long>(best),
                              x.begin() + static_cast<long>(best + kPitchWindow));
}

struct PitchReading
{
    double cents = 1200.0; // of the note's strongest octave from its frequency there
    double share = 0.0;    // that octave's strength against the sound's strongest component
};

// Where the note's pitch stands in the sound: of the note's frequency and its octaves from three
// down to two up (footages, sub-octaves), the one the spectrum holds most strongly, with its
// peak found within half a semitone and refined between bins.
PitchReading readPitch(const std::vector<float>& x)
{
    const std::vector<double> m = spectrum::magnitudes(x, kPitchWindow);
    const double binHz = kRate / static_cast<double>(kPitchWindow);
    const double strongest =
        *std::max_element(m.begin() + 1, m.begin() + static_cast<long>(10000.0 / binHz));
    PitchReading reading;
    double strongestOctave = 0.0;
    for (int octave = -3; octave <= 2; ++octave)
    {
        const double hz = kNoteHz * std::pow(2.0, octave);
        const long low = std::lround(hz * std::pow(2.0, -0.5 / 12.0) / binHz);
        const long high = std::lround(hz * std::pow(2.0, 0.5 / 12.0) / binHz);
        long bin = low;
        for (long k = low; k <= high; ++k)
            if (m[static_cast<std::size_t>(k)] > m[static_cast<std::size_t>(bin)])
                bin = k;
        if (m[static_cast<std::size_t>(bin)] <= strongestOctave)
            continue;
        strongestOctave = m[static_cast<std::size_t>(bin)];
        const double a = std::log(m[static_cast<std::size_t>(bin - 1)]);
        const double b = std::log(m[static_cast<std::size_t>(bin)]);
        const double c = std::log(m[static_cast<std::size_t>(bin + 1)]);
        const double peakHz =
            (static_cast<double>(bin) + 0.5 * (a - c) / (a - 2.0 * b + c)) * binHz;
        reading.cents = 1200.0 * std::log2(peakHz / hz);
        reading.share = strongestOctave / strongest;
    }
    return reading;
}

class ShippedPresets : public testing::TestWithParam<ShippedPreset>
{
};
} // namespace

TEST_P(ShippedPresets, PlaysAHeldNoteAtItsPitchBelowFullScaleAndFallsSilentAfterTheRelease)
{
    const ShippedPreset& preset = GetParam();
    const ShippedInstall install;
    InstrumentHarness harness;
    ASSERT_TRUE(harness.created());
    ASSERT_EQ(harness.instrument().selectBankSubBankPreset(preset.bankIndex, preset.subBankIndex,
                                                           preset.presetIndex),
              0);
    char bank[kSelectionNameLength];
    char subBank[kSelectionNameLength];
    char name[kSelectionNameLength];
    harness.instrument().getSelectionNames(bank, subBank, name);
    ASSERT_EQ(std::string(name), preset.name);
    play(harness, nullptr, 4410); // the amplifier's level fades in once after creation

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
        silentChunks = chunk.peak < kSilence ? silentChunks + 1 : 0;
        releasePeak = std::max(releasePeak, chunk.peak);
        releaseFinite = releaseFinite && chunk.finite;
    }

    EXPECT_TRUE(held.finite && releaseFinite);
    EXPECT_LT(std::max(held.peak, releasePeak), 1.0);
    const std::vector<float> loudest = loudestWindow(held.sum);
    EXPECT_GT(measure::rms(loudest), kAudible);
    if (kUnpitched.count(preset.name) == 0)
    {
        const PitchReading pitch = readPitch(loudest);
        EXPECT_LT(std::fabs(pitch.cents), kPitchToleranceCents);
        EXPECT_GT(pitch.share, kPitchShare);
    }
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
