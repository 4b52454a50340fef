/*
 * Holds one constant row per parameter and answers lookups by id, by preset key and by modulation
 * key. An id becomes a row by arithmetic on its position, so the rows must stay in id order with
 * no hole inside either id range; key lookups walk the rows from the first. Modulation keys are
 * parsed rather than looked up, because triplets 7 to 20 have slots but no rows. Failure shows as
 * null for a row, -1 for a slot and an untouched output in findParameterByKey. All the data is
 * constexpr, so the lookups share no changing state.
 */
#include "ParameterTable.h"

#include <cstring>

namespace
{
// id, name, key, slot, short name, long name
constexpr ParameterInfo kRows[kParameterCount] = {
    {0, "VOLUME", "VOLUME", 111, "Volume", "General Level"},
    {1, "PORTAMENTO", "PORTAMENTO", 112, "Glide", "Glide"},
    {2, "TUNE", "TUNE", 113, "Tune", "Tune"},
    {3, "DETUNE_VOIES", "DETUNE_VOIES", 114, "VoicTune", "Voices/Osc detune"},
    {4, "SPEED_CHORUS", "SPEED_CHORUS", 119, "SpeCho", "Chorus Speed"},
    {5, "DEPTH_CHORUS", "DEPTH_CHORUS", 120, "DepCho", "Chorus Depth"},
    {6, "DRY_WET_CHORUS", "DRY_WET_CHORUS", 121, "DrWeCho", "Chorus Dry/Wet"},
    {7, "SPEED_DELAI_LEFT", "SPEED_DELAI_LEFT", 124, "SpeDelL", "Delay Time Left"},
    {8, "DEPTH_DELAI_LEFT", "DEPTH_DELAI_LEFT", 125, "DepDelL", "Delay FeedBack Left"},
    {9, "SPEED_DELAI_RIGHT", "SPEED_DELAI_RIGHT", 126, "SpeDelR", "Delay Time Right"},
    {10, "DEPTH_DELAI_RIGHT", "DEPTH_DELAI_RIGHT", 127, "DepDelR", "Delay FeedBack Right"},
    {11, "DRY_WET_DELAI", "DRY_WET_DELAI", 128, "DryWeDel", "Delay Wet"},
    {12, "PITCH_BEND", nullptr, 131, "Bend", "Pitch Bend Wheel"},
    {13, "MODULATION_WHEEL_CONTROL", "MODULATION_WHEEL_CONTROL", 132, "Mod", "Modulation Wheel"},
    {14, "EXPRESSION", nullptr, 133, "exp", ""},
    {15, "MIXE_MODULATION", "MIXE_MODULATION", 31, "MixModul", "Mix Modulation"},
    {16, "FINE_OSC2", "FINE_OSC2", 32, "TuneOsc2", "Fine Osc2"},
    {17, "FINE_OSC3", "FINE_OSC3", 33, "TuneOsc3", "Fine Osc3"},
    {18, "LEVEL_OSC1", "LEVEL_OSC1", 34, "VolOsc1", "Level Osc1"},
    {19, "LEVEL_OSC2", "LEVEL_OSC2", 35, "VolOsc2", "Level Osc2"},
    {20, "LEVEL_OSC3", "LEVEL_OSC3", 36, "VolOsc3", "Level Osc3"},
    {21, "WIDTH_OSC1", "WIDTH_OSC1", 6, "WidtOsc1", "Width Osc1"},
    {22, "WIDTH_OSC2", "WIDTH_OSC2", 7, "WidtOsc2", "Width Osc2"},
    {23, "WIDTH_OSC3", "WIDTH_OSC3", 8, "WidtOsc3", "Width Osc3"},
    {24, "LEVEL_NOISE", "LEVEL_NOISE", 37, "VolNoise", "Level Noise"},
    {25, "LEVEL_EXT", "LEVEL_EXT", 38, "VolExt", "Level Ext"},
    {26, "CUT_OFF", "CUT_OFF", 39, "CutOff", "CutOff"},
    {27, "EMPHASIS", "EMPHASIS", 40, "Emphasis", "Emphasis"},
    {28, "AMOUNT", "AMOUNT", 41, "Amount", "Amount"},
    {29, "TEMPS_ATTAQUE_VCF", "TEMPS_ATTAQUE_VCF", 42, "AttVcf", "VCF Attack"},
    {30, "TEMPS_DECAY_VCF", "TEMPS_DECAY_VCF", 43, "DecVcf", "VCF Decay"},
    {31, "LEVEL_SUSTAIN_VCF", "LEVEL_SUSTAIN_VCF", 44, "SustVcf", "VCF Sustain"},
    {32, "TEMPS_ATTAQUE_VCA", "TEMPS_ATTAQUE_VCA", 45, "AttVca", "VCA Attack"},
    {33, "TEMPS_DECAY_VCA", "TEMPS_DECAY_VCA", 46, "DecVca", "VCA Decay"},
    {34, "LEVEL_SUSTAIN_VCA", "LEVEL_SUSTAIN_VCA", 47, "SustVca", "VCA Sustain"},
    {35, "LFO_RATE", "LFO_RATE", 108, "LfoRate", "Lfo Rate"},
    {36, "MODULATION01_AMOUNT", "MODULATION01_AMOUNT", 50, "Mod1Am", "Amount Mod0"},
    {37, "MODULATION02_AMOUNT", "MODULATION02_AMOUNT", 53, "Mod2Am", "Amount Mod1"},
    {38, "MODULATION03_AMOUNT", "MODULATION03_AMOUNT", 56, "Mod3Am", "Amount Mod2"},
    {39, "MODULATION04_AMOUNT", "MODULATION04_AMOUNT", 59, "Mod4Am", "Amount Mod3"},
    {40, "MODULATION05_AMOUNT", "MODULATION05_AMOUNT", 62, "Mod5Am", "Amount Mod4"},
    {41, "MODULATION06_AMOUNT", "MODULATION06_AMOUNT", 65, "Mod6Am", "Amount Mod5"},
    {100, "ON_GLIDE", "ON_GLIDE", 115, nullptr, "Glide On"},
    {101, "ON_RELEASE", "ON_RELEASE", 116, nullptr, "Release On"},
    {102, "PEDAL_GLIDE", "PEDAL_GLIDE", 117, nullptr, ""},
    {103, "PEDAL_RELEASE", "PEDAL_RELEASE", 118, nullptr, ""},
    {104, "A440_TONE", nullptr, 147, nullptr, ""},
    {105, "ARP_MODE", "ARP_MODE", 134, nullptr, "Arpegiator Mode"},
    {106, "ARP_SPEED", "ARP_SPEED", 135, nullptr, "Arpegiator Speed"},
    {107, "ARP_SYNC", "ARP_SYNC", 136, nullptr, "Arpegiator Sync"},
    {108, "ARP_HOLD", "ARP_HOLD", 137, nullptr, "Arpegiator Hold"},
    {109, "ARP_OCTAVE", "ARP_OCTAVE", 138, nullptr, "Arpegiator Octave "},
    {110, "ARP_PLAY", "ARP_PLAY", 139, nullptr, "Arpegiator Play"},
    {111, "ARP_REPEAT", "ARP_REPEAT", 140, nullptr, "Arpegiator Repeat"},
    {112, "PARAM_FREQ_ECOUT", "PARAM_FREQ_ECOUT", -1, nullptr, ""},
    {113, "ON_CHORUS", "ON_CHORUS", 122, nullptr, "Chorus On"},
    {114, "TYPE_CHORUS", "TYPE_CHORUS", 123, nullptr, "Chorus Type"},
    {115, "ON_DELAI", "ON_DELAI", 129, nullptr, "Delay On"},
    {116, "SYNC_DELAI", "SYNC_DELAI", 130, nullptr, ""},
    {117, "PITCH_BEND_COARSE", "PITCH_BEND_COARSE", 142, nullptr, "PitchBend Coarse "},
    {118, "PITCH_BEND_ACTIF", "PITCH_BEND_ACTIF", 143, nullptr, ""},
    {119, "TRAPPE_MODUL", "TRAPPE_MODUL", 141, nullptr, ""},
    {120, "FICHIER_MENU", "FICHIER_MENU", 144, nullptr, ""},
    {121, "BANQUE_MENU", "BANQUE_MENU", 145, nullptr, ""},
    {122, "INSTRUMENT_MENU", "INSTRUMENT_MENU", 146, nullptr, ""},
    {123, "RANGE_OSC1", "RANGE_OSC1", 0, nullptr, "Range Osc1"},
    {124, "RANGE_OSC2", "RANGE_OSC2", 1, nullptr, "Range Osc2"},
    {125, "RANGE_OSC3", "RANGE_OSC3", 2, nullptr, "Range Osc3"},
    {126, "WAVE_OSC1", "WAVE_OSC1", 3, nullptr, "Wave Osc1"},
    {127, "WAVE_OSC2", "WAVE_OSC2", 4, nullptr, "Wave Osc2"},
    {128, "WAVE_OSC3", "WAVE_OSC3", 5, nullptr, "Wave Osc3"},
    {129, "ACCORD_OSC2", "ACCORD_OSC2", 9, nullptr, "Coarse Osc2"},
    {130, "ACCORD_OSC3", "ACCORD_OSC3", 10, nullptr, "Coarse Osc3"},
    {131, "KEYB_OSC3", "KEYB_OSC3", 11, nullptr, ""},
    {132, "MODUL_OSC", "MODUL_OSC", 12, nullptr, ""},
    {133, "SYNCHRO_OSC1", "SYNCHRO_OSC1", 13, nullptr, ""},
    {134, "ON_OSC1", "ON_OSC1", 14, nullptr, ""},
    {135, "ON_OSC2", "ON_OSC2", 15, nullptr, ""},
    {136, "ON_OSC3", "ON_OSC3", 16, nullptr, ""},
    {137, "ON_NOISE", "ON_NOISE", 17, nullptr, ""},
    {138, "ON_EXT", "ON_EXT", 18, nullptr, ""},
    {139, "ON_ROSE", "ON_ROSE", 19, nullptr, ""},
    {140, "MODUL_FILTRE", "MODUL_FILTRE", 20, nullptr, ""},
    {141, "KEYB_FOLLOW1_ON", "KEYB_FOLLOW1_ON", 21, nullptr, ""},
    {142, "KEYB_FOLLOW2_ON", "KEYB_FOLLOW2_ON", 22, nullptr, ""},
    {143, "MODE_ZONE", "MODE_ZONE", 23, nullptr, ""},
    {144, "MODE_LEGATO", "MODE_LEGATO", 25, nullptr, ""},
    {145, "POLY_ON", "POLY_ON", 26, nullptr, ""},
    {146, "UNISSON_ON", "UNISSON_ON", 27, nullptr, ""},
    {147, "NBR_VOIES", "NBR_VOIES", 28, nullptr, ""},
    {148, "MIDI_CHANNEL", nullptr, 24, nullptr, ""},
    {149, "SOFT_DIST", "SOFT_DIST", 29, nullptr, ""},
    {150, "LFO_WAVE", "LFO_WAVE", 109, nullptr, "Wave Lfo"},
    {151, "LFO_SYNC", "LFO_SYNC", 110, nullptr, ""},
    {152, "MODULATION01_OUTPUT", "MODULATION01_OUTPUT", 48, nullptr, ""},
    {153, "MODULATION01_INPUT", "MODULATION01_INPUT", 49, nullptr, ""},
    {154, "MODULATION02_OUTPUT", "MODULATION02_OUTPUT", 51, nullptr, ""},
    {155, "MODULATION02_INPUT", "MODULATION02_INPUT", 52, nullptr, ""},
    {156, "MODULATION03_OUTPUT", "MODULATION03_OUTPUT", 54, nullptr, ""},
    {157, "MODULATION03_INPUT", "MODULATION03_INPUT", 55, nullptr, ""},
    {158, "MODULATION04_OUTPUT", "MODULATION04_OUTPUT", 57, nullptr, ""},
    {159, "MODULATION04_INPUT", "MODULATION04_INPUT", 58, nullptr, ""},
    {160, "MODULATION05_OUTPUT", "MODULATION05_OUTPUT", 60, nullptr, ""},
    {161, "MODULATION05_INPUT", "MODULATION05_INPUT", 61, nullptr, ""},
    {162, "MODULATION06_OUTPUT", "MODULATION06_OUTPUT", 63, nullptr, ""},
    {163, "MODULATION06_INPUT", "MODULATION06_INPUT", 64, nullptr, ""},
};

// Ids 0-41 and 100-163 index the rows directly: row = id below 42, else id - 58.
constexpr int kFirstInternalId = 100;
// Id 163 lands on row 163 - 58 = 105, the last of the 106. A further id needs its row, a larger
// kParameterCount and a larger bound here; raising this bound alone would let findParameter index
// past the array.
constexpr int kLastId = 163;
// Serves both as the number of rows ahead of the internal ones and as the first id of the gap: 42
// to 99 name no parameter.
constexpr int kHostParameters = 42;

// The modulation key form: "MODULATION", two digits at 10 and 11, "_" at 12, the suffix from 13.
constexpr char kModulationPrefix[] = "MODULATION";
// sizeof counts the terminator, hence the - 1: the prefix is 10 characters long, and the offsets
// below follow from that length.
constexpr std::size_t kModulationPrefixLength = sizeof kModulationPrefix - 1;
constexpr std::size_t kTripletDigits = kModulationPrefixLength;
constexpr std::size_t kTripletUnderscore = kModulationPrefixLength + 2;
constexpr std::size_t kTripletSuffix = kTripletUnderscore + 1;
// Triplet 1 starts here; twenty triplets of three slots fill 48 to 107, and slot 108 already
// belongs to LFO_RATE.
constexpr int kFirstTripletSlot = 48;

// Pairs the end of a modulation key with its field. The slot offset comes from the enum value, so
// the order of the list below has no effect on the result.
struct TripletSuffix
{
    const char* text;
    TripletField field;
};
constexpr TripletSuffix kTripletSuffixes[] = {{"OUTPUT", TripletField::Destination},
                                              {"INPUT", TripletField::Source},
                                              {"AMOUNT", TripletField::Amount}};

// Compares with the character range directly, so a negative char is simply no digit, whereas
// std::isdigit is undefined for one.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

// Takes constant time: id 35 gives row 35, id 150 gives row 150 - 100 + 42 = 92. Both ranges are
// tested before indexing, so negative ids and the gap end in null. The row is static data: the
// pointer stays valid for the whole run and the caller does not free it.
const ParameterInfo* findParameter(int32_t id)
{
    if (id >= 0 && id < kHostParameters)
        return &kRows[id];
    if (id >= kFirstInternalId && id <= kLastId)
        return &kRows[id - kFirstInternalId + kHostParameters];
    return nullptr;
}

// -1 covers two cases: an id without a row, and PARAM_FREQ_ECOUT, which has a row but no slot.
// Test the result before passing it to loadValue or storeValue, which index the record without a
// check.
int parameterSlot(int32_t id)
{
    const ParameterInfo* row = findParameter(id);
    return row != nullptr ? row->slot : -1;
}

// The pointer carries no length: walk kParameterCount rows. Position equals id only for the first
// 42, so use findParameter to go from an id to its row.
const ParameterInfo* parameterRows()
{
    return kRows;
}

// Amount of triplet 6 is 48 + 3 * 5 + 2 = 65, the slot that row 41 also states; the table and this
// formula must keep agreeing for triplets 1 to 6. The triplet number is not checked: 0 would give
// slots 45 to 47, which belong to envelope parameters.
int tripletSlot(int triplet, TripletField field)
{
    return kFirstTripletSlot + 3 * (triplet - 1) + static_cast<int>(field);
}

const ParameterInfo* findParameterWithKey(const char* key)
{
    if (key == nullptr)
        return nullptr;
    // Keyless rows are skipped before the comparison because strcmp must not be given a null
    // pointer.
    for (const ParameterInfo& row : kRows)
        if (row.key != nullptr && std::strcmp(row.key, key) == 0)
            return &row;
    return nullptr;
}

// Checks prefix, digits, underscore and suffix in turn, then computes the slot:
// "MODULATION07_INPUT" gives 48 + 18 + 1 = 67, and "MODULATION01_AMOUNT" gives 50, as in row 36.
// "MODULATION_WHEEL_CONTROL" shares the prefix but fails at the first digit.
int modulationKeySlot(const char* key)
{
    // The null test has to come first, as strncmp needs a valid string. A key shorter than the
    // prefix differs at its terminator and is refused here, so the reads below start at the
    // terminator at the latest.
    if (key == nullptr || std::strncmp(key, kModulationPrefix, kModulationPrefixLength) != 0)
        return -1;
    // Each position is read only when the ones before it are not the terminator.
    const char* digits = key + kTripletDigits;
    if (!isDigit(digits[0]) || !isDigit(digits[1]) || key[kTripletUnderscore] != '_')
        return -1;
    const int triplet = (digits[0] - '0') * 10 + (digits[1] - '0');
    // Two digits can spell 00 to 99. Without this limit 21 would give slots 108 to 110, which hold
    // the LFO settings.
    if (triplet < 1 || triplet > kModulationTriplets)
        return -1;
    // Compares the whole remainder, so a longer ending such as "INPUTS" is refused.
    for (const TripletSuffix& suffix : kTripletSuffixes)
        if (std::strcmp(key + kTripletSuffix, suffix.text) == 0)
            return tripletSlot(triplet, suffix.field);
    return -1;
}

// A found id may still have no slot: "PARAM_FREQ_ECOUT" gives 112, for which parameterSlot returns
// -1. A null key is handled by findParameterWithKey and leaves the id unchanged.
void findParameterByKey(const char* key, int32_t& id)
{
    if (const ParameterInfo* row = findParameterWithKey(key))
        id = row->id;
}

// Id 126 splits into local 26, group 3 and base 100. Local 26 is also CUT_OFF in group 2, so a
// local index means nothing without its group or base. Ids are not validated: 50 gives local 50 in
// group 2 although no parameter has that id.
void splitParameterIndex(int id, int& local, int& group, int& base)
{
    constexpr int kInternalBase = Param::ON_GLIDE;
    const bool internal = id >= kInternalBase;
    base = internal ? kInternalBase : 0;
    group = internal ? kInternalParameterGroup : kHostParameterGroup;
    local = id - base;
}
