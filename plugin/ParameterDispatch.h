#pragma once

// ParameterDispatch: a parameter change, already stored in the program, becomes engine commands
// and routes of the modulation matrix. It keeps what it routed (the route memory) and whether a
// whole program is being re-sent; what it needs of the instrument around it (the program, the
// tempo, the MIDI channel filter and the preset selection) it asks of a DispatchHost.
//
// Runs only on the engine's owner (inside a processing call, or in the instrument's
// constructor): the one EngineMessage and the route memory are never shared. Nothing here
// allocates, locks or calls the system.

#include "engine/EngineMessage.h"
#include "engine/SynthEngine.h"
#include "parameters/ParameterTable.h"
#include "parameters/ProgramRecord.h"

#include <cstdint>

// What the dispatch asks of the instrument, on the engine owner's thread.
class DispatchHost
{
public:
    virtual ProgramRecord& dispatchedProgram() = 0; // the program the values are read from
    virtual double storedTempo() const = 0;         // beats a minute, for the synchronised parts
    virtual void setMidiChannelFilter(int channel) = 0; // the voice configuration's channel
    // A change of parameter 120, 121 or 122 (`id`) with the three selection values.
    virtual void selectFromParameters(int32_t id, float bank, float subBank, float preset) = 0;

protected:
    ~DispatchHost() = default;
};

class ParameterDispatch
{
public:
    // `engine` and `message` are the instrument's; the dispatch fills the message for every
    // command it sends.
    ParameterDispatch(SynthEngine& engine, EngineMessage& message, DispatchHost& host);
    ParameterDispatch(const ParameterDispatch&) = delete;
    ParameterDispatch& operator=(const ParameterDispatch&) = delete;

    // Sends the change of parameter `id` to `value`. With `programResend` the change is part of
    // a whole program's re-send, and a waveform change keeps the stored widths.
    void dispatch(int32_t id, float value, bool programResend);

    // Forgets the routes: the engine's default patch leaves oscillators and noise feeding the
    // mixer, the external input its fifth channel, and no modulation slot routed.
    void resetRoutes();

private:
    // The program's values as one dispatch reads them (ParameterDispatch.cpp).
    class DispatchValues;
    void dispatchHostParameter(int32_t id, const DispatchValues& v);
    void dispatchInternalParameter(int32_t id, const DispatchValues& v);
    void sendPerVoice(EngineCommand command); // the message's fields, voice by voice
    void sendContour(int32_t index, float attackMs, float decayMs, float releaseMs,
                     float sustainLevel);
    void updateDetune(const DispatchValues& v);
    void sendChorus(const DispatchValues& v);
    void sendDelayLine(const DispatchValues& v, EngineCommand command, Param::Id speed,
                       Param::Id depth);
    void sendDelayMix(const DispatchValues& v);
    void sendLfo(const DispatchValues& v);
    void sendArpeggiator(const DispatchValues& v);
    void sendModSection(const DispatchValues& v);
    void sendMixerLevels(const DispatchValues& v);
    float chooseWave(int oscillator, const DispatchValues& v, bool applyDefaults);
    void sendWave(int oscillator, const DispatchValues& v, float width, int voice);
    void sendOscillator(int oscillator, const DispatchValues& v);
    void sendVoiceConfiguration(const DispatchValues& v);
    void applySelection(int32_t id, const DispatchValues& v);
    enum class SlotEnd
    {
        Destination, // where the slot's output goes
        Source       // what feeds the slot's input
    };
    void applySlotChoice(int slot, SlotEnd end, float value);
    void applyModulationSwitch(const DispatchValues& v);
    void switchRoute(bool& connected, bool on, int32_t source, int32_t destination);
    void routeExternalInput(const DispatchValues& v);

    SynthEngine& engine;
    EngineMessage& message; // the instrument's one message
    DispatchHost& host;
    bool bulkResend = false; // a program's internal parameters are dispatched

    // What the dispatch remembers of the routes it made in the engine's matrix.
    enum class ExternalFeed : int32_t
    {
        None,          // nothing into the fifth mixer channel
        ExternalInput, // the host's input
        AmpOutput      // the amplifier's second output, fed back
    };
    static constexpr int kModulationSlots = 6;
    static constexpr int kOscillators = 3;
    struct RouteMemory
    {
        int32_t slotDestination[kModulationSlots]; // ModDestination, -1 for none
        int32_t slotSource[kModulationSlots];      // ModSource, -1 for none
        bool oscillatorConnected[kOscillators];
        bool noiseConnected;
        ExternalFeed externalFeed;
        float previousWave[kOscillators]; // each oscillator's last wave value
    };
    RouteMemory routeMemory{};
};
