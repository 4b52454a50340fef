/*
 * Feeds raw bytes to the instrument's readers and aborts the process when a result breaks a rule.
 * The chunk, preset text and MIDI event targets share one instrument and end in playAndCheck,
 * which plays a chord and examines its samples. Cache and map inputs are first written to one
 * reused path, then read through the file layer. Bank files and documents that are accepted must
 * also survive being written and read again. The instrument, install folder and document host are
 * static, so their state carries over from one input to the next.
 */
#include "FuzzTargets.h"

#include "BankFile.h"
#include "CCPFileIO.h"
#include "FakeInstrument.h"
#include "InstalledProduct.h"
#include "InstrumentDocument.h"
#include "InstrumentHarness.h"
#include "MessageBoxRecorder.h"
#include "MidiLearnMap.h"
#include "PresetText.h"
#include "PresetTree.h"
#include "ProductRegistry.h"
#include "RegisteredProducts.h"
#include "TempFolder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

namespace fuzz
{
namespace
{
constexpr int kFrames = 512;
// The loudest sound the knobs make (every level and the drive at their top, 32 voices in
// unison on a chord) peaks near 16; values that ran away gave peaks of 1e4 to 1e38.
constexpr float kRunawayPeak = 256.0f;
const std::vector<int> kChord = {48, 55, 60, 64};

// Does not return, so callers go on as if the condition they tested holds. The message goes out
// before the abort, which would otherwise end the process without a reason.
void fail(const char* what)
{
    std::fprintf(stderr, "fuzz target: %s\n", what);
    std::abort();
}

// One instrument for every input of a run: a fresh one per input would spend the run creating.
InstrumentHarness& instrument()
{
    // Created at the first call and never deleted. Settings made by one input can remain for the
    // next, so a failure may depend on the inputs that ran before it.
    static InstrumentHarness* harness = []
    {
        auto* made = new InstrumentHarness;
        if (!made->created())
            fail("no instrument");
        made->instrument().setParameter(113, 1.0f); // ON_CHORUS: its rate is heard
        return made;
    }();
    return *harness;
}

void playAndCheck(InstrumentHarness& harness)
{
    MidiBlock on;
    for (int key : kChord)
        on.noteOn(key, 100, 0);
    harness.process(on, kFrames);
    // A NaN compares false with any limit, so the peak test alone would let it through; isfinite
    // has to stand beside it. A sample of exactly 256 still passes.
    for (const std::vector<float>* out : {&harness.leftOutput(), &harness.rightOutput()})
        for (float sample : *out)
            if (!std::isfinite(sample) || std::fabs(sample) > kRunawayPeak)
            {
                std::fprintf(stderr, "fuzz target: sample %g\n", static_cast<double>(sample));
                fail("a sample that is not finite or runs away");
            }
    MidiBlock off;
    off.controller(123, 0); // all notes off, so the next input starts from silence
    harness.process(off, kFrames);
}

void chunk(const uint8_t* data, std::size_t size)
{
    InstrumentHarness& harness = instrument();
    // The chunk is handed over from a copy of exactly size bytes. An empty input goes in as a null
    // pointer with length 0, not as whatever data() gives for an empty vector.
    std::vector<uint8_t> bytes(data, data + size);
    harness.instrument().setChunk(bytes.empty() ? nullptr : bytes.data(),
                                  static_cast<VstInt32>(bytes.size()), false);
    playAndCheck(harness);
}

// Receives what readPresetText finds and sets each value on the instrument at once, so the whole
// text has been applied before presetText selects program 0 and plays.
class Values : public PresetTextHandler
{
public:
    explicit Values(Tessaphon& instrument) : instrument(instrument) {}
    bool attribute(const char* text) override { return std::strchr(text, '=') != nullptr; }
    void value(const char* key, float value) override { instrument.setValueByKey(key, value); }

private:
    Tessaphon& instrument;
};

void presetText(const uint8_t* data, std::size_t size)
{
    InstrumentHarness& harness = instrument();
    Values values(harness.instrument());
    readPresetText(reinterpret_cast<const char*>(data), size, values);
    harness.instrument().setProgram(0);
    playAndCheck(harness);
}

// A ".tessbank" file: what the reader accepts holds only bounded, valid names and texts, and
// the writer gives it back as a file that reads the same again.
void bankFile(const uint8_t* data, std::size_t size)
{
    BankFile file;
    std::string why;
    // Refusing an input is a normal outcome, but it must come with a reason in why.
    if (!readBankFile(std::string(reinterpret_cast<const char*>(data), size), file, why))
    {
        if (why.empty())
            fail("a refused bank file without a reason");
        return;
    }
    const auto nameOk = [](const std::string& name)
    { return name.empty() || isBankFileName(name); };
    if (!nameOk(file.bankName) || file.subBanks.empty())
        fail("an accepted bank file with a bad name or no sub-bank");
    for (const BankFileSubBank& subBank : file.subBanks)
    {
        if (!nameOk(subBank.name) || subBank.presets.empty())
            fail("an accepted sub-bank with a bad name or no preset");
        for (const BankFilePreset& preset : subBank.presets)
            if (!nameOk(preset.name) || preset.text.size() > kMaxBankFileTextBytes)
                fail("an accepted preset with a bad name or too long a text");
    }
    // Compares two written texts, not the input with the written one, so an input spelled
    // differently from the writer's form can still pass.
    const std::string written = writeBankFile(file);
    BankFile again;
    if (!readBankFile(written, again, why) || writeBankFile(again) != written)
        fail("a bank file that does not read back as it was written");
}

// The file inputs go through the file layer, as the instrument reads them.
struct FileInstall
{
    // Must stay declared before path, whose initializer calls product.installDir().
    InstalledProduct product;
    std::string path = product.installDir() + "/input";
};

FileInstall& install()
{
    static FileInstall* made = new FileInstall;
    return *made;
}

std::unique_ptr<CCPFileIO> openInput(const uint8_t* data, std::size_t size)
{
    FileInstall& at = install();
    // Each input goes to the same path. Both callers close their file before they return, so the
    // previous input's file is no longer open here.
    writeTextFile(at.path, std::string(reinterpret_cast<const char*>(data), size));
    std::unique_ptr<CCPFileIO> file(createFileIO(&at.product.settings()));
    if (file->open(at.path, "rb") != kFileOk)
        fail("the input file does not open");
    return file;
}

void cacheFile(const uint8_t* data, std::size_t size)
{
    std::unique_ptr<CCPFileIO> file = openInput(data, size);
    PresetTree tree(&install().product.settings(), PresetTree::kInMemory);
    // Zero means the cache was read; a refused one is only closed. The loops include the count
    // itself: with one bank, i takes 0 and 1, and the preset index asked for is the count. The
    // names are discarded, as only a crash matters here.
    if (tree.readCache(file.get()) == 0)
    {
        // What reads whole is a tree every lookup answers.
        for (int i = 0; i <= tree.getBankCount(); ++i)
            for (int j = 0; j <= tree.getSubBankCount(i); ++j)
                (void)tree.getPresetName(i, j, tree.getPresetCount(i, j));
    }
    (void)file->close();
}

void midiMap(const uint8_t* data, std::size_t size)
{
    std::unique_ptr<CCPFileIO> file = openInput(data, size);
    MidiLearnMap map;
    // Whether read() accepts the input is ignored: after a refusal too, the bindings left in the
    // map must lie between -1 and 127.
    map.reset();
    (void)map.read(*file);
    (void)file->close();
    for (int id = 0; id < 194; ++id)
    {
        const int controller = map.assignedController(id);
        if (controller < -1 || controller > 127)
            fail("a binding outside the controllers");
    }
}

// Four bytes an event (status, two data bytes, frame), in host blocks of 256 frames.
void midiEvents(const uint8_t* data, std::size_t size)
{
    InstrumentHarness& harness = instrument();
    MidiBlock midi;
    // A tail of one to three bytes is dropped: 10 bytes give two events. The frame is a single
    // byte, at most 255, so it always falls inside the 256-frame block below.
    for (std::size_t at = 0; at + 4 <= size; at += 4)
        midi.add(data[at], data[at + 1], data[at + 2], data[at + 3]);
    harness.process(midi, 256);
    playAndCheck(harness);
}

// One factory bank Analog, sub-bank Bass, preset Fat: a cache as the scan writes it.
constexpr char kExampleCache[] = "TESS\0\x04"
                                 "0000"
                                 "NBBK\0\x02"
                                 "01"
                                 "BANK\0\x06"
                                 "Analog"
                                 "TYPE\0\x07"
                                 "FACTORY"
                                 "NBSB\0\x02"
                                 "01"
                                 "SBNK\0\x04"
                                 "Bass"
                                 "NBPR\0\x02"
                                 "01"
                                 "PRST\0\x03"
                                 "Fat";

// Takes ints because a value such as 0x90 does not fit a signed char and would be a narrowing
// error in a braced list of char.
std::string bytesOf(const std::vector<int>& values)
{
    std::string bytes;
    for (int v : values)
        bytes.push_back(static_cast<char>(v));
    return bytes;
}
} // namespace

// The standalone program's engine with the fake instrument registered, for documents.
struct DocumentHost
{
    // Runs when all members exist. The fake is set up and registered before the scan, which could
    // not find it otherwise.
    DocumentHost()
    {
        fake.state().setup.params = 3;
        fake.state().setup.record = false;
        registry.add(fake.productName(), FakeInstrumentModule::folder());
        scanRegisteredProducts();
    }
    ProductRegistry registry;
    FakeInstrumentModule fake{FakeBuild::Both};
    MessageBoxRecorder boxes;
    Application app;
};

// A document read into a window; one that opens is written again, and what is written reads.
void instrumentDocument(const uint8_t* data, std::size_t size)
{
    static DocumentHost host;
    // The host outlives the input, so its messages pile up: without this, a second refused
    // document would show two boxes and fail the test for exactly one.
    host.boxes.clear();
    InstrumentDocument window(host.app);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    if (!window.readDocument(in))
    {
        if (window.slot() >= 0 || host.boxes.boxes().size() != 1)
            fail("a document that did not open left an instrument or no message");
        return;
    }
    std::ostringstream out;
    if (!window.writeDocument(out))
        fail("an open document could not be written");
    std::istringstream again(out.str());
    if (!document::parseDocument(again))
        fail("a written document does not read");
    window.closeInstrument();
}

const std::vector<NamedTarget>& targets()
{
    // Built once and never changed, so the pointers findTarget returns stay valid. Seeds with null
    // bytes need an explicit length, since a string made from a plain literal ends at the first
    // null; sizeof kExampleCache - 1 leaves out only the terminator.
    static const std::vector<NamedTarget> all = {
        {"chunk", chunk, {std::string(740, '\0'), std::string(100, '\x7f')}},
        {"preset_text",
         presetText,
         {"Nom Fat\n# a preset\n@ATTR kind=bass\nCUT_OFF 0.25\nSPEED_CHORUS 1e30\n",
          "DETUNE_VOIES 1000 AMOUNT nan MODULATION07_OUTPUT 3 NBR_VOIES -5\n"}},
        {"bank_file",
         bankFile,
         {"TESSBANK 1\nBANK 1 Mine\nSUBBANK 2 Pads\nPRESET 18 Warm\nNom Warm\nVOLUME 1\n\n"
          "PRESET 0 ../x\n\nEND\n",
          "TESSBANK 1\nPRESET 4 Solo\nab\nc\nEND\n"}},
        {"cache_file", cacheFile, {std::string(kExampleCache, sizeof kExampleCache - 1)}},
        {"midi_map", midiMap, {"AUTO_CUT_OFF 74\nAUTO_EMPHASIS x\nARP_MODE 20\nLFO_WAVE -1\n"}},
        {"midi_events",
         midiEvents,
         {bytesOf({0x90, 60, 100, 0, 0xB0, 74, 127, 10, 0xE0, 0, 64, 20, 0x80, 60, 0, 40}),
          bytesOf({0xF8, 0, 0, 0, 0xF8, 0, 0, 1, 0xC0, 100, 0, 2, 0xB0, 123, 0, 3})}},
        {"instrument_document",
         instrumentDocument,
         {"1 8 fakeboth6 fake 13 -1 -1 40 80 0 0 1 3 0.1 0.5 1e-05 25 Bright" +
              std::string(19, '\0'),
          "1 9 tessaphon0 0 0 0 0 127 0 0 0 12 abcdefghijkl"}},
    };
    return all;
}

// Gives null for an unknown name, which the callers have to test before they run the target.
const NamedTarget* findTarget(const std::string& name)
{
    for (const NamedTarget& target : targets())
        if (name == target.name)
            return &target;
    return nullptr;
}
} // namespace fuzz
