/*
 * Turns each Scenario value into a label, an ordered parameter list and a key count, and applies
 * them to an instrument harness. The heavier scenarios extend one shared 32-voice list by
 * appending to it. startScenario sets the sample rate first, then the parameters in list order,
 * then strikes the keys in one processed block, so that whatever the caller renders next starts
 * with the keys already held. The switches have no default case; the returns after them answer for
 * a value outside the enum.
 */
#include "Scenarios.h"

#include "parameters/ParameterTable.h"

namespace
{
ParameterSettings fullVoices()
{
    return {{Param::POLY_ON, 1.0f},    {Param::NBR_VOIES, 9.0f}, // 32 voices
            {Param::ON_OSC1, 1.0f},    {Param::ON_OSC2, 1.0f},    {Param::ON_OSC3, 1.0f},
            {Param::WAVE_OSC1, 0.25f}, // saw-triangular: two waveforms at once
            {Param::WAVE_OSC2, 0.55f}, // square
            {Param::WAVE_OSC3, 0.45f}, // sawtooth
            {Param::LEVEL_OSC1, 0.5f}, {Param::LEVEL_OSC2, 0.5f}, {Param::LEVEL_OSC3, 0.5f},
            {Param::EMPHASIS, 0.95f},  {Param::AMOUNT, 0.7f},     {Param::LEVEL_SUSTAIN_VCF, 0.6f},
            {Param::ON_CHORUS, 1.0f},  {Param::ON_DELAI, 1.0f}};
}

// Takes the base list by value, so the caller's own stays as it was. The additions go at the end:
// as startScenario applies the list in order, a parameter present in both ends up with the value
// from `more`.
ParameterSettings with(ParameterSettings settings, const ParameterSettings& more)
{
    settings.insert(settings.end(), more.begin(), more.end());
    return settings;
}
} // namespace

const char* scenarioName(Scenario s)
{
    switch (s)
    {
    case Scenario::DefaultChord:
        return "S1 default patch, 8 voices";
    case Scenario::FullVoices:
        return "S2 32 voices, effects on";
    case Scenario::FullDriven:
        return "S3 S2 with distortion, sync, modulation";
    case Scenario::Idle:
        return "S4 idle, effects on";
    case Scenario::OneNote:
        return "S0 default patch, polyphonic, one note";
    case Scenario::FullModulated:
        return "S5 S2 with every modulation";
    }
    return "";
}

ParameterSettings scenarioSettings(Scenario s)
{
    switch (s)
    {
    case Scenario::DefaultChord:
        return {{Param::POLY_ON, 1.0f},
                {Param::NBR_VOIES, 7.0f}, // 8 voices
                {Param::ON_CHORUS, 0.0f},
                {Param::ON_DELAI, 0.0f}};
    case Scenario::FullVoices:
        return fullVoices();
    case Scenario::FullDriven:
        return with(fullVoices(), {{Param::SOFT_DIST, 1.0f},
                                   {Param::SYNCHRO_OSC1, 1.0f},
                                   {Param::MODUL_FILTRE, 1.0f},
                                   {Param::MODULATION_WHEEL_CONTROL, 1.0f}});
    case Scenario::Idle:
        // Polyphonic: a stack (the default program's mode) keeps its voices' oscillators and
        // filter running between notes, as a monophonic instrument does.
        return {{Param::POLY_ON, 1.0f},
                {Param::NBR_VOIES, 9.0f},
                {Param::ON_CHORUS, 1.0f},
                {Param::ON_DELAI, 1.0f}};
    // Chorus and delay are not named here, unlike in DefaultChord, so they keep whatever the
    // default program gives them.
    case Scenario::OneNote:
        return {{Param::POLY_ON, 1.0f}, {Param::NBR_VOIES, 7.0f}};
    case Scenario::FullModulated:
        return with(fullVoices(), {{Param::SOFT_DIST, 1.0f},
                                   {Param::SYNCHRO_OSC1, 1.0f},
                                   {Param::MIXE_MODULATION, 0.5f},
                                   {Param::MODUL_OSC, 1.0f},
                                   {Param::MODUL_FILTRE, 1.0f},
                                   {Param::MODULATION_WHEEL_CONTROL, 0.7f}});
    }
    return {};
}

int scenarioKeys(Scenario s)
{
    switch (s)
    {
    case Scenario::DefaultChord:
        return 8;
    case Scenario::OneNote:
        return 1;
    case Scenario::Idle:
        return 0;
    // One key for each of the 32 voices that fullVoices() asks for, so none is left without a
    // note.
    case Scenario::FullVoices:
    case Scenario::FullDriven:
    case Scenario::FullModulated:
        return 32;
    }
    return 0;
}

void startScenario(InstrumentHarness& harness, Scenario s, float rate)
{
    Tessaphon& t = harness.instrument();
    t.setSampleRate(rate);
    for (const auto& [id, value] : scenarioSettings(s))
        t.setParameter(id, value);
    MidiBlock midi;
    // 32 keys run from 36 to 67, well inside the MIDI range of 0 to 127; Idle adds none and leaves
    // the block empty.
    for (int k = 0; k < scenarioKeys(s); ++k)
        midi.noteOn(36 + k, 100, 0);
    // One block of the engine's own length carries the notes in. It runs for Idle too, so each
    // scenario starts after the same amount of processing.
    harness.process(midi, harness.engine().blockLength());
}
