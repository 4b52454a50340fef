// A restored sound is the saved sound: a loudness decay at its top (TEMPS_DECAY_VCA 1, "Note
// Hold") keeps the note sounding after its key is up on every road by which a sound arrives (a
// chunk or parameters before the first processing call, a preset by program change, the start
// preset), whatever release switch the sound before it had; the loaded sound always has the
// other one, so the switch changes with every load. With the decay below its top the note
// releases to silence on every road.

#include "InstalledProduct.h"
#include "InstrumentHarness.h"
#include "OfflineInstrument.h"
#include "PresetStoreFixture.h"
#include "SignalMeasure.h"
#include "TempFolder.h"
#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
enum class Road
{
    ChunkBeforeProcessing,
    ParametersBeforeProcessing,
    ProgramChange,
    StartPreset,
};

const char* nameOf(Road road)
{
    switch (road)
    {
    case Road::ChunkBeforeProcessing:
        return "chunk before processing";
    case Road::ParametersBeforeProcessing:
        return "parameters before processing";
    case Road::ProgramChange:
        return "preset by program change";
    case Road::StartPreset:
        return "start preset";
    }
    return "";
}

// Oscillator 1 alone at full sustain; the decay at its top holds, at 0.4 (400 ms) it does not.
// Keys and ids alike, in the order of the ids, as a host restoring parameters sends them.
struct Setting
{
    const char* key;
    int32_t id;
    float value;
};

std::vector<Setting> loadedSound(bool hold, float releaseSwitch)
{
    return {{"LEVEL_OSC2", Param::LEVEL_OSC2, 0.0f},
            {"LEVEL_OSC3", Param::LEVEL_OSC3, 0.0f},
            {"AMOUNT", Param::AMOUNT, 0.0f},
            {"TEMPS_DECAY_VCA", Param::TEMPS_DECAY_VCA, hold ? 1.0f : 0.4f},
            {"LEVEL_SUSTAIN_VCA", Param::LEVEL_SUSTAIN_VCA, 1.0f},
            {"ON_RELEASE", Param::ON_RELEASE, releaseSwitch},
            {"ON_DELAI", Param::ON_DELAI, 0.0f},
            {"ON_CHORUS", Param::ON_CHORUS, 0.0f}};
}

std::string presetText(const std::vector<Setting>& sound)
{
    std::string text = "Nom sound\n";
    for (const Setting& s : sound)
        text += std::string(s.key) + " " + std::to_string(s.value) + "\n";
    return text;
}

// An install whose store starts an instance on "Previous" (only its release switch set), with
// "Loaded" beside it; for the start-preset road the start preset is "Loaded" itself, and
// "Previous" is the first preset, which a new instance loads before its start preset.
struct Install
{
    Install(Road road, const std::string& previous, const std::string& loaded) : store(install())
    {
        std::vector<StorePreset> start = {{"Previous", previous}, {"Loaded", loaded}};
        if (road == Road::StartPreset)
            start = {{"Loaded", loaded}};
        store.write({{"Analog FACTORY",
                      {{"First", {{"Previous", previous}}}, {"Start", std::move(start)}}}});
        writeTextFile(store.storeFolder() + "/controlMidi", "");
    }
    const std::string& install() const { return product.installDir(); }

    InstalledProduct product;
    PresetStoreFixture store;
};

void programChange(OfflineInstrument& synth, int program)
{
    MidiBlock midi;
    midi.add(0xC0, program, 0, 0);
    synth.offlineHost().dispatch(effProcessEvents, 0, 0, midi.events());
    synth.render(256);
}

// The level of a note while its key is down, and 1.5 s after the key went up.
struct Heard
{
    double held;
    double after;
};

Heard playNote(OfflineInstrument& synth)
{
    synth.press({69});
    synth.render(4410);
    const double held = measure::rms(synth.render(8192));
    synth.release({69});
    synth.render(66150);
    return {held, measure::rms(synth.render(8192))};
}
} // namespace

TEST(NoteHold, HoldsOnEveryRoadASoundArrivesByWhateverReleaseSwitchCameBefore)
{
    const Road roads[] = {Road::ChunkBeforeProcessing, Road::ParametersBeforeProcessing,
                          Road::ProgramChange, Road::StartPreset};
    for (float previousSwitch : {0.0f, 1.0f})
        for (Road road : roads)
            for (bool hold : {true, false})
            {
                SCOPED_TRACE(testing::Message()
                             << "previous ON_RELEASE " << previousSwitch << ", " << nameOf(road)
                             << ", hold " << (hold ? "on" : "off"));
                const std::vector<Setting> sound = loadedSound(hold, 1.0f - previousSwitch);
                const Install install(
                    road, "Nom previous\nON_RELEASE " + std::to_string(previousSwitch) + "\n",
                    presetText(sound));
                std::vector<unsigned char> chunk;
                if (road == Road::ChunkBeforeProcessing)
                {
                    OfflineInstrument saved;
                    ASSERT_TRUE(saved.loaded()) << saved.error();
                    programChange(saved, 1);
                    ASSERT_FLOAT_EQ(saved.offlineHost().getParameter(Param::ON_RELEASE),
                                    1.0f - previousSwitch);
                    chunk = saved.chunk();
                }

                OfflineInstrument synth;
                ASSERT_TRUE(synth.loaded()) << synth.error();
                switch (road)
                {
                case Road::ChunkBeforeProcessing:
                    synth.restore(chunk);
                    break;
                case Road::ParametersBeforeProcessing:
                    for (const Setting& s : sound)
                        synth.set(s.id, s.value);
                    break;
                case Road::ProgramChange:
                    synth.warmUp(); // the previous sound plays first
                    programChange(synth, 1);
                    break;
                case Road::StartPreset:
                    break;
                }
                ASSERT_FLOAT_EQ(synth.offlineHost().getParameter(Param::ON_RELEASE),
                                1.0f - previousSwitch);
                ASSERT_FLOAT_EQ(synth.offlineHost().getParameter(Param::TEMPS_DECAY_VCA),
                                hold ? 1.0f : 0.4f);
                synth.warmUp();
                const Heard heard = playNote(synth);
                ASSERT_GT(heard.held, 0.05);
                if (hold)
                    EXPECT_NEAR(heard.after, heard.held, 0.02 * heard.held);
                else
                    EXPECT_LT(heard.after, 1e-4 * heard.held);
            }
}
