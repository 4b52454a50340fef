// The parameter vocabulary: the names a host and the editor show, and the keys under which
// presets and the MIDI-learn map store values.

#include "InstrumentHarness.h"
#include "OfflineHost.h"

#include "parameters/ParameterTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// What a host shows for parameters 0 to 41.
const char* const kHostNames[42] = {
    "Volume",   "Glide",    "Tune",     "VoicTune", "SpeCho",   "DepCho",  "DrWeCho",
    "SpeDelL",  "DepDelL",  "SpeDelR",  "DepDelR",  "DryWeDel", "Bend",    "Mod",
    "exp",      "MixModul", "TuneOsc2", "TuneOsc3", "VolOsc1",  "VolOsc2", "VolOsc3",
    "WidtOsc1", "WidtOsc2", "WidtOsc3", "VolNoise", "VolExt",   "CutOff",  "Emphasis",
    "Amount",   "AttVcf",   "DecVcf",   "SustVcf",  "AttVca",   "DecVca",  "SustVca",
    "LfoRate",  "Mod1Am",   "Mod2Am",   "Mod3Am",   "Mod4Am",   "Mod5Am",  "Mod6Am"};

// The program's value slots, read from a chunk.
std::vector<float> chunkValues(Tessaphon& t)
{
    // The result is a copy, so a snapshot taken before a change stays valid for comparison after
    // it, whatever becomes of the buffer behind the pointer. The chunk must start with 148
    // contiguous floats, 592 bytes, since that many are read whatever its length.
    void* data = nullptr;
    t.getChunk(&data, false);
    std::vector<float> values(148);
    std::memcpy(values.data(), data, values.size() * sizeof(float));
    return values;
}
} // namespace

TEST(ParameterNames, TheHostSeesEachParameterByItsShortName)
{
    // The names are asked for through the loaded module's dispatcher, the route a host takes, not
    // by a direct call on the class. A failed load ends the test here, as no later call could mean
    // anything.
    OfflineHost host;
    ASSERT_TRUE(host.load(tessaphonModulePath())) << host.error();
    for (int id = 0; id < 42; ++id)
        EXPECT_EQ(host.text(effGetParamName, id), kHostNames[id]) << "parameter " << id;
}

TEST(ParameterNames, NamesOutsideTheHostParametersStayWithinEightCharacters)
{
    OfflineHost host;
    ASSERT_TRUE(host.load(tessaphonModulePath())) << host.error();
    struct Case
    {
        VstInt32 id;
        const char* name;
    };
    // "param 99" fills the eight characters exactly; 100 and 1000000 both lose their tail and come
    // out as "param 10". A negative id gives "def".
    const Case cases[] = {{3, "VoicTune"},   {42, "param 42"},      {99, "param 99"},
                          {100, "param 10"}, {1000000, "param 10"}, {-1, "def"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "parameter " << c.id);
        char buffer[32];
        // Every byte is marked first, because a string comparison stops at the terminator and
        // would miss anything written after it.
        std::memset(buffer, '#', sizeof buffer);
        host.dispatch(effGetParamName, c.id, 0, buffer);
        EXPECT_STREQ(buffer, c.name);
        // The interface's 8 characters and the terminator, nothing beyond.
        for (std::size_t i = kVstMaxParamStrLen + 1; i < sizeof buffer; ++i)
            EXPECT_EQ(buffer[i], '#') << "byte " << i;
    }
}

