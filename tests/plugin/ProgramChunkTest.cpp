// The program: its default content, the host's program operations, and the chunk that carries
// the program's 740 bytes between instances, read back byte by byte.

#include "InstrumentHarness.h"
#include "OfflineHost.h"
#include "SignalMeasure.h"

#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Exercises the saved state of the instrument from two sides: through OfflineHost, which loads the
// module and sends it host opcodes, and through InstrumentHarness, which hands out the instrument
// object and its engine directly. The usual path is to take a chunk, alter or compare it with the
// slot and text helpers, restore it, and read the result back as parameters, names or a second
// chunk. The helpers share one layout: 148 four-byte floats, then a path, then a name. State lives
// in the instances a test creates, so a test that needs untouched defaults builds a new one.
constexpr int kChunkBytes = 740;
// The values end here: 148 slots of 4 bytes are 592 bytes.
constexpr int kPathOffset = 592;
// The path field is therefore 690 - 592 = 98 bytes and the name field 740 - 690 = 50, terminators
// included, which leaves 97 and 49 characters of text.
constexpr int kNameOffset = 690;

using Bytes = std::vector<unsigned char>;

// The instrument answers with a pointer to its bytes and returns their count. Copying them into a
// vector lets a test compare chunks taken before and after later calls.
Bytes chunkOf(OfflineHost& host)
{
    void* data = nullptr;
    const VstIntPtr size = host.dispatch(effGetChunk, 0, 0, &data);
    const auto* bytes = static_cast<const unsigned char*>(data);
    return Bytes(bytes, bytes + size);
}

// Slots count floats, not bytes: slot 24 starts at byte 96. Copying with memcpy avoids reading a
// float through a byte pointer. There is no range check, so the slot must lie inside the chunk.
float slotOf(const Bytes& chunk, int slot)
{
    float value;
    std::memcpy(&value, chunk.data() + 4 * slot, sizeof value);
    return value;
}

void putSlot(Bytes& chunk, int slot, float value)
{
    std::memcpy(chunk.data() + 4 * slot, &value, sizeof value);
}

// The terminator is written too, but the bytes after it keep their old content. The text and its
// zero must fit in the chunk, as nothing here checks the length.
void putText(Bytes& chunk, int offset, const std::string& text)
{
    std::memcpy(chunk.data() + offset, text.c_str(), text.size() + 1);
}

// Reads up to the first zero byte and knows nothing of field sizes, so the chunk must hold a
// terminator at or after the offset.
std::string textAt(const Bytes& chunk, int offset)
{
    return reinterpret_cast<const char*>(chunk.data() + offset);
}

// Every id the table knows, and some it does not.
std::vector<VstInt32> everyId()
{
    std::vector<VstInt32> ids;
    for (VstInt32 id = -2; id <= 170; ++id)
        ids.push_back(id);
    return ids;
}

struct Selection
{
    std::string bank, subBank, preset;
    bool operator==(const Selection& o) const
    {
        return bank == o.bank && subBank == o.subBank && preset == o.preset;
    }
};

Selection selectionOf(Tessaphon& t)
{
    char bank[kSelectionNameLength], subBank[kSelectionNameLength], preset[kSelectionNameLength];
    t.getSelectionNames(bank, subBank, preset);
    return {bank, subBank, preset};
}

// The buffer is filled with '#' first, so that a name written without its terminator shows up as
// trailing '#' characters instead of being ended by a stray zero.
std::string programNameOf(Tessaphon& t)
{
    char name[64];
    std::memset(name, '#', sizeof name);
    t.getProgramName(name);
    return name;
}
} // namespace

