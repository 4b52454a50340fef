// A sound and its routing saved to a document by the program on one JACK server and opened by a
// fresh process of the program on another: the same record, the same routing, the same sound.

#include "ChildProcess.h"
#include "FrequencyAnalysis.h"
#include "HostDriver.h"
#include "InstrumentDocument.h"
#include "ParameterSettings.h"
#include "SignalMeasure.h"
#include "TempFolder.h"
#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace
{
constexpr int kRate = 44100;
constexpr int kPeriod = 1024; // long periods: a loaded machine seldom makes the server late
constexpr long kNoteFrames = kRate * 2 / 5;
const int kPhraseNotes[] = {57, 60, 64}; // sent on channel 3, heard an octave up
const char* const kFolderVariable = "TESSAPHON_DOCUMENT_FOLDER";

class Dialogs : public DocumentDialogs
{
public:
    explicit Dialogs(std::string path) : path(std::move(path)) {}
    std::string chooseSavePath() override { return path; }
    void addRecentFile(const std::string&) override {}
    std::string path;
};

// The phrase, each note ending as the next begins, and its left channel from the first note on.
std::vector<float> playPhrase(HostDriver& host)
{
    std::vector<TimedMidi> events;
    long at = 0;
    for (int note : kPhraseNotes)
    {
        events.push_back({at, 0, {0x92, static_cast<unsigned char>(note), 100}});
        events.push_back({at + kNoteFrames, 0, {0x82, static_cast<unsigned char>(note), 0}});
        at += kNoteFrames;
    }
    const long frames = at + kRate * 2 / 5;
    // A play in which the server ran late may have lost or moved a note: played again.
    const HostRecording out = host.play(events, frames + kRate / 5, 8);
    if (out.xruns > 0 || out.firstEventAt < 0 ||
        out.left.size() < size_t(out.firstEventAt + frames))
    {
        ADD_FAILURE() << "no play was recorded whole and in time";
        return {};
    }
    return measure::slice(out.left, size_t(out.firstEventAt), size_t(frames));
}

// What the window and its instrument hold, one line a field.
std::string routingOf(const InstrumentDocument& window, const VstInstrument& instrument)
{
    std::ostringstream out;
    out << "name " << window.instrumentName() << "\nmidi in " << window.midiInName() << "\nchannel "
        << window.midiChannel() << " " << instrument.getMidiChannel() << "\noctave "
        << window.octave() << " " << instrument.getOctave() << "\nrange " << window.rangeOn() << " "
        << instrument.isKeyRangeEnabled() << " " << window.rangeLow() << " "
        << instrument.getLowKey() << " " << window.rangeHigh() << " " << instrument.getHighKey()
        << "\noutput " << window.outputName() << "\ninput " << window.inputName() << "\n";
    return out.str();
}

std::string chunkOf(Application& app, int slot)
{
    void* data = nullptr;
    const VstIntPtr size = app.getChunk(slot, &data);
    return data != nullptr && size > 0 ? std::string(static_cast<const char*>(data), size_t(size))
                                       : std::string();
}

void writeSamples(const std::string& path, const std::vector<float>& samples)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(samples.data()),
              std::streamsize(samples.size() * sizeof(float)));
}

std::vector<float> readSamples(const std::string& path)
{
    const std::string bytes = readTextFile(path);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}
} // namespace

