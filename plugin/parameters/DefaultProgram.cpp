/*
 * Holds the default sound as one table of parameter values plus three constants shared by all
 * modulation triplets, and serves it in two ways. writeDefaultProgram stores it into a record
 * entry by entry, leaving alone whatever the table does not list; defaultSlotValue answers for a
 * single slot from an array built out of the same table. Because both read the same source, a
 * default changed in the table changes in both.
 */
#include "DefaultProgram.h"

#include "BoundedText.h"
#include "ParameterTable.h"

namespace
{
constexpr const char* kDefaultProgramName = "defaut";

// The modulation triplets' defaults: destination 38 lies outside the destination list and counts
// as Off, source 12 is Off.
constexpr float kDefaultDestination = 38.0f;
constexpr float kDefaultSource = 12.0f;
constexpr float kDefaultAmount = 0.5f;

// One row of the default table, keyed by parameter id; parameterSlot turns the id into a place in
// the record, so the order of the rows carries no meaning.
struct DefaultValue
{
    Param::Id id;
    float value;
};

// The default program. The MIDI channel (148), the selection (120-122) and the path are not
// part of it: they keep what they hold.
constexpr DefaultValue kDefaults[] = {
    {Param::RANGE_OSC1, 0.5f},
    {Param::RANGE_OSC2, 0.5f},
    {Param::RANGE_OSC3, 0.5f},
    {Param::WAVE_OSC1, 0.5f},
    {Param::WAVE_OSC2, 0.5f},
    {Param::WAVE_OSC3, 0.5f},
    {Param::WIDTH_OSC1, 0.5f},
    {Param::WIDTH_OSC2, 0.5f},
    {Param::WIDTH_OSC3, 0.5f},
    {Param::ACCORD_OSC2, 0.5f},
    {Param::ACCORD_OSC3, 0.5f},
    {Param::FINE_OSC2, 0.5f},
    {Param::FINE_OSC3, 0.5f},
    {Param::LEVEL_OSC1, 0.5f},
    {Param::LEVEL_OSC2, 0.5f},
    {Param::LEVEL_OSC3, 0.5f},
    {Param::LEVEL_NOISE, 0.5f},
    {Param::LEVEL_EXT, 0.5f},
    {Param::CUT_OFF, 0.5f},
    {Param::AMOUNT, 0.5f},
    {Param::TEMPS_DECAY_VCF, 0.5f},
    {Param::LEVEL_SUSTAIN_VCF, 0.5f},
    {Param::TEMPS_DECAY_VCA, 0.5f},
    {Param::LEVEL_SUSTAIN_VCA, 0.5f},
    {Param::LFO_RATE, 0.5f},
    {Param::VOLUME, 0.5f},
    {Param::PORTAMENTO, 0.5f},
    {Param::TUNE, 0.5f},
    {Param::SPEED_CHORUS, 0.5f},
    {Param::DEPTH_CHORUS, 0.5f},
    {Param::DRY_WET_CHORUS, 0.5f},
    {Param::SPEED_DELAI_LEFT, 0.5f},
    {Param::DEPTH_DELAI_LEFT, 0.5f},
    {Param::SPEED_DELAI_RIGHT, 0.5f},
    {Param::DEPTH_DELAI_RIGHT, 0.5f},
    {Param::PITCH_BEND, 0.5f},
    {Param::ON_OSC1, 1.0f},
    {Param::ON_OSC2, 1.0f},
    {Param::NBR_VOIES, 1.0f},
    {Param::ON_DELAI, 1.0f},
    {Param::PITCH_BEND_COARSE, 1.0f},
    {Param::PITCH_BEND_ACTIF, 1.0f},
    {Param::KEYB_OSC3, 0.0f},
    {Param::MODUL_OSC, 0.0f},
    {Param::SYNCHRO_OSC1, 0.0f},
    {Param::ON_OSC3, 0.0f},
    {Param::ON_NOISE, 0.0f},
    {Param::ON_EXT, 0.0f},
    {Param::ON_ROSE, 0.0f},
    {Param::MODUL_FILTRE, 0.0f},
    {Param::KEYB_FOLLOW1_ON, 0.0f},
    {Param::KEYB_FOLLOW2_ON, 0.0f},
    {Param::MODE_ZONE, 0.0f},
    {Param::MODE_LEGATO, 0.0f},
    {Param::POLY_ON, 0.0f},
    {Param::UNISSON_ON, 0.0f},
    {Param::SOFT_DIST, 0.0f},
    {Param::MIXE_MODULATION, 0.0f},
    {Param::EMPHASIS, 0.0f},
    {Param::TEMPS_ATTAQUE_VCF, 0.0f},
    {Param::TEMPS_ATTAQUE_VCA, 0.0f},
    {Param::LFO_WAVE, 0.0f},
    {Param::LFO_SYNC, 0.0f},
    {Param::DETUNE_VOIES, 0.0f},
    {Param::ON_GLIDE, 0.0f},
    {Param::ON_RELEASE, 0.0f},
    {Param::PEDAL_GLIDE, 0.0f},
    {Param::PEDAL_RELEASE, 0.0f},
    {Param::ON_CHORUS, 0.0f},
    {Param::TYPE_CHORUS, 0.0f},
    {Param::DRY_WET_DELAI, 0.0f},
    {Param::SYNC_DELAI, 0.0f},
    {Param::MODULATION_WHEEL_CONTROL, 0.0f},
    {Param::EXPRESSION, 0.0f},
    {Param::ARP_MODE, 0.0f},
    {Param::ARP_SPEED, 0.0f},
    {Param::ARP_SYNC, 0.0f},
    {Param::ARP_HOLD, 0.0f},
    {Param::ARP_OCTAVE, 0.0f},
    {Param::ARP_PLAY, 0.0f},
    {Param::ARP_REPEAT, 0.0f},
    {Param::TRAPPE_MODUL, 0.0f},
    {Param::A440_TONE, 0.0f},
};

// Each slot's default, the modulation triplets' included, built once from the table above.
struct DefaultSlots
{
    DefaultSlots()
    {
        // The slot is used as an index without a check, so each id in the table must be one that
        // has a slot in the program.
        for (const DefaultValue& setting : kDefaults)
            values[parameterSlot(setting.id)] = setting.value;
        // Triplets are numbered from 1, not 0, here and in writeDefaultProgram; both loops must
        // cover the same range for the two views of the defaults to agree.
        for (int triplet = 1; triplet <= kModulationTriplets; ++triplet)
        {
            values[tripletSlot(triplet, TripletField::Destination)] = kDefaultDestination;
            values[tripletSlot(triplet, TripletField::Source)] = kDefaultSource;
            values[tripletSlot(triplet, TripletField::Amount)] = kDefaultAmount;
        }
    }
    // Zeroed first, so slots that neither loop fills read as 0.
    float values[kProgramValues] = {};
};

} // namespace