TEST(DefaultProgram, ANewInstanceHoldsTheDefaultProgram)
{
    using namespace Param;
    struct Default
    {
        Param::Id id;
        float value;
    };
    // Halves, zeros and ones are exact in binary, so the comparison below can demand equality
    // rather than closeness.
    const Default defaults[] = {
        {RANGE_OSC1, 0.5f},
        {RANGE_OSC2, 0.5f},
        {RANGE_OSC3, 0.5f},
        {WAVE_OSC1, 0.5f},
        {WAVE_OSC2, 0.5f},
        {WAVE_OSC3, 0.5f},
        {WIDTH_OSC1, 0.5f},
        {WIDTH_OSC2, 0.5f},
        {WIDTH_OSC3, 0.5f},
        {ACCORD_OSC2, 0.5f},
        {ACCORD_OSC3, 0.5f},
        {KEYB_OSC3, 0.0f},
        {MODUL_OSC, 0.0f},
        {SYNCHRO_OSC1, 0.0f},
        {ON_OSC1, 1.0f},
        {ON_OSC2, 1.0f},
        {ON_OSC3, 0.0f},
        {ON_NOISE, 0.0f},
        {ON_EXT, 0.0f},
        {ON_ROSE, 0.0f},
        {MODUL_FILTRE, 0.0f},
        {KEYB_FOLLOW1_ON, 0.0f},
        {KEYB_FOLLOW2_ON, 0.0f},
        {MODE_ZONE, 0.0f},
        {MIDI_CHANNEL, 0.0f},
        {MODE_LEGATO, 0.0f},
        {POLY_ON, 0.0f},
        {UNISSON_ON, 0.0f},
        {NBR_VOIES, 1.0f},
        {SOFT_DIST, 0.0f},
        {MIXE_MODULATION, 0.0f},
        {FINE_OSC2, 0.5f},
        {FINE_OSC3, 0.5f},
        {LEVEL_OSC1, 0.5f},
        {LEVEL_OSC2, 0.5f},
        {LEVEL_OSC3, 0.5f},
        {LEVEL_NOISE, 0.5f},
        {LEVEL_EXT, 0.5f},
        {CUT_OFF, 0.5f},
        {EMPHASIS, 0.0f},
        {AMOUNT, 0.5f},
        {TEMPS_ATTAQUE_VCF, 0.0f},
        {TEMPS_DECAY_VCF, 0.5f},
        {LEVEL_SUSTAIN_VCF, 0.5f},
        {TEMPS_ATTAQUE_VCA, 0.0f},
        {TEMPS_DECAY_VCA, 0.5f},
        {LEVEL_SUSTAIN_VCA, 0.5f},
        {LFO_RATE, 0.5f},
        {LFO_WAVE, 0.0f},
        {LFO_SYNC, 0.0f},
        {VOLUME, 0.5f},
        {PORTAMENTO, 0.5f},
        {TUNE, 0.5f},
        {DETUNE_VOIES, 0.0f},
        {ON_GLIDE, 0.0f},
        {ON_RELEASE, 0.0f},
        {PEDAL_GLIDE, 0.0f},
        {PEDAL_RELEASE, 0.0f},
        {SPEED_CHORUS, 0.5f},
        {DEPTH_CHORUS, 0.5f},
        {DRY_WET_CHORUS, 0.5f},
        {ON_CHORUS, 0.0f},
        {TYPE_CHORUS, 0.0f},
        {SPEED_DELAI_LEFT, 0.5f},
        {DEPTH_DELAI_LEFT, 0.5f},
        {SPEED_DELAI_RIGHT, 0.5f},
        {DEPTH_DELAI_RIGHT, 0.5f},
        {DRY_WET_DELAI, 0.0f},
        {ON_DELAI, 1.0f},
        {SYNC_DELAI, 0.0f},
        {PITCH_BEND, 0.5f},
        {MODULATION_WHEEL_CONTROL, 0.0f},
        {EXPRESSION, 0.0f},
        {ARP_MODE, 0.0f},
        {ARP_SPEED, 0.0f},
        {ARP_SYNC, 0.0f},
        {ARP_HOLD, 0.0f},
        {ARP_OCTAVE, 0.0f},
        {ARP_PLAY, 0.0f},
        {ARP_REPEAT, 0.0f},
        {TRAPPE_MODUL, 0.0f},
        {PITCH_BEND_COARSE, 1.0f},
        {PITCH_BEND_ACTIF, 1.0f},
        // The start selection in the test install: the "All" bank, the second of two.
        {FICHIER_MENU, 0.5f},
        {BANQUE_MENU, 0.0f},
        {INSTRUMENT_MENU, 0.0f},
        {A440_TONE, 0.0f},
        {PARAM_FREQ_ECOUT, 0.0f},
    };
    InstrumentHarness harness;
    Tessaphon& t = harness.instrument();
    for (const Default& d : defaults)
        EXPECT_EQ(t.getParameter(d.id), d.value) << "parameter " << d.id;
    // The six modulation slots: destination 38 and source 12 are both Off.
    for (int k = 0; k < 6; ++k)
    {
        // Destination and source alternate from 152, so the sixth pair is 162 and 163, while the
        // amounts sit apart at 36 to 41. Destination and source are plain numbers here, not
        // fractions between 0 and 1.
        EXPECT_EQ(t.getParameter(152 + 2 * k), 38.0f) << "slot " << k + 1;
        EXPECT_EQ(t.getParameter(153 + 2 * k), 12.0f) << "slot " << k + 1;
        EXPECT_EQ(t.getParameter(36 + k), 0.5f) << "slot " << k + 1;
    }

    const Bytes chunk = chunkOf(t);
    // The fourteen triplets no parameter shows travel at the same defaults.
    for (int slot = 66; slot < 108; slot += 3)
    {
        // In the chunk the three values lie side by side: destination, source, amount. Slots 66 to
        // 107 make (108 - 66) / 3 = 14 triplets, following the six that start at slot 48.
        EXPECT_EQ(slotOf(chunk, slot), 38.0f) << "slot " << slot;
        EXPECT_EQ(slotOf(chunk, slot + 1), 12.0f) << "slot " << slot + 1;
        EXPECT_EQ(slotOf(chunk, slot + 2), 0.5f) << "slot " << slot + 2;
    }
    EXPECT_EQ(slotOf(chunk, 30), 0.0f);
    EXPECT_EQ(textAt(chunk, kNameOffset), "defaut");
    EXPECT_EQ(textAt(chunk, kPathOffset), "All/Sounds/Default");
}