TEST(DocumentRoundTrip, AFreshProcessOpeningTheDocumentPlaysTheSameSoundWithTheSameRouting)
{
    TempFolder folder;
    const std::string document = folder / "sound.tess";
    std::string chunk, routing;
    std::vector<float> original;
    {
        HostDriver host(kRate, kPeriod);
        if (!host.available())
            GTEST_SKIP() << host.why();
        Application& app = host.application();
        InstrumentDocument window(app);
        ASSERT_TRUE(window.openInstrument("tessaphon"));
        for (const auto& [id, value] : richVoice())
            app.setParameter(window.slot(), id, value);
        app.setParameter(window.slot(), Param::POLY_ON, 1.0f);
        // What differs from one play to the next is left out: the chaotic detune, the global
        // LFO and oscillators 2 and 3, which run free, so that their phase against oscillator 1
        // at each note differs, and with it the level their sum has.
        for (const auto& [id, value] : ParameterSettings{{Param::DETUNE_VOIES, 0.0f},
                                                         {Param::TRAPPE_MODUL, 0.0f},
                                                         {Param::LEVEL_OSC2, 0.0f},
                                                         {Param::LEVEL_OSC3, 0.0f}})
            app.setParameter(window.slot(), id, value);
        const int port = host.midiPortOf(0);
        ASSERT_GE(port, 0);
        window.selectMidiIn(port + 1);
        window.selectMidiChannel(3);
        window.selectOctave(1);
        window.selectKeyRange(true);
        window.selectLowKey(50);
        window.selectHighKey(70);
        window.selectOutputPair(0);
        window.selectInputPair(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(150)); // the level settles
        original = playPhrase(host);
        Dialogs dialogs(document);
        ASSERT_TRUE(window.save(dialogs));
        EXPECT_FALSE(window.isModified());
        chunk = chunkOf(app, window.slot());
        routing = routingOf(window, *app.instrument(window.slot()));
        window.closeInstrument();
    }
    ASSERT_EQ(chunk.size(), 740u);
    ASSERT_GT(measure::rms(original), 0.003);

    setenv(kFolderVariable, folder.path().c_str(), 1);
    ChildProcess child({ownProgramPath(), "--gtest_also_run_disabled_tests",
                        "--gtest_filter=DocumentRoundTrip.DISABLED_OpenTheDocument"});
    unsetenv(kFolderVariable);
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.wait(std::chrono::seconds(40)), 0);
    EXPECT_EQ(readTextFile(folder / "chunk"), chunk);
    EXPECT_EQ(readTextFile(folder / "routing"), routing);
    const std::vector<float> restored = readSamples(folder / "left");
    ASSERT_EQ(restored.size(), original.size());

    // The same level envelope, the two plays lined up at their first sound: the first note's
    // attack, decay and sustain, and the sustain of the later notes. The MIDI input hands each
    // note over within a period or so, which need not be the same in the two plays, so the
    // later notes' starts and the release are left out.
    const auto onset = [](const std::vector<float>& x)
    {
        std::size_t i = 0;
        while (i < x.size() && std::fabs(x[i]) < 0.002f)
            ++i;
        return i;
    };
    const std::size_t from = onset(original);
    const std::size_t fromRestored = onset(restored);
    // The MIDI input hands a note on within a period or two.
    ASSERT_LT(from, std::size_t(3 * kPeriod));
    ASSERT_LT(fromRestored, std::size_t(3 * kPeriod));
    const std::vector<float> a = measure::slice(original, from, original.size() - 3 * kPeriod);
    const std::vector<float> b =
        measure::slice(restored, fromRestored, original.size() - 3 * kPeriod);
    constexpr std::size_t kWindow = 1024;
    const std::vector<double> levelA = measure::windowRms(a, kWindow);
    const std::vector<double> levelB = measure::windowRms(b, kWindow);
    const double loudest = *std::max_element(levelA.begin(), levelA.end());
    int compared = 0;
    for (std::size_t i = 0; i < levelA.size(); ++i)
    {
        const long start = long(i * kWindow);
        const long end = start + long(kWindow);
        const long note = start / kNoteFrames;
        const long noteStart = note == 0 ? 0 : note * kNoteFrames + 8192;
        if (note >= long(std::size(kPhraseNotes)) || start < noteStart ||
            end > (note + 1) * kNoteFrames - 2 * kPeriod)
            continue;
        // Within 1 dB down to 40 dB below the loudest window, and no louder below that.
        if (levelA[i] > loudest / 100)
        {
            EXPECT_NEAR(measure::decibels(levelB[i] / levelA[i]), 0.0, 1.0)
                << "window at " << start;
        }
        else
        {
            EXPECT_LT(levelB[i], loudest / 100) << "window at " << start;
        }
        ++compared;
    }
    EXPECT_GT(compared, 20);

    // The same pitch and spectrum on every note, late in its glide (handed over a period apart
    // in the two plays, the glide may stand a cent or two apart).
    for (std::size_t note = 0; note < std::size(kPhraseNotes); ++note)
    {
        SCOPED_TRACE(testing::Message() << "note " << kPhraseNotes[note]);
        const std::size_t at = note * kNoteFrames + 8192;
        const std::vector<float> x = measure::slice(a, at, 8192);
        const std::vector<float> y = measure::slice(b, at, 8192);
        const double f0 = 440.0 * std::pow(2.0, (kPhraseNotes[note] + 12 - 69) / 12.0) *
                          1.01465; // TUNE 0.55: halfway along the first step up
        const double pitch = spectrum::peakFrequency(x, f0, kRate);
        EXPECT_NEAR(measure::cents(pitch, f0), 0.0, 25.0);
        EXPECT_NEAR(measure::cents(spectrum::peakFrequency(y, f0, kRate), pitch), 0.0, 3.0);
        // The harmonics that stand above the filter's floor, 40 dB under the fundamental.
        const double fundamental = measure::toneAmplitude(x, pitch, kRate);
        for (int n = 1; n <= 6; ++n)
        {
            const double level = measure::toneAmplitude(x, n * pitch, kRate);
            if (level > fundamental / 100)
            {
                EXPECT_NEAR(measure::decibels(measure::toneAmplitude(y, n * pitch, kRate) / level),
                            0.0, 1.0)
                    << "harmonic " << n;
            }
        }
    }
}

// The fresh process of the test above: it opens the document and leaves what it found in the
// document's folder.
TEST(DocumentRoundTrip, DISABLED_OpenTheDocument)
{
    const char* folder = std::getenv(kFolderVariable);
    ASSERT_NE(folder, nullptr);
    const std::string at = folder;
    HostDriver host(kRate, kPeriod);
    ASSERT_TRUE(host.available()) << host.why();
    Application& app = host.application();
    InstrumentDocument window(app);
    ASSERT_TRUE(window.openDocument(at + "/sound.tess"));
    EXPECT_FALSE(window.isModified());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    writeTextFile(at + "/chunk", chunkOf(app, window.slot()));
    writeTextFile(at + "/routing", routingOf(window, *app.instrument(window.slot())));
    writeSamples(at + "/left", playPhrase(host));
    window.closeInstrument();
}
