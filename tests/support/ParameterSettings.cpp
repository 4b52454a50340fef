/*
 * Each call returns a fresh list of parameter ids and values, so a caller may append to its copy
 * without touching another test's. A list names just what it changes, so the result also depends
 * on what the instrument held before.
 */
#include "ParameterSettings.h"

#include "parameters/ParameterTable.h"

ParameterSettings plainVoice()
{
    // Oscillator 1's wave, level and pitch are not set here; they stay as the instrument has them.
    return {{Param::LEVEL_OSC2, 0.0f},
            {Param::LEVEL_OSC3, 0.0f},
            {Param::AMOUNT, 0.0f},
            {Param::ON_DELAI, 0.0f},
            {Param::ON_CHORUS, 0.0f}};
}

ParameterSettings richVoice()
{
    // 2.5 / 6 is about 0.417, the middle of the selector's third sixth (0.333 to 0.5), so a small
    // rounding cannot pick a neighbouring wave.
    return {
        {Param::WAVE_OSC1, 2.5f / 6.0f},
        {Param::WAVE_OSC2, 4.5f / 6.0f},
        {Param::RANGE_OSC2, 4.0f / 6.0f},
        {Param::ACCORD_OSC2, 0.7f},
        {Param::FINE_OSC2, 0.6f},
        {Param::TUNE, 0.55f},
        {Param::LEVEL_OSC1, 0.4f},
        {Param::LEVEL_OSC2, 0.3f},
        {Param::ON_OSC3, 1.0f},
        {Param::WAVE_OSC3, 0.0f},
        {Param::KEYB_OSC3, 1.0f},
        {Param::LEVEL_OSC3, 0.25f},
        {Param::CUT_OFF, 0.3f},
        {Param::EMPHASIS, 0.3f},
        {Param::AMOUNT, 0.15f},
        {Param::TEMPS_ATTAQUE_VCF, 0.2f},
        {Param::TEMPS_DECAY_VCF, 0.4f},
        {Param::LEVEL_SUSTAIN_VCF, 0.6f},
        {Param::TEMPS_ATTAQUE_VCA, 0.1f},
        {Param::TEMPS_DECAY_VCA, 0.3f},
        {Param::LEVEL_SUSTAIN_VCA, 0.8f},
        {Param::VOLUME, 0.6f},
        {Param::DETUNE_VOIES, 0.3f},
        {Param::ON_GLIDE, 1.0f},
        {Param::PORTAMENTO, 0.5f},
        {Param::TRAPPE_MODUL, 1.0f},
        {Param::MODULATION01_INPUT, 8.0f},  // the LFO
        {Param::MODULATION01_OUTPUT, 0.0f}, // to oscillator 1's pitch
        {Param::MODULATION01_AMOUNT, 0.6f},
        {Param::LFO_RATE, 0.6f},
    };
}