TEST(ProgramChunk, TheChunkIsTheRecordsBytesWithEachValueAtItsSlot)
{
    OfflineHost host;
    ASSERT_TRUE(host.load(tessaphonModulePath())) << host.error();
    // Values whose IEEE 754 single-precision encodings are written out below, little-endian as
    // any build, 32-bit or 64-bit, stores them.
    struct Case
    {
        VstInt32 id;
        int slot;
        float value;
        uint32_t bits;
    };
    // A parameter's id is not its slot: id 0 travels in slot 111. The values are exact in binary,
    // so their bits can be written down: 0.25 is 2 to the power -2, its exponent field is 127 - 2
    // = 125, and that gives 0x3E800000.
    const Case cases[] = {
        {0, 111, 0.25f, 0x3E800000u},  {26, 39, 0.75f, 0x3F400000u},
        {36, 50, 0.125f, 0x3E000000u}, {147, 28, 9.0f, 0x41100000u},
        {152, 48, 5.0f, 0x40A00000u},  {163, 64, 2.0f, 0x40000000u},
        {104, 147, 1.0f, 0x3F800000u}, {148, 24, 16.0f, 0x41800000u},
        {123, 0, 0.375f, 0x3EC00000u}, {151, 110, 0.625f, 0x3F200000u},
    };
    for (const Case& c : cases)
        host.setParameter(c.id, c.value);
    char name[] = "layout";
    host.dispatch(effSetProgramName, 0, 0, name);

    const Bytes chunk = chunkOf(host);
    ASSERT_EQ(chunk.size(), static_cast<std::size_t>(kChunkBytes));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "parameter " << c.id);
        // The lowest byte comes first. For id 26, slot 39 starts at byte 156, and 0x3F400000 must
        // appear there as 00, 00, 40, 3F.
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(chunk[4 * c.slot + b], (c.bits >> (8 * b)) & 0xFF) << "byte " << b;
    }
    EXPECT_EQ(textAt(chunk, kNameOffset), "layout");
    EXPECT_EQ(textAt(chunk, kPathOffset), "All/Sounds/Default");
}

