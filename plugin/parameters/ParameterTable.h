#pragma once

#include <cstdint>

// The instrument's parameters: 0 to 41 are the host's automatable parameters, 100 to 163 the
// internal settings (120 to 122 the preset selection, 152 to 163 the modulation slots'
// destinations and sources). Every fact about a parameter lives in its one row here.

constexpr int kNumParameters = 42;           // the host-automatable parameters 0-41
constexpr int kFirstInternalParameter = 100; // the internal settings are 100-163
constexpr int kLastParameter = 163;

namespace Param
{
// Parameter ids by the names the rest of the code uses for them.
enum Id : int32_t
{
    VOLUME = 0,
    PORTAMENTO = 1,
    TUNE = 2,
    DETUNE_VOIES = 3,
    SPEED_CHORUS = 4,
    DEPTH_CHORUS = 5,
    DRY_WET_CHORUS = 6,
    SPEED_DELAI_LEFT = 7,
    DEPTH_DELAI_LEFT = 8,
    SPEED_DELAI_RIGHT = 9,
    DEPTH_DELAI_RIGHT = 10,
    DRY_WET_DELAI = 11,
    PITCH_BEND = 12,
    MODULATION_WHEEL_CONTROL = 13,
    EXPRESSION = 14,
    MIXE_MODULATION = 15,
    FINE_OSC2 = 16,
    FINE_OSC3 = 17,
    LEVEL_OSC1 = 18,
    LEVEL_OSC2 = 19,
    LEVEL_OSC3 = 20,
    WIDTH_OSC1 = 21,
    WIDTH_OSC2 = 22,
    WIDTH_OSC3 = 23,
    LEVEL_NOISE = 24,
    LEVEL_EXT = 25,
    CUT_OFF = 26,
    EMPHASIS = 27,
    AMOUNT = 28,
    TEMPS_ATTAQUE_VCF = 29,
    TEMPS_DECAY_VCF = 30,
    LEVEL_SUSTAIN_VCF = 31,
    TEMPS_ATTAQUE_VCA = 32,
    TEMPS_DECAY_VCA = 33,
    LEVEL_SUSTAIN_VCA = 34,
    LFO_RATE = 35,
    MODULATION01_AMOUNT = 36,
    MODULATION02_AMOUNT = 37,
    MODULATION03_AMOUNT = 38,
    MODULATION04_AMOUNT = 39,
    MODULATION05_AMOUNT = 40,
    MODULATION06_AMOUNT = 41,
    ON_GLIDE = 100,
    ON_RELEASE = 101,
    PEDAL_GLIDE = 102,
    PEDAL_RELEASE = 103,
    A440_TONE = 104,
    ARP_MODE = 105,
    ARP_SPEED = 106,
    ARP_SYNC = 107,
    ARP_HOLD = 108,
    ARP_OCTAVE = 109,
    ARP_PLAY = 110,
    ARP_REPEAT = 111,
    PARAM_FREQ_ECOUT = 112,
    ON_CHORUS = 113,
    TYPE_CHORUS = 114,
    ON_DELAI = 115,
    SYNC_DELAI = 116,
    PITCH_BEND_COARSE = 117,
    PITCH_BEND_ACTIF = 118,
    TRAPPE_MODUL = 119,
    FICHIER_MENU = 120,
    BANQUE_MENU = 121,
    INSTRUMENT_MENU = 122,
    RANGE_OSC1 = 123,
    RANGE_OSC2 = 124,
    RANGE_OSC3 = 125,
    WAVE_OSC1 = 126,
    WAVE_OSC2 = 127,
    WAVE_OSC3 = 128,
    ACCORD_OSC2 = 129,
    ACCORD_OSC3 = 130,
    KEYB_OSC3 = 131,
    MODUL_OSC = 132,
    SYNCHRO_OSC1 = 133,
    ON_OSC1 = 134,
    ON_OSC2 = 135,
    ON_OSC3 = 136,
    ON_NOISE = 137,
    ON_EXT = 138,
    ON_ROSE = 139,
    MODUL_FILTRE = 140,
    KEYB_FOLLOW1_ON = 141,
    KEYB_FOLLOW2_ON = 142,
    MODE_ZONE = 143,
    MODE_LEGATO = 144,
    POLY_ON = 145,
    UNISSON_ON = 146,
    NBR_VOIES = 147,
    MIDI_CHANNEL = 148,
    SOFT_DIST = 149,
    LFO_WAVE = 150,
    LFO_SYNC = 151,
    MODULATION01_OUTPUT = 152,
    MODULATION01_INPUT = 153,
    MODULATION02_OUTPUT = 154,
    MODULATION02_INPUT = 155,
    MODULATION03_OUTPUT = 156,
    MODULATION03_INPUT = 157,
    MODULATION04_OUTPUT = 158,
    MODULATION04_INPUT = 159,
    MODULATION05_OUTPUT = 160,
    MODULATION05_INPUT = 161,
    MODULATION06_OUTPUT = 162,
    MODULATION06_INPUT = 163,
};
} // namespace Param

struct ParameterInfo
{
    int32_t id;
    const char* name;      // the parameter's name in code: its key, where it has one
    const char* key;       // preset and MIDI-learn key; null for the four keyless parameters
    int slot;              // index in ProgramRecord::values; -1 for none
    const char* shortName; // the host's name, ids 0-41 only (at most 8 characters)
    const char* longName;  // the editor's name; empty where there is none
};

constexpr int kParameterCount = 106;

// The row of a parameter id; null for ids that name no parameter.
const ParameterInfo* findParameter(int32_t id);

// The program-record slot of a parameter id; -1 for ids without one.
int parameterSlot(int32_t id);

// Every row, in id order.
const ParameterInfo* parameterRows();

// Modulation triplets: slots 48 to 107 of the program hold twenty of (destination, source,
// amount). Triplets 1 to 6 are the six modulation slots of the editor and the host (ids
// 150 + 2n, 151 + 2n and 35 + n); 7 to 20 have no id and only presets write them.
constexpr int kModulationTriplets = 20;

enum class TripletField : int
{
    Destination = 0, // key suffix OUTPUT
    Source = 1,      // INPUT
    Amount = 2,      // AMOUNT
};

// The program slot of one field of triplet `triplet` (1 to 20).
int tripletSlot(int triplet, TripletField field);

// The row whose key is `key`, compared whole, byte for byte and case-sensitive; null when none
// is (the four keyless parameters never match).
const ParameterInfo* findParameterWithKey(const char* key);

// The slot that a key of the modulation form names: MODULATION, two decimal digits n from 01 to
// 20, an underscore and OUTPUT, INPUT or AMOUNT. -1 for any other key.
int modulationKeySlot(const char* key);

// The MIDI-learn map reader's lookup: the id of the parameter whose key is `key` (the keys of the
// selection parameters 120 to 122 included), written into `id`; `id` keeps what the caller put
// there (-1) when the key names none. The six slots' MODULATIONnn_ keys are keys of the table;
// triplets 7 to 20 have no id and match nothing here.
void findParameterByKey(const char* key, int32_t& id);

// The split of a parameter id the editor and the MIDI-learn map use: below 100 the local index
// is the id itself, group 2 and base 0; from 100 on the local index is id - 100, group 3 and
// base 100. local + base is always the id.
constexpr int kHostParameterGroup = 2;
constexpr int kInternalParameterGroup = 3;
void splitParameterIndex(int id, int& local, int& group, int& base);
