// Presets as a user meets them: a new instance starts on its start preset or is not created at
// all, the instances of a process share one preset tree, MIDI bank select and program change
// load the presets they name (read back as parameter values and heard as pitch), the editor's
// selection wraps its indexes, a reload finds the selection again by its names, and the
// parameter text is read as its format says. Each test has an install folder of its own.

#include "AllocationTracker.h"
#include "FileLock.h"
#include "InstalledProduct.h"
#include "InstrumentHarness.h"
#include "MessageBoxRecorder.h"
#include "OfflineInstrument.h"
#include "PresetStoreFixture.h"
#include "SignalMeasure.h"
#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{
constexpr int kPathOffset = 592; // of the program record's path in the chunk
constexpr double kRate = 44100.0;

// Every preset plays oscillator 1 alone and is told apart by its cutoff; RANGE_OSC1 0.5 is the
// 8' range (note 57 at 220 Hz), 0.7 the 4' range (440 Hz).
std::string presetText(const std::string& name, const char* cutOff, const char* range = "0.5")
{
    return "Nom " + name + "\n# test preset\nON_OSC2 0\nCUT_OFF " + cutOff + "\nRANGE_OSC1 " +
           range + "\n";
}

// Two banks; the "All" bank after them gathers the sub-banks Bass, Lead and Pads.
const std::vector<StoreBank> kStore = {
    {"Analog FACTORY",
     {{"Bass",
       {{"Fat", presetText("Fat", "0.11")},
        {"Thin", presetText("Thin", "0.12")},
        {"Round", presetText("Round", "0.13", "0.7")}}},
      {"Lead", {{"Solo", presetText("Solo", "0.21")}, {"Sync", presetText("Sync", "0.22")}}}}},
    {"Mine", {{"Pads", {{"Warm", presetText("Warm", "0.31")}}}}},
};

// An install folder with the store above and a MIDI-learn map.
struct FixtureInstall
{
    explicit FixtureInstall(const std::vector<StoreBank>& banks = kStore) : store(install())
    {
        store.write(banks);
        writeTextFile(store.storeFolder() + "/controlMidi", "");
    }
    const std::string& install() const { return product.installDir(); }
    // The running markers and the clean-shutdown marker in the install folder.
    int runningMarkers() const
    {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(install()))
            count += entry.path().filename().string().rfind("running", 0) == 0 ? 1 : 0;
        return count;
    }

    InstalledProduct product;
    PresetStoreFixture store;
};

std::string pathOf(OfflineInstrument& synth)
{
    const std::vector<unsigned char> chunk = synth.chunk();
    return reinterpret_cast<const char*>(chunk.data() + kPathOffset);
}

void sendMidi(OfflineInstrument& synth, MidiBlock& midi)
{
    synth.offlineHost().dispatch(effProcessEvents, 0, 0, midi.events());
    synth.render(256);
}

// How strongly note 57 sounds at 220 Hz against 440 Hz: above 1 on the 8' range, near 0 on
// the 4' range, which has nothing at 220 Hz.
double lowToHighOctave(OfflineInstrument& synth)
{
    synth.warmUp();
    synth.press({57});
    const std::vector<float> out = synth.render(16384);
    synth.release({57});
    synth.render(44100);
    return measure::toneAmplitude(out, 220.0, kRate) / measure::toneAmplitude(out, 440.0, kRate);
}
} // namespace