float defaultSlotValue(int slot)
{
    // Built on the first call and constant afterwards; the language makes this initialisation
    // happen once even when several threads arrive together.
    static const DefaultSlots defaults;
    return slot >= 0 && slot < kProgramValues ? defaults.values[slot] : 0.0f;
}

void writeDefaultProgram(ProgramRecord& program)
{
    // The whole buffer starts as zeros, so the bytes after the name's terminator are defined when
    // the full length is handed to copyTextField.
    char name[kProgramNameLength] = {};
    copyText(name, sizeof name, kDefaultProgramName);
    copyTextField(program.name, name, sizeof name);
    // Rows with the value 0 matter here: the record is not cleared beforehand, so a parameter
    // dropped from the table would keep its previous value, although defaultSlotValue would still
    // report 0 for it.
    for (const DefaultValue& setting : kDefaults)
        storeValue(program, parameterSlot(setting.id), setting.value);
    for (int triplet = 1; triplet <= kModulationTriplets; ++triplet)
        writeDefaultModulationSlot(program, triplet);
}

// Resets the three fields of one triplet and nothing else, so it also serves to clear a single
// triplet in a program in use. The number is passed on unchecked and must lie in 1 to
// kModulationTriplets.
void writeDefaultModulationSlot(ProgramRecord& program, int triplet)
{
    storeValue(program, tripletSlot(triplet, TripletField::Destination), kDefaultDestination);
    storeValue(program, tripletSlot(triplet, TripletField::Source), kDefaultSource);
    storeValue(program, tripletSlot(triplet, TripletField::Amount), kDefaultAmount);
}