TEST(ParameterNames, TheEditorSeesTheLongNames)
{
    InstrumentHarness harness;
    Tessaphon& t = harness.instrument();
    struct Case
    {
        int id;
        const char* name;
    };
    // The match is exact, trailing spaces included. Ids without a long name, inside the range or
    // out of it, give an empty string. The modulation names count from 0 where the keys count from
    // 01: id 36 is "Amount Mod0" here and MODULATION01_AMOUNT as a key.
    const Case cases[] = {
        {0, "General Level"},
        {3, "Voices/Osc detune"},
        {14, ""},
        {36, "Amount Mod0"},
        {41, "Amount Mod5"},
        {105, "Arpegiator Mode"},
        {109, "Arpegiator Octave "},
        {117, "PitchBend Coarse "},
        {150, "Wave Lfo"},
        {152, ""},
        {42, ""},
        {-1, ""},
        {164, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(t.getParameterLongName(c.id)), c.name) << "parameter " << c.id;
}

TEST(ParameterKeys, TheMidiLearnMapFindsTheIdsOfItsKeys)
{
    struct Case
    {
        const char* key;
        int32_t id;
    };
    // Modulation n has its amount at 35 + n, among the host parameters, and its output and input
    // in pairs from 152: MODULATION06_INPUT is 152 + 2 * 5 + 1 = 163.
    const Case cases[] = {
        {"MODULATION01_OUTPUT", 152},
        {"MODULATION06_INPUT", 163},
        {"MODULATION03_AMOUNT", 38},
        {"MODULATION_WHEEL_CONTROL", 13},
        {"CUT_OFF", 26},
        {"FICHIER_MENU", 120},
        {"INSTRUMENT_MENU", 122},
        {"PARAM_FREQ_ECOUT", 112},
        {"SOFT_DIST", 149},
        // Keys that name nothing leave the caller's -1.
        {"MODULATION07_AMOUNT", -1},
        {"MODULATION00_AMOUNT", -1},
        {"CUT_OFFX", -1},
        {"CUT_OF", -1},
        {"cut_off", -1},
        {"PITCH_BEND", -1},
        {"EXPRESSION", -1},
        {"A440_TONE", -1},
        {"MIDI_CHANNEL", -1},
        {"MODULATION1", -1},
        {"MODULATION_1_AMOUNT", -1},
        {"MODULATION01AMOUNT", -1},
        {"MODULATION01_AMOUNTS", -1},
        {"", -1},
    };
    for (const Case& c : cases)
    {
        // Set anew for each row, so that an id found for an earlier key cannot pass for a result.
        int32_t id = -1;
        findParameterByKey(c.key, id);
        EXPECT_EQ(id, c.id) << "key \"" << c.key << "\"";
    }
}

TEST(ParameterKeys, APresetKeyFillsExactlyItsSlot)
{
    struct Case
    {
        const char* key;
        int slot; // -1: nothing changes
    };
    // Slots are not parameter ids: CUT_OFF is id 26 but slot 39. The modulation triplets lie from
    // slot 48 in the order output, input, amount, so MODULATION07_AMOUNT is 48 + 3 * 6 + 2 = 68,
    // and the twentieth triplet ends at 107.
    const Case cases[] = {
        {"CUT_OFF", 39},
        {"MODULATION02_OUTPUT", 51},
        {"MODULATION07_AMOUNT", 68}, // a triplet without a parameter
        {"MODULATION20_INPUT", 106},
        {"MODULATION21_INPUT", -1},
        {"MODULATION00_OUTPUT", -1},
        {"FICHIER_MENU", -1}, // the selection keys serve only the MIDI-learn map
        {"INSTRUMENT_MENU", -1},
        {"PITCH_BEND", -1}, // no key
        {"MIDI_CHANNEL", -1},
        {"MODULATION1", -1},
        {"MODULATION07_AMOUN", -1},
        {"ON_ROSE ", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        InstrumentHarness harness;
        Tessaphon& t = harness.instrument();
        const std::vector<float> before = chunkValues(t);
        t.setValueByKey(c.key, 0.375f);
        const std::vector<float> after = chunkValues(t);
        // All 148 slots are compared, so a write to a neighbour fails too; with slot -1 each must
        // keep its old value. 0.375 is exact in binary, which allows equality without a tolerance.
        for (int slot = 0; slot < 148; ++slot)
            EXPECT_EQ(after[slot], slot == c.slot ? 0.375f : before[slot]) << "slot " << slot;
    }
}

TEST(ParameterKeys, TheCounterOutsideTheProgramIsStoredWholeAndReadOnlyByItsKey)
{
    InstrumentHarness harness;
    Tessaphon& t = harness.instrument();
    // The fraction is dropped: 7.9 reads back as 7. Index 12 with the host flag false means id 100
    // + 12 = 112.
    t.setValueByKey("PARAM_FREQ_ECOUT", 7.9f);
    EXPECT_EQ(t.getParameter(Param::PARAM_FREQ_ECOUT), 0.0f);
    char key[32] = "unchanged";
    char label[8] = "";
    float value = -1.0f;
    EXPECT_EQ(t.getParameterKey(12, false, key, sizeof key, value, label, sizeof label), 0);
    EXPECT_STREQ(key, "PARAM_FREQ_ECOUT");
    EXPECT_EQ(value, 7.0f);
    EXPECT_STREQ(label, "None");

    // Far below the 32-bit range, where a plain cast from float is undefined, the counter must
    // hold the lowest integer, -2^31, which a float represents exactly.
    t.setValueByKey("PARAM_FREQ_ECOUT", -1e30f);
    t.getParameterKey(12, false, key, sizeof key, value, label, sizeof label);
    EXPECT_EQ(value, -2147483648.0f);
}

TEST(ParameterKeys, TheMapWriterGetsKeysAndValues)
{
    InstrumentHarness harness;
    Tessaphon& t = harness.instrument();
    t.setParameter(Param::CUT_OFF, 0.25f);
    t.setParameter(Param::MODULATION01_AMOUNT, 0.75f);
    t.setParameter(Param::MODULATION06_INPUT, 4.0f);
    t.setParameter(Param::BANQUE_MENU, 0.5f);
    struct Case
    {
        int index;
        bool host;
        const char* key; // null: key and value are left as they were
        float value;
    };
    // Internal indices count from id 100, so 63 is id 163 and 64 the first beyond the end. The
    // largest int would overflow if 100 were added before the range check. The 38 is never set
    // above: it is what a new instrument holds.
    const Case cases[] = {
        {26, true, "CUT_OFF", 0.25f},
        {36, true, "MODULATION01_AMOUNT", 0.75f},
        {52, false, "MODULATION01_OUTPUT", 38.0f},
        {63, false, "MODULATION06_INPUT", 4.0f},
        {21, false, "", 0.5f}, // 121: the selection gives no key
        {12, true, nullptr, 0.0f},
        {48, false, nullptr, 0.0f},
        {42, true, nullptr, 0.0f},
        {64, false, nullptr, 0.0f},
        {-1, false, nullptr, 0.0f},
        {2147483647, false, nullptr, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.index << (c.host ? " host" : " internal"));
        // These starting values tell an untouched buffer from one written empty: index 21 clears
        // the key and still delivers 0.5.
        char key[32] = "untouched";
        char label[8] = "";
        float value = -5.0f;
        // The return value is 0 and the label "None" for a miss as well as a hit, so a caller can
        // recognise a miss only by its key and value staying unchanged.
        EXPECT_EQ(t.getParameterKey(c.index, c.host, key, sizeof key, value, label, sizeof label),
                  0);
        EXPECT_STREQ(label, "None");
        EXPECT_STREQ(key, c.key != nullptr ? c.key : "untouched");
        EXPECT_EQ(value, c.key != nullptr ? c.value : -5.0f);
    }
}