TEST(ProgramChunk, AChunkRestoredIntoAnotherInstanceGivesTheSameProgram)
{
    OfflineHost first;
    ASSERT_TRUE(first.load(tessaphonModulePath())) << first.error();
    // From id 0 up the values run from 0 to 1 in steps of 1/22, and 23 ids in a row get 23
    // different values, so swapped neighbours are noticed: id 10 gives 70 % 23 = 1, hence 1/22.
    // Ids -2 and -1 give negative values, since the remainder keeps the sign.
    for (VstInt32 id : everyId())
        first.setParameter(id, static_cast<float>((id * 7) % 23) / 22.0f);
    // Has to follow the loop, which gives this parameter a value of its own. The render at the end
    // depends on the tone being on.
    first.setParameter(Param::A440_TONE, 1.0f);
    char name[] = "round trip";
    first.dispatch(effSetProgramName, 0, 0, name);
    Bytes chunk = chunkOf(first);
    ASSERT_EQ(chunk.size(), static_cast<std::size_t>(kChunkBytes));

    OfflineHost second;
    ASSERT_TRUE(second.load(tessaphonModulePath())) << second.error();
    // The host frees its copy after the call: the instance keeps what it took.
    second.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data());
    // Four bytes of 0xFF read as a float are NaN, which equals nothing, so an instance still
    // reading from this buffer would fail the comparisons below.
    std::fill(chunk.begin(), chunk.end(), 0xFF);

    // Unknown ids are compared as well: both instances must give the same answer for them.
    for (VstInt32 id : everyId())
        EXPECT_EQ(second.getParameter(id), first.getParameter(id)) << "parameter " << id;
    EXPECT_EQ(second.text(effGetProgramName), "round trip");
    EXPECT_EQ(chunkOf(second), chunkOf(first));
    // The whole program reached the engine: the reference tone sounds.
    const StereoBlock out = second.render(8192, 512);
    EXPECT_NEAR(measure::frequency(out.left, 44100.0), 440.0, 0.05);
    EXPECT_NEAR(measure::peak(out.right), 0.25, 1e-3);
}

TEST(ProgramChunk, RestoringAChunkResendsItsValuesToTheEngine)
{
    InstrumentHarness harness;
    Tessaphon& t = harness.instrument();
    Bytes chunk = chunkOf(t);
    putSlot(chunk, 131, 0.75f); // PITCH_BEND
    putSlot(chunk, 24, 5.0f);   // MIDI_CHANNEL
    t.setChunk(chunk.data(), static_cast<VstInt32>(chunk.size()), false);
    harness.process(44);
    // The bend runs both ways around a centre of 0.5, so 0.75 arrives as 2 * 0.75 - 1 = 0.5. It is
    // read after a short block has been processed.
    EXPECT_EQ(harness.engine().controlState().bendTarget, 0.5f);
    EXPECT_EQ(t.midiChannelFilter(), 5);
}

