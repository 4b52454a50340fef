#include "Scenarios.h"

#include "parameters/ParameterTable.h"

#include <initializer_list>
#include <utility>

namespace
{
using Setting = std::pair<Param::Id, float>;

void set(Tessaphon& t, std::initializer_list<Setting> settings)
{
    for (const auto& [id, value] : settings)
        t.setParameter(id, value);
}

void fullVoices(Tessaphon& t)
{
    set(t, {{Param::POLY_ON, 1.0f},
            {Param::NBR_VOIES, 9.0f}, // 32 voices
            {Param::ON_OSC1, 1.0f},
            {Param::ON_OSC2, 1.0f},
            {Param::ON_OSC3, 1.0f},
            {Param::WAVE_OSC1, 0.25f}, // saw-triangular: two waveforms at once
            {Param::WAVE_OSC2, 0.55f}, // square
            {Param::WAVE_OSC3, 0.45f}, // sawtooth
            {Param::LEVEL_OSC1, 0.5f},
            {Param::LEVEL_OSC2, 0.5f},
            {Param::LEVEL_OSC3, 0.5f},
            {Param::EMPHASIS, 0.95f},
            {Param::AMOUNT, 0.7f},
            {Param::LEVEL_SUSTAIN_VCF, 0.6f},
            {Param::ON_CHORUS, 1.0f},
            {Param::ON_DELAI, 1.0f}});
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
    }
    return "";
}

void startScenario(InstrumentHarness& harness, Scenario s, float rate)
{
    Tessaphon& t = harness.instrument();
    t.setSampleRate(rate);
    int keys = 0;
    switch (s)
    {
    case Scenario::DefaultChord:
        set(t, {{Param::POLY_ON, 1.0f},
                {Param::NBR_VOIES, 7.0f}, // 8 voices
                {Param::ON_CHORUS, 0.0f},
                {Param::ON_DELAI, 0.0f}});
        keys = 8;
        break;
    case Scenario::FullVoices:
        fullVoices(t);
        keys = 32;
        break;
    case Scenario::FullDriven:
        fullVoices(t);
        set(t, {{Param::SOFT_DIST, 1.0f},
                {Param::SYNCHRO_OSC1, 1.0f},
                {Param::MODUL_FILTRE, 1.0f},
                {Param::MODULATION_WHEEL_CONTROL, 1.0f}});
        keys = 32;
        break;
    case Scenario::Idle:
        // Polyphonic: a stack (the default program's mode) keeps its voices' oscillators and
        // filter running between notes, as a monophonic instrument does.
        set(t, {{Param::POLY_ON, 1.0f},
                {Param::NBR_VOIES, 9.0f},
                {Param::ON_CHORUS, 1.0f},
                {Param::ON_DELAI, 1.0f}});
        break;
    }
    MidiBlock midi;
    for (int k = 0; k < keys; ++k)
        midi.noteOn(36 + k, 100, 0);
    harness.process(midi, harness.engine().blockLength());
}
