// Real instruments played through VstInstrument: tessaphon.so as this build made it, and a
// Linux VST 2.4 instrument that Debian packages (amsynth), each registered as a product.

#include "FrequencyAnalysis.h"
#include "OfflineHost.h"
#include "ParameterSettings.h"
#include "ProductRegistry.h"
#include "RegisteredProducts.h"
#include "SignalMeasure.h"
#include "Tessaphon.h"
#include "VstInstrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

// The packaged instrument keeps allocations it never frees: they are its own, not the host's.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:amsynth_vst.so\n";
}

namespace
{
constexpr int kRate = 44100;
constexpr int kPeriod = 256; // device frames per audio callback

int noteOn(int key, int velocity = 100)
{
    return 0x90 | (key << 8) | (velocity << 16);
}

// `frames` frames of an instrument, rendered in device periods as the audio layer asks for
// them: zeroed buffers, the instrument's output added in.
StereoBlock play(VstInstrument& instrument, int frames)
{
    StereoBlock out;
    out.left.assign(static_cast<std::size_t>(frames), 0.0f);
    out.right.assign(static_cast<std::size_t>(frames), 0.0f);
    for (int done = 0; done < frames; done += kPeriod)
    {
        float* channels[2] = {out.left.data() + done, out.right.data() + done};
        instrument.process(nullptr, 0, channels, 2, std::min(kPeriod, frames - done));
    }
    return out;
}

// Tessaphon set to one plain voice, loaded as the program loads it.
std::unique_ptr<VstInstrument> loadTessaphon()
{
    auto synth = std::make_unique<VstInstrument>(0);
    EXPECT_EQ(synth->load("tessaphon"), 0);
    synth->setKnobMode(1);
    synth->setSampleRate(static_cast<float>(kRate));
    for (const auto& [id, value] : plainVoice())
        synth->setParameter(id, value);
    return synth;
}

// Where Debian installs Linux VST instruments.
std::string findAmsynth()
{
    for (const char* folder :
         {"/usr/lib/vst", "/usr/lib/x86_64-linux-gnu/vst", "/usr/local/lib/vst"})
    {
        if (std::filesystem::exists(std::string(folder) + "/amsynth_vst.so"))
            return folder;
    }
    return "";
}

class HostedTessaphon : public testing::Test
{
protected:
    HostedTessaphon()
    {
        registry.addTessaphon();
        scanRegisteredProducts();
    }
    ProductRegistry registry;
};
} // namespace

TEST_F(HostedTessaphon, AQueuedNoteOnRendersAToneAtItsPitch)
{
    std::unique_ptr<VstInstrument> synth = loadTessaphon();
    ASSERT_NE(synth->effect(), nullptr);
    play(*synth, kRate / 10); // the level fades in once after creation
    const StereoBlock before = play(*synth, kRate / 10);
    EXPECT_LT(measure::rms(before.left), 1e-5);

    synth->filterMidi(0, noteOn(69)); // A4
    const StereoBlock out = play(*synth, kRate / 2);
    for (const std::vector<float>* channel : {&out.left, &out.right})
    {
        const std::vector<float> settled = measure::slice(*channel, kRate / 10, 16384);
        EXPECT_GT(measure::rms(settled), 0.01);
        EXPECT_NEAR(measure::cents(spectrum::peakFrequency(settled, 440.0, kRate), 440.0), 0.0,
                    3.0);
    }
}