TEST(ProgramChunk, ChunksOfEverySizeTakeWhatTheyHoldAndNoMore)
{
    // A chunk of values all 0.125, its name "sent" and its path "a/b/c".
    Bytes full(kChunkBytes, 0);
    for (int slot = 0; slot < 148; ++slot)
        putSlot(full, slot, 0.125f);
    putText(full, kPathOffset, "a/b/c");
    putText(full, kNameOffset, "sent");

    struct Case
    {
        const char* what;
        int bytes; // handed to setChunk
        bool nullData;
        int slotsTaken; // -1: the program is left as it was
    };
    // 100 bytes hold 25 floats, so slot 24 is the last one taken and slot 25 falls back to its
    // default. One byte short still holds all 148 values, the path and "sent", as it lacks just
    // the last byte of the name field.
    const Case cases[] = {
        {"whole", kChunkBytes, false, 148},
        {"longer", 1000, false, 148},
        {"100 bytes", 100, false, 25},
        {"one byte short", kChunkBytes - 1, false, 148},
        {"empty", 0, false, -1},
        {"negative", -5, false, -1},
        {"null", kChunkBytes, true, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        InstrumentHarness harness;
        Tessaphon& t = harness.instrument();
        // The cutoff and the name mark the old program. After a short chunk the name must be
        // "defaut": what the chunk lacks comes from the defaults, not from the program it
        // replaces.
        t.setParameter(Param::CUT_OFF, 0.9f);
        char kept[] = "kept";
        t.setProgramName(kept);
        const Bytes before = chunkOf(t);

        Bytes data = full;
        // The buffer has at least 740 bytes whatever size is announced, so reading past the
        // announced size would bring in 0.125 or "sent" and be seen in the result. The 1000-byte
        // case gets 260 bytes of 0xEE at its end.
        data.resize(std::max(c.bytes, kChunkBytes), 0xEE);
        t.setChunk(c.nullData ? nullptr : data.data(), c.bytes, false);
        const Bytes after = chunkOf(t);
        ASSERT_EQ(after.size(), static_cast<std::size_t>(kChunkBytes));
        if (c.slotsTaken < 0)
        {
            EXPECT_EQ(after, before);
            continue;
        }
        // The expected defaults come from a new instance, since the one under test has been
        // edited.
        InstrumentHarness fresh;
        const Bytes defaults = chunkOf(fresh.instrument());
        for (int slot = 0; slot < 148; ++slot)
            EXPECT_EQ(slotOf(after, slot), slot < c.slotsTaken ? 0.125f : slotOf(defaults, slot))
                << "slot " << slot;
        const bool textsTaken = c.slotsTaken == 148;
        EXPECT_EQ(textAt(after, kNameOffset), textsTaken ? "sent" : "defaut");
        // A chunk too short for the path leaves the path of the start preset.
        EXPECT_EQ(selectionOf(t), textsTaken ? (Selection{"a", "b", "c"})
                                             : (Selection{"All", "Sounds", "Default"}));
    }
}

TEST(ProgramChunk, TextsWithoutTerminatorAreReadWithinTheirFields)
{
    InstrumentHarness harness;
    Tessaphon& t = harness.instrument();
    Bytes chunk = chunkOf(t);
    // Both fields are filled to their last byte, so a read that looked only for a zero would run
    // from the path into the name.
    std::memset(chunk.data() + kPathOffset, 'P', kNameOffset - kPathOffset);
    std::memset(chunk.data() + kNameOffset, 'N', kChunkBytes - kNameOffset);
    t.setChunk(chunk.data(), kChunkBytes, false);

    const Bytes after = chunkOf(t);
    // The chunk handed back is terminated again: the last byte of each field goes to the zero,
    // leaving 97 and 49 characters. The shorter 23 below are what fits in the names given out, and
    // a path without a slash is all bank.
    EXPECT_EQ(textAt(after, kPathOffset), std::string(97, 'P'));
    EXPECT_EQ(textAt(after, kNameOffset), std::string(49, 'N'));
    EXPECT_EQ(programNameOf(t), std::string(23, 'N'));
    EXPECT_EQ(selectionOf(t), (Selection{std::string(23, 'P'), "", ""}));
}

TEST(ProgramChunk, ThePathSplitsIntoTheSelectionNames)
{
    const std::string long30(30, 'x');
    struct Case
    {
        std::string path;
        Selection names;
    };
    // Only the first two slashes separate, and later ones belong to the preset name. A missing
    // part gives an empty name, as does a leading slash. The long path is 3 * 30 + 2 = 92
    // characters and fits its field, while its three names are cut to 23.
    const Case cases[] = {
        {"a/b/c/d", {"a", "b", "c/d"}},
        {"Bank/Sub/Lead", {"Bank", "Sub", "Lead"}},
        {"a/b", {"a", "b", ""}},
        {"a", {"a", "", ""}},
        {"", {"", "", ""}},
        {"/x/", {"", "x", ""}},
        {long30 + "/" + long30 + "/" + long30,
         {long30.substr(0, 23), long30.substr(0, 23), long30.substr(0, 23)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        InstrumentHarness harness;
        Tessaphon& t = harness.instrument();
        Bytes chunk = chunkOf(t);
        // Writing "a" over the default path leaves "l/Sounds/Default" behind the terminator, so
        // the split must stop at the zero.
        putText(chunk, kPathOffset, c.path);
        t.setChunk(chunk.data(), kChunkBytes, false);
        EXPECT_EQ(selectionOf(t), c.names);
        // The path itself travels unchanged.
        EXPECT_EQ(textAt(chunkOf(t), kPathOffset), c.path);
    }

    SelectionNames names{};
    std::strcpy(names.bank, "Bank");
    std::strcpy(names.subBank, "Sub");
    std::strcpy(names.preset, "Lead/Soft");
    // As large as the path field of the chunk, terminator included.
    char path[98];
    joinPresetPath(names, path, sizeof path);
    EXPECT_STREQ(path, "Bank/Sub/Lead/Soft");
    // Joining and splitting undo each other even when the preset name contains a slash, because
    // the bank and the sub-bank take the first two.
    const SelectionNames split = splitPresetPath(path);
    EXPECT_STREQ(split.preset, "Lead/Soft");
}

TEST(ProgramNames, NamesAreKeptWholeAndHandedOutWithinTheHostsLimit)
{
    OfflineHost host;
    ASSERT_TRUE(host.load(tessaphonModulePath())) << host.error();
    std::string name49;
    for (int i = 0; i < 49; ++i)
        name49 += static_cast<char>('a' + i % 26);
    // 55 characters are offered, six more than the name field can keep beside its terminator.
    std::string given = name49 + "beyond";
    host.dispatch(effSetProgramName, 0, 0, given.data());
    EXPECT_EQ(textAt(chunkOf(host), kNameOffset), name49);

    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    host.dispatch(effGetProgramName, 0, 0, buffer);
    EXPECT_EQ(std::string(buffer), name49.substr(0, 23));
    // 23 characters and the zero fill indices 0 to 23, so index 24 must still hold the filler.
    EXPECT_EQ(buffer[24], '#');

    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(host.dispatch(effGetProgramNameIndexed, 0, 0, buffer), 1);
    EXPECT_EQ(std::string(buffer), name49.substr(0, 23));
    EXPECT_EQ(buffer[24], '#');
    for (VstInt32 index : {1, -1})
    {
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(host.dispatch(effGetProgramNameIndexed, index, 0, buffer), 0) << index;
        // A refused index must leave the host's buffer untouched, not merely return 0.
        EXPECT_EQ(buffer[0], '#') << index;
    }
}

TEST(ProgramNames, CopyingAndSelectingProgramsStayInsideTheTable)
{
    InstrumentHarness harness;
    Tessaphon& t = harness.instrument();
    t.setParameter(Param::CUT_OFF, 0.3f);
    const Bytes before = chunkOf(t);
    // Program 0 is the only one, so copying to it succeeds and its neighbours on both sides are
    // refused.
    EXPECT_TRUE(t.copyProgram(0));
    EXPECT_FALSE(t.copyProgram(1));
    EXPECT_FALSE(t.copyProgram(-1));
    t.setProgram(1);
    t.setProgram(-1);
    EXPECT_EQ(t.getProgram(), 0);
    t.setProgram(0);
    // Selecting the current program again does not reload it: the edited cutoff is still there.
    EXPECT_EQ(chunkOf(t), before);
}

TEST(ProgramChunk, TheDefaultsOfARestoredChunkClearTheCounter)
{
    InstrumentHarness harness;
    Tessaphon& t = harness.instrument();
    t.setValueByKey("PARAM_FREQ_ECOUT", 5.0f);
    // Taken while the value is 5, yet restoring it must bring the value back to 0.
    Bytes chunk = chunkOf(t);
    t.setChunk(chunk.data(), kChunkBytes, false);
    char key[32] = "";
    char label[8] = "";
    // Starts at a value that is not expected, so the check passes only if the call writes the 0
    // itself.
    float value = -1.0f;
    t.getParameterKey(12, false, key, sizeof key, value, label, sizeof label);
    EXPECT_EQ(value, 0.0f);
}