TEST(PresetCreation, StartsOnTheAllBanksSecondSubBankWithItsIndexesWrapped)
{
    const FixtureInstall install;
    OfflineInstrument synth;
    ASSERT_TRUE(synth.loaded()) << synth.error();
    // "All", sub-bank 1 of 3 (Lead), preset 69 wrapped to 0 of 2 (Solo).
    EXPECT_EQ(pathOf(synth), "All/Lead/Solo");
    EXPECT_FLOAT_EQ(synth.offlineHost().getParameter(Param::CUT_OFF), 0.21f);
    EXPECT_FLOAT_EQ(synth.offlineHost().getParameter(Param::FICHIER_MENU), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(synth.offlineHost().getParameter(Param::BANQUE_MENU), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(synth.offlineHost().getParameter(Param::INSTRUMENT_MENU), 0.0f);
}

// Creation fails only where the product is not installed. A MIDI-learn map or a preset that
// cannot be read (gone, unreadable, a link to nowhere, a pipe, a device) is reported once and
// the instance comes up all the same, on an empty map or the default program, so that a host
// can always restore a project that uses it. A map that could not be read is never written
// back.
TEST(PresetCreation, ComesUpWhateverOfTheStoreCannotBeReadAndFailsOnlyWithoutAnInstall)
{
    const auto startText = [](FixtureInstall& i)
    { return i.store.presetFolder(0, 1, 0) + "/Parametres"; };
    const auto firstText = [](FixtureInstall& i)
    { return i.store.presetFolder(0, 0, 0) + "/Parametres"; };
    struct Case
    {
        const char* what;
        bool otherProcess; // another process holds its running marker: no sanitiser runs
        std::function<void(FixtureInstall&)> take;
        const char* path; // what the instance starts on
        float cutOff;     // and the cutoff it holds
        bool mapBound;    // controller 74 still moves the cutoff
        bool reported = true;
    };
    const Case cases[] = {
        {"no MIDI-learn map while another process runs", true,
         [](FixtureInstall& i) { fs::remove(i.store.storeFolder() + "/controlMidi"); },
         "All/Lead/Solo", 0.21f, false},
        {"a MIDI-learn map that is a pipe", true,
         [](FixtureInstall& i)
         {
             fs::remove(i.store.storeFolder() + "/controlMidi");
             ASSERT_EQ(mkfifo((i.store.storeFolder() + "/controlMidi").c_str(), 0644), 0);
         },
         "All/Lead/Solo", 0.21f, false},
        {"a start preset that is a link to nowhere", false,
         [=](FixtureInstall& i)
         {
             fs::remove(startText(i));
             fs::create_symlink(i.install() + "/nowhere", startText(i));
         },
         "Analog/Bass/Fat", 0.5f, true},
        {"a start preset that is a link to /dev/zero", false,
         [=](FixtureInstall& i)
         {
             fs::remove(startText(i));
             fs::create_symlink("/dev/zero", startText(i));
         },
         "Analog/Bass/Fat", 0.5f, true},
        {"a first preset that is a pipe", false,
         [=](FixtureInstall& i)
         {
             fs::remove(firstText(i));
             ASSERT_EQ(mkfifo(firstText(i).c_str(), 0644), 0);
         },
         "All/Lead/Solo", 0.21f, true},
        {"a start preset above 1 MiB", false,
         [=](FixtureInstall& i)
         { writeTextFile(startText(i), std::string((1 << 20) + 1, ' ') + "CUT_OFF 0.9\n"); },
         "Analog/Bass/Fat", 0.5f, true},
        {"a trusted cache that lists a preset no longer on disk", false,
         [](FixtureInstall& i)
         {
             {
                 OfflineInstrument earlier; // leaves a cache and the clean-shutdown marker
             }
             fs::remove_all(i.store.presetFolder(0, 1, 0));
             fs::rename(i.store.presetFolder(0, 1, 1), i.store.presetFolder(0, 1, 0));
         },
         "All/Lead/Sync", 0.22f, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FixtureInstall install;
        writeTextFile(install.store.storeFolder() + "/controlMidi", "AUTO_CUT_OFF 74\n");
        std::optional<platform::FileLock> other;
        if (c.otherProcess)
        {
            bool taken = false;
            other.emplace(platform::createLockedFile(install.install() + "/running1", &taken));
            ASSERT_TRUE(other->held());
        }
        c.take(install);
        MessageBoxRecorder boxes;
        const auto start = std::chrono::steady_clock::now();
        {
            InstrumentHarness harness;
            ASSERT_TRUE(harness.created());
            EXPECT_LT(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                1.0);
            Tessaphon& t = harness.instrument();
            EXPECT_EQ(selectionNamesOf(t), c.path);
            EXPECT_FLOAT_EQ(t.getParameter(Param::CUT_OFF), c.cutOff);
            EXPECT_EQ(t.getAssignedController(Param::CUT_OFF), c.mapBound ? 74 : -1);
            t.assignController(Param::EMPHASIS, 20); // a change, saved at the end if it may be
        }
        if (c.reported)
        {
            EXPECT_GE(boxes.boxes().size(), 1u);
            EXPECT_LE(boxes.boxes().size(), 2u); // the file refused, and what it cost
        }
        else
        {
            EXPECT_TRUE(boxes.boxes().empty()); // the store, scanned again, holds what it names
        }
        if (c.otherProcess)
        {
            EXPECT_FALSE(fs::is_regular_file(install.store.storeFolder() + "/controlMidi"))
                << "a map that could not be read is not written back";
        }
    }

    // Not installed: no instance.
    FixtureInstall install;
    install.product.unregisterValue();
    InstrumentHarness harness;
    EXPECT_FALSE(harness.created());
    EXPECT_EQ(install.runningMarkers(), 0);
}

// A pipe, or a link to a device that never ends, in place of any file the instrument reads at
// creation: nothing waits on it and nothing reads it; the creation finishes at once and says
// which file it refused.
TEST(PresetCreation, APipeOrADeviceInPlaceOfAFileHoldsNothingUp)
{
    const auto registryValue = [](FixtureInstall& i)
    {
        for (const auto& entry : fs::recursive_directory_iterator(i.product.registryDir()))
            if (entry.path().filename() == "installdir")
                return entry.path().string();
        return std::string();
    };
    const struct
    {
        const char* what;
        std::function<std::string(FixtureInstall&)> file;
        bool installed; // the instance comes up
    } files[] = {
        {"the tree cache", [](FixtureInstall& i) { return i.install() + "/ptcf.dat"; }, true},
        {"the clean-shutdown marker",
         [](FixtureInstall& i) { return i.install() + "/session.dat"; }, true},
        {"a bank's name file",
         [](FixtureInstall& i) { return i.store.bankFolder(1) + "/NomPreset"; }, true},
        {"the MIDI-learn map",
         [](FixtureInstall& i) { return i.store.storeFolder() + "/controlMidi"; }, true},
        {"the start preset's text",
         [](FixtureInstall& i) { return i.store.presetFolder(0, 1, 0) + "/Parametres"; }, true},
        {"the registry value", registryValue, false},
    };
    for (const auto& f : files)
    {
        for (const bool pipe : {true, false})
        {
            SCOPED_TRACE(testing::Message() << f.what << (pipe ? " as a pipe" : " as /dev/zero"));
            FixtureInstall install;
            const std::string path = f.file(install);
            ASSERT_FALSE(path.empty());
            fs::remove(path);
            if (pipe)
                ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
            else
                fs::create_symlink("/dev/zero", path);
            MessageBoxRecorder boxes;
            const auto start = std::chrono::steady_clock::now();
            {
                InstrumentHarness harness;
                EXPECT_EQ(harness.created(), f.installed);
            }
            EXPECT_LT(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                1.0);
            bool told = false;
            for (const RecordedBox& box : boxes.boxes())
                told = told ||
                       box.text.find(f.installed ? path : kTestInstallError) != std::string::npos;
            EXPECT_TRUE(told);
        }
    }
}

// A start preset planted with values far outside every range (the chorus on at a speed that
// once froze every host loading the instrument): the values are held to their ranges as they
// are read, and the instance plays at once, finite and at its normal level.
TEST(PresetCreation, AStartPresetWithValuesFarOutOfRangePlaysNormally)
{
    std::vector<StoreBank> banks = kStore;
    banks[0].subBanks[1].presets[0].parameters =
        "Nom Solo\nON_CHORUS 1\nSPEED_CHORUS 1e30\nDETUNE_VOIES 1000\nAMOUNT 1e30\n"
        "DRY_WET_CHORUS 3.4e38\nLEVEL_OSC1 nan\nNBR_VOIES -7\nMODULATION07_OUTPUT 1e9\n";
    const FixtureInstall install(banks);
    const auto start = std::chrono::steady_clock::now();
    OfflineInstrument synth;
    ASSERT_TRUE(synth.loaded()) << synth.error();
    EXPECT_EQ(pathOf(synth), "All/Lead/Solo");
    const std::pair<int, float> held[] = {
        {Param::SPEED_CHORUS, 1.0f},   {Param::DETUNE_VOIES, 1.0f}, {Param::AMOUNT, 1.0f},
        {Param::DRY_WET_CHORUS, 1.0f}, {Param::LEVEL_OSC1, 0.5f}, // the default stays
        {Param::NBR_VOIES, 0.0f}};
    for (const auto& [id, value] : held)
        EXPECT_EQ(synth.offlineHost().getParameter(id), value) << "parameter " << id;
    synth.warmUp();
    synth.press({48, 55, 60, 64});
    const std::vector<float> out = synth.render(44100);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
    EXPECT_TRUE(measure::allFinite(out));
    EXPECT_GT(measure::rms(out), 1e-3);
    EXPECT_LT(measure::peak(out), 4.0);
}

TEST(PresetCreation, InstancesShareOneTreeWhichTheLastOneClosesAndTheNextBuildsAgain)
{
    const FixtureInstall install;
    auto first = std::make_unique<OfflineInstrument>();
    auto second = std::make_unique<OfflineInstrument>();
    ASSERT_TRUE(first->loaded() && second->loaded());
    // One tree, one running marker; a second tree would have taken a second.
    EXPECT_EQ(install.runningMarkers(), 1);
    first.reset();
    EXPECT_EQ(install.runningMarkers(), 1);
    EXPECT_EQ(pathOf(*second), "All/Lead/Solo");
    second.reset();
    EXPECT_EQ(install.runningMarkers(), 0);
    EXPECT_TRUE(fileExists(install.install() + "/session.dat"));

    // A new tree, which puts the store in order again.
    writeTextFile(install.store.storeFolder() + "/readme.txt", "stray");
    OfflineInstrument third;
    ASSERT_TRUE(third.loaded());
    EXPECT_EQ(install.runningMarkers(), 1);
    EXPECT_FALSE(fileExists(install.store.storeFolder() + "/readme.txt"));
}

TEST(PresetMidi, BankSelectSubBankSelectAndProgramChangeLoadTheNamedPreset)
{
    const FixtureInstall install;
    OfflineInstrument synth;
    ASSERT_TRUE(synth.loaded()) << synth.error();
    struct Case
    {
        int bank;    // controller 0, 1-based; 0 leaves it out
        int subBank; // controller 32, 1-based; 0 leaves it out
        int program;
        const char* path;
        float cutOff;
    };
    const Case cases[] = {
        {0, 0, 1, "All/Lead/Sync", 0.22f},     // in the selected sub-bank
        {1, 1, 2, "Analog/Bass/Round", 0.13f}, // bank, sub-bank, then the preset
        {0, 0, 9, "Analog/Bass/Round", 0.13f}, // past the end: the last preset, as it stands
        {0, 0, 0, "Analog/Bass/Fat", 0.11f},
        {2, 1, 0, "Mine/Pads/Warm", 0.31f}, // program 0 again, in another bank
        {3, 2, 1, "All/Lead/Sync", 0.22f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        MidiBlock midi;
        if (c.bank > 0)
            midi.controller(0, c.bank);
        if (c.subBank > 0)
            midi.controller(32, c.subBank);
        midi.add(0xC0, c.program, 0, 0);
        sendMidi(synth, midi);
        EXPECT_EQ(pathOf(synth), c.path);
        EXPECT_FLOAT_EQ(synth.offlineHost().getParameter(Param::CUT_OFF), c.cutOff);
        EXPECT_FLOAT_EQ(synth.offlineHost().getParameter(Param::ON_OSC2), 0.0f);
    }
}

TEST(PresetMidi, AProgramChangeIsHeardInThePresetsRange)
{
    const FixtureInstall install;
    OfflineInstrument synth;
    ASSERT_TRUE(synth.loaded()) << synth.error();
    MidiBlock bass;
    bass.controller(0, 1);
    bass.controller(32, 1);
    bass.add(0xC0, 2, 0, 0); // Round, 4'
    sendMidi(synth, bass);
    EXPECT_LT(lowToHighOctave(synth), 0.1);
    MidiBlock fat;
    fat.add(0xC0, 0, 0, 0); // Fat, 8'
    sendMidi(synth, fat);
    EXPECT_GT(lowToHighOctave(synth), 1.0);
}

TEST(PresetMidi, AProgramChangeLoadsWithoutAllocatingOnTheAudioThread)
{
    const FixtureInstall install;
    InstrumentHarness harness;
    ASSERT_TRUE(harness.created());
    MidiBlock sync;
    sync.add(0xC0, 1, 0, 0);
    MidiBlock solo;
    solo.add(0xC0, 0, 0, 0);
    sync.events();
    solo.events();
    harness.process(sync, 256); // every path has run once
    ASSERT_EQ(selectionNamesOf(harness.instrument()), "All/Lead/Sync");

    const allocation::Counter counter;
    harness.process(solo, 256);
    const std::size_t allocations = counter.allocations();
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(selectionNamesOf(harness.instrument()), "All/Lead/Solo");
    EXPECT_FLOAT_EQ(harness.instrument().getParameter(Param::CUT_OFF), 0.21f);
}

TEST(PresetSelection, IndexesWrapAgainstTheirCounts)
{
    std::vector<StoreBank> store = kStore;
    store[0].subBanks[0].presets = {{"A", presetText("A", "0.41")},
                                    {"B", presetText("B", "0.42")},
                                    {"C", presetText("C", "0.43")},
                                    {"D", presetText("D", "0.44")},
                                    {"E", presetText("E", "0.45")}};
    const FixtureInstall install(store);
    InstrumentHarness harness;
    ASSERT_TRUE(harness.created());
    Tessaphon& t = harness.instrument();
    ASSERT_EQ(t.selectBankSubBankPreset(0, 0, 1), 0);
    ASSERT_EQ(t.getPresetCountCached(), 5);
    struct Case
    {
        int bank, subBank, preset; // -9: selectPreset alone
        const char* loaded;
        float slot122;
    };
    const Case cases[] = {
        {-9, -9, 7, "Analog/Bass/A", 0.0f},  // 7 of 5: the first
        {-9, -9, -1, "Analog/Bass/E", 0.8f}, // -1: the last
        {-9, -9, 5, "Analog/Bass/A", 0.0f},
        {-1, 0, 0, "All/Bass/A", 0.0f},   // bank -1: the last bank, "All"
        {3, 5, 0, "Analog/Bass/A", 0.0f}, // bank 3 of 3, sub-bank 5 of 2: the first
        {1, -1, -1, "Mine/Pads/Warm", 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.loaded);
        const int answer = c.bank == -9 ? t.selectPreset(c.preset)
                                        : t.selectBankSubBankPreset(c.bank, c.subBank, c.preset);
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(selectionNamesOf(t), c.loaded);
        EXPECT_FLOAT_EQ(t.getParameter(Param::INSTRUMENT_MENU), c.slot122);
    }
}

TEST(PresetSelection, APresetOfTheAllBankIsReadAtItsOriginAndNamedInTheAllBank)
{
    const FixtureInstall install;
    InstrumentHarness harness;
    ASSERT_TRUE(harness.created());
    Tessaphon& t = harness.instrument();
    const int all = t.getBankCount() - 1;
    ASSERT_EQ(t.selectBankSubBankPreset(all, 0, 1), 0);
    EXPECT_EQ(selectionNamesOf(t), "All/Bass/Thin");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunkOf(t).data() + kPathOffset)),
              "All/Bass/Thin");
    EXPECT_FLOAT_EQ(t.getParameter(Param::CUT_OFF), 0.12f);
}

TEST(PresetSelection, AMissingTextLoadsNothingAndKeepsTheSelectionNames)
{
    const FixtureInstall install;
    InstrumentHarness harness;
    ASSERT_TRUE(harness.created());
    Tessaphon& t = harness.instrument();
    fs::remove(install.store.presetFolder(0, 1, 1) + "/Parametres");
    EXPECT_EQ(t.selectBankSubBankPreset(0, 1, 1), 1);
    EXPECT_EQ(selectionNamesOf(t), "All/Lead/Solo");
    EXPECT_FLOAT_EQ(t.getParameter(Param::CUT_OFF), 0.5f); // the default program
    char name[kVstMaxProgNameLen];
    t.getProgramName(name);
    EXPECT_STREQ(name, "defaut");
}

TEST(PresetSelection, AReloadFindsTheSelectionAgainByItsNames)
{
    struct Case
    {
        const char* what;
        std::vector<StorePreset> bassAfter; // the sub-bank Bass as the reload finds it
        int indexAfter;
    };
    const Case cases[] = {
        {"moved under its name", {"Thin", "Fat", "Round"}, 0},
        {"renamed", {"Fat", "Slim", "Round"}, 1},
        {"moved to the end", {"Fat", "Round", "Plain", "Thin"}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const FixtureInstall install;
        InstrumentHarness harness;
        ASSERT_TRUE(harness.created());
        Tessaphon& t = harness.instrument();
        ASSERT_EQ(t.selectBankSubBankPreset(0, 0, 1), 0); // Thin
        for (std::size_t k = 0; k < c.bassAfter.size(); ++k)
            install.store.writePreset(0, 0, static_cast<int>(k), c.bassAfter[k].name,
                                      presetText(c.bassAfter[k].name, "0.5"));
        // The next creation puts the store in order, and the tree reads it again.
        writeTextFile(install.store.storeFolder() + "/readme.txt", "stray");
        InstrumentHarness second;
        ASSERT_TRUE(second.created());
        EXPECT_EQ(t.getPresetIndex(), c.indexAfter);
        EXPECT_EQ(selectionNamesOf(t), "Analog/Bass/Thin"); // nothing was loaded
    }
}

TEST(PresetSelection, ARestoredChunkIsFoundAgainByItsNamesAfterAReload)
{
    const FixtureInstall install;
    InstrumentHarness harness;
    ASSERT_TRUE(harness.created());
    Tessaphon& t = harness.instrument();
    ASSERT_EQ(t.selectBankSubBankPreset(0, 1, 1), 0); // Analog/Lead/Sync
    std::vector<unsigned char> chunk = chunkOf(t);
    ASSERT_EQ(t.selectBankSubBankPreset(1, 0, 0), 0); // Mine/Pads/Warm
    t.setChunk(chunk.data(), static_cast<VstInt32>(chunk.size()), false);

    writeTextFile(install.store.storeFolder() + "/readme.txt", "stray");
    InstrumentHarness second;
    ASSERT_TRUE(second.created());
    EXPECT_EQ(t.getBankIndex(), 0);
    EXPECT_EQ(t.getSubBankIndex(), 1);
    EXPECT_EQ(t.getPresetIndex(), 1);
}

TEST(PresetText, IsReadAsItsHeaderAndItsPairs)
{
    struct Case
    {
        const char* what;
        std::string text;
        float cutOff;
        float emphasis;
    };
    const Case cases[] = {
        {"five lines", "Nom Lead\n# a comment\n@ATTR style=lead\nCUT_OFF 0.25\nEMPHASIS 0.5\n",
         0.25f, 0.5f},
        // In the body a comment's words are keys and values: three words leave 0.5 without one.
        {"a comment of three words in the body",
         "Nom Lead\nCUT_OFF 0.25\n# odd comment\nEMPHASIS 0.5\n", 0.25f, 0.0f},
        {"a comment of two words in the body", "Nom Lead\nCUT_OFF 0.25\n# even\nEMPHASIS 0.5\n",
         0.25f, 0.5f},
        {"a decimal comma", "CUT_OFF 0,5\nEMPHASIS 0.5\n", 0.0f, 0.5f},
        {"no line end after the last value", "Nom Lead\nCUT_OFF 0.25\nEMPHASIS 0.5", 0.25f, 0.5f},
        {"an attribute without =", "@ATTR CUT_OFF 0.75 EMPHASIS 0.5\n", 0.75f, 0.5f},
        {"a key of more than 31 characters", "CUT_OFF_AND_A_GREAT_MANY_MORE_WORDS 0.1\n", 0.5f,
         0.0f},
        {"a selection key", "FICHIER_MENU 0.9\nCUT_OFF 0.3\n", 0.3f, 0.0f},
        {"a header line of more than 99 characters",
         "# " + std::string(120, 'x') + " CUT_OFF 0.6\n", 0.5f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const FixtureInstall install(
            {{"Analog FACTORY", {{"Bass", {{"Fat", c.text}, {"Thin", c.text}}}}}});
        InstrumentHarness harness;
        ASSERT_TRUE(harness.created());
        Tessaphon& t = harness.instrument();
        ASSERT_EQ(t.selectBankSubBankPreset(0, 0, 1), 0);
        EXPECT_FLOAT_EQ(t.getParameter(Param::CUT_OFF), c.cutOff);
        EXPECT_FLOAT_EQ(t.getParameter(Param::EMPHASIS), c.emphasis);
        EXPECT_FLOAT_EQ(t.getParameter(Param::FICHIER_MENU), 0.0f);
    }
}

TEST(PresetCreation, BindingsAreSavedAtDestructionOnlyWhenChangedAndReadBackByTheNextInstance)
{
    const FixtureInstall install;
    const std::string mapFile = install.store.storeFolder() + "/controlMidi";
    {
        InstrumentHarness harness;
        harness.instrument().assignController(Param::CUT_OFF, 74);
        harness.instrument().assignController(Param::EMPHASIS, 71);
    }
    const std::string saved = readTextFile(mapFile);
    EXPECT_NE(saved.find("AUTO_CUT_OFF 74\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("AUTO_EMPHASIS 71\n"), std::string::npos) << saved;
    {
        InstrumentHarness harness;
        EXPECT_EQ(harness.instrument().getAssignedController(Param::CUT_OFF), 74);
        EXPECT_EQ(harness.instrument().getAssignedController(Param::EMPHASIS), 71);
        EXPECT_EQ(harness.instrument().getAssignedController(Param::VOLUME), -1);
        // Nothing changes: the file is left as another process may have written it since.
        writeTextFile(mapFile, "AUTO_VOLUME 7\n");
    }
    EXPECT_EQ(readTextFile(mapFile), "AUTO_VOLUME 7\n");
}
