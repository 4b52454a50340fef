#pragma once

// The modulation matrix's vocabulary: every source a route can start from, every destination it
// can end at, and the table of 59 destinations x 32 voices x 6 slots that holds the routes.

#include "EngineConstants.h"

#include <cstdint>

enum ModSource : int32_t
{
    srcOsc1 = 0,
    srcOsc1Sync = 1,
    srcOsc2 = 2,
    srcOsc3 = 3,
    srcNoise = 4,
    srcFilter = 5,
    srcAmp = 6,
    srcFilterContour = 7,
    srcLoudnessContour = 8,
    srcMixerBusA = 9,
    srcMixerBusB = 10,
    srcKeyboard = 11,
    srcGate = 12,
    srcWheel = 13,
    srcVelocity = 14,
    srcAftertouch = 15,
    srcPitchBend = 16,
    srcExpression = 17,
    srcLfo = 18,
    srcModSlot1 = 19, // ... srcModSlot6 = 24
    srcAmpOut2 = 25,
    srcExternalIn = 26,
};
constexpr int kModSourceCount = 27;

enum ModDestination : int32_t
{
    dstOsc1ModSection = 0,
    dstOsc1Bend = 1,
    dstOsc1Fm = 2,
    dstOsc1Pwm = 3,
    dstOsc2ModSection = 4,
    dstOsc2Bend = 5,
    dstOsc2Pwm = 6,
    dstOsc2Fm = 7,
    dstOsc2Sync = 8,
    dstOsc3ModSection = 9,
    dstOsc3Bend = 10,
    dstOsc3Pwm = 11,
    dstOsc3Fm = 12,
    dstFilterModSection = 13,
    dstFilterContour = 14,
    dstFilterCutoff = 15,
    dstFilterEmphasis = 16,
    dstFilterIn = 17,
    dstMixerIn0 = 18,    // ... dstMixerIn6 = 24
    dstMixerLevel0 = 25, // ... dstMixerLevel4 = 29
    dstAmpIn = 30,
    dstAmpContour = 31,
    dstAmpLevel = 32,
    dstLfoRate = 33,
    dstLfoAmount = 34,
    dstFilterContourGate = 35,
    dstLoudnessContourGate = 36,
    dstFilterContourSustain = 37,
    dstLoudnessContourSustain = 38,
    dstFilterContourAttack = 39,
    dstLoudnessContourAttack = 40,
    dstFilterContourDecay = 41,
    dstLoudnessContourDecay = 42,
    dstFilterContourLevel = 43,
    dstLoudnessContourLevel = 44,
    dstModSlot1In = 45, // ... dstModSlot6In = 50
    dstGlide = 51,
    dstModMix = 52,
    dstWheelAmount = 53,
    dstOsc12Fm = 54,
    dstOsc12Pwm = 55,
    dstOsc123Fm = 56,
    dstOsc123Pwm = 57,
    dstOsc12Am = 58,
};
constexpr int kModDestinationCount = 59;
constexpr int kRouteSlots = 6;

// How many sources a destination takes: 6 for the inputs that sum their sources, 1 for the ones
// that take a single source, 0 for an id that names no destination.
int modSlotsForDestination(int32_t destination) noexcept;

// Who provides a source's record, and who owns a destination's input.
enum class RouteEnd : int8_t
{
    Osc1,
    Osc2,
    Osc3,
    Noise,
    Filter,
    FilterContour,
    LoudnessContour,
    Mixer,      // channel inputs, and the bus outputs
    MixerLevel, // level modulation of a channel
    Amp,
    Lfo,
    ModSlots,
    Engine,
};

// One owner's input behind a destination: the owner and the input kind (or channel, or slot).
struct RouteTarget
{
    RouteEnd owner;
    int32_t kind;
};

// A destination's owners; grouped destinations reach several.
struct DestinationOwners
{
    int count;
    RouteTarget targets[3];
};

const DestinationOwners& destinationOwners(int32_t destination) noexcept;

// A source's provider, the kind of output it is, and whether every voice has its own.
struct SourceProvider
{
    RouteEnd provider;
    int32_t kind;
    bool perVoice;
};

const SourceProvider& sourceProvider(int32_t source) noexcept;

// The id under which an owner files an attached record: the route's (destination, source) pair,
// so that detaching one route never takes another route of the same source with it.
constexpr int32_t routeKey(int32_t destination, int32_t source)
{
    return destination * kModSourceCount + source;
}

// For every destination, voice and slot, the source routed there (-1: free).
class RoutingTable
{
public:
    RoutingTable() { clear(); }

    void clear() noexcept;
    int32_t at(int32_t destination, int voice, int slot) const noexcept
    {
        return routes[destination][voice][slot];
    }
    void set(int32_t destination, int voice, int slot, int32_t source) noexcept
    {
        routes[destination][voice][slot] = static_cast<int8_t>(source);
    }
    // The first free slot of a destination for a voice, or -1.
    int freeSlot(int32_t destination, int voice) const noexcept;
    // Whether the source is routed to the destination for the voice.
    bool holds(int32_t destination, int voice, int32_t source) const noexcept;
    // The sources routed to a destination for a voice.
    int count(int32_t destination, int voice) const noexcept;

private:
    int8_t routes[kModDestinationCount][kNumVoices][kRouteSlots];
};