TEST_F(HostedTessaphon, RendersTheSameAsUnderAHostThatSendsNothingButTheBlocks)
{
    // Our host's lifecycle calls (open, block size, switching on, its answers to the rate and
    // block-size questions) change nothing of the sound: the same note through a bare host, in
    // the same calls of 44 frames and the same remainders, gives the same samples.
    std::unique_ptr<VstInstrument> synth = loadTessaphon();
    synth->filterMidi(0, noteOn(57));
    const StereoBlock hosted = play(*synth, 8192);

    OfflineHost bare;
    ASSERT_TRUE(bare.load(tessaphonModulePath())) << bare.error();
    bare.dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kRate));
    for (const auto& [id, value] : plainVoice())
        bare.setParameter(id, value);
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof note;
    note.midiData[0] = static_cast<char>(0x90);
    note.midiData[1] = 57;
    note.midiData[2] = 100;
    VstEvents events{};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<VstEvent*>(&note);
    bare.dispatch(effProcessEvents, 0, 0, &events);
    StereoBlock plain;
    plain.left.assign(8192, 0.0f);
    plain.right.assign(8192, 0.0f);
    for (int period = 0; period < 8192; period += kPeriod)
    {
        for (int done = period; done < period + kPeriod; done += VstInstrument::kBlockFrames)
        {
            const int n = std::min(VstInstrument::kBlockFrames, period + kPeriod - done);
            bare.processReplacing(plain.left.data() + done, plain.right.data() + done, n);
        }
    }
    EXPECT_GT(measure::rms(hosted.left), 0.01);
    EXPECT_EQ(hosted.left, plain.left);
    EXPECT_EQ(hosted.right, plain.right);
}

TEST_F(HostedTessaphon, TheInstrumentTakesTheProgramForNoHostItTreatsApart)
{
    // The knob mode the program sets holds unless the instrument takes its host for one of
    // those whose knobs it forces linear; a host without a product string counts as Logic.
    // TODO: ask the editor's instrument interface for the knob mode itself once the editor
    // and its shared knob mode exist; until then the host tests that decide it are read.
    std::unique_ptr<AudioEffect> created(createEffectInstance(&hostCallback));
    ASSERT_NE(created, nullptr);
    auto& instrument = static_cast<Tessaphon&>(*created);
    EXPECT_FALSE(instrument.isHostLogic());
    EXPECT_FALSE(instrument.isHostFXpansion());
    EXPECT_FALSE(instrument.isHostImageLine());
    EXPECT_FALSE(instrument.isHostProTools());
    EXPECT_FALSE(instrument.isHostDigitalPerformer());
    EXPECT_FALSE(instrument.isHostBrisvaneAudioUnit());
    char vendor[kVstMaxVendorStrLen] = {};
    instrument.getHostVendorString(vendor);
    EXPECT_STREQ(vendor, "BrisvaneStandalone");
}

TEST(HostedThirdParty, ADebianPackagedInstrumentLoadsAndPlaysANoteOnBothChannels)
{
    const std::string folder = findAmsynth();
    if (folder.empty())
        GTEST_SKIP() << "no amsynth_vst.so installed (scripts/install-deps brings amsynth)";
    ProductRegistry registry;
    registry.add("amsynth_vst", folder);
    scanRegisteredProducts();
    // The instrument keeps its settings in the user's folders: these are the test's own.
    TempFolder user;
    ScopedEnvironment home("HOME", user.path());
    ScopedEnvironment config("XDG_CONFIG_HOME", user / "config");
    ScopedEnvironment data("XDG_DATA_HOME", user / "data");

    VstInstrument synth(1);
    ASSERT_EQ(synth.load("amsynth_vst"), 0);
    synth.setSampleRate(static_cast<float>(kRate));
    EXPECT_GE(synth.effect()->numOutputs, 1);
    const StereoBlock before = play(synth, kRate / 10);
    synth.filterMidi(0, noteOn(60));
    const StereoBlock out = play(synth, kRate / 2);
    synth.filterMidi(0, 0x3C80); // note off
    play(synth, kRate / 10);
    EXPECT_LT(measure::rms(before.left) + measure::rms(before.right), 1e-4);
    EXPECT_TRUE(measure::allFinite(out.left) && measure::allFinite(out.right));
    EXPECT_GT(measure::rms(out.left), 0.05);
    EXPECT_GT(measure::rms(out.right), 0.05);
    EXPECT_EQ(synth.close(), 0);
}
