/*
 * Answers, from two constant tables, who owns the inputs behind a destination and who provides a
 * source, and keeps the table of routes per destination, voice and slot. Both constant tables are
 * indexed directly by the enum values, so their row order is part of the contract with the header.
 * modSlotsForDestination() sets how many of the six slots a destination uses, and the searches in
 * RoutingTable look no further than that.
 */
#include "ModRouting.h"

#include <array>

namespace
{
using E = RouteEnd;

// Input kinds of the components' matrix side.
constexpr int32_t kOscSync = 7, kOscModSection = 9, kOscBend = 10, kOscFm = 11, kOscPwm = 12;
constexpr int32_t kFilterModSection = 16, kFilterContour = 18, kFilterCutoff = 20,
                  kFilterEmphasis = 21, kFilterAudio = 23;
// A kind means something only together with its owner: 5 is the amplifier's contour input here and
// the decay input of a contour below.
constexpr int32_t kAmpAudio = 1, kAmpLevel = 4, kAmpContour = 5;
constexpr int32_t kContourGate = 1, kContourSustain = 3, kContourAttack = 4, kContourDecay = 5,
                  kContourLevel = 7;
constexpr int32_t kLfoRate = 80, kLfoAmount = 81;

// Only the first count targets are valid. The spare ones repeat a real owner, since a zero-filled
// entry would read as Osc1 with kind 0.
constexpr DestinationOwners one(RouteEnd owner, int32_t kind)
{
    return DestinationOwners{1, {{owner, kind}, {owner, kind}, {owner, kind}}};
}

constexpr DestinationOwners two(RouteEnd a, RouteEnd b, int32_t kind)
{
    return DestinationOwners{2, {{a, kind}, {b, kind}, {b, kind}}};
}

constexpr DestinationOwners three(int32_t kind)
{
    return DestinationOwners{3, {{E::Osc1, kind}, {E::Osc2, kind}, {E::Osc3, kind}}};
}

// Row i belongs to destination id i, so a new destination needs its row at the same position as
// its enum value. A forgotten row still compiles: the later rows move up by one and the last entry
// is left with a count of 0. For Engine the kind is the destination id itself; for the mixer and
// the modulation slots it is a zero-based index.
constexpr std::array<DestinationOwners, kModDestinationCount> kDestinations = {
    one(E::Osc1, kOscModSection),      // dstOsc1ModSection
    one(E::Osc1, kOscBend),            // dstOsc1Bend
    one(E::Osc1, kOscFm),              // dstOsc1Fm
    one(E::Osc1, kOscPwm),             // dstOsc1Pwm
    one(E::Osc2, kOscModSection),      // dstOsc2ModSection
    one(E::Osc2, kOscBend),            // dstOsc2Bend
    one(E::Osc2, kOscPwm),             // dstOsc2Pwm
    one(E::Osc2, kOscFm),              // dstOsc2Fm
    one(E::Osc2, kOscSync),            // dstOsc2Sync
    one(E::Osc3, kOscModSection),      // dstOsc3ModSection
    one(E::Osc3, kOscBend),            // dstOsc3Bend
    one(E::Osc3, kOscPwm),             // dstOsc3Pwm
    one(E::Osc3, kOscFm),              // dstOsc3Fm
    one(E::Filter, kFilterModSection), // dstFilterModSection
    one(E::Filter, kFilterContour),    // dstFilterContour
    one(E::Filter, kFilterCutoff),     // dstFilterCutoff
    one(E::Filter, kFilterEmphasis),   // dstFilterEmphasis
    one(E::Filter, kFilterAudio),      // dstFilterIn
    one(E::Mixer, 0),                  // dstMixerIn0 ... dstMixerIn6: the channel
    one(E::Mixer, 1),
    one(E::Mixer, 2),
    one(E::Mixer, 3),
    one(E::Mixer, 4),
    one(E::Mixer, 5),
    one(E::Mixer, 6),
    one(E::MixerLevel, 0), // dstMixerLevel0 ... dstMixerLevel4: the channel
    one(E::MixerLevel, 1),
    one(E::MixerLevel, 2),
    one(E::MixerLevel, 3),
    one(E::MixerLevel, 4),
    one(E::Amp, kAmpAudio),                // dstAmpIn
    one(E::Amp, kAmpContour),              // dstAmpContour
    one(E::Amp, kAmpLevel),                // dstAmpLevel
    one(E::Lfo, kLfoRate),                 // dstLfoRate
    one(E::Lfo, kLfoAmount),               // dstLfoAmount
    one(E::FilterContour, kContourGate),   // dstFilterContourGate
    one(E::LoudnessContour, kContourGate), // dstLoudnessContourGate
    one(E::FilterContour, kContourSustain),
    one(E::LoudnessContour, kContourSustain),
    one(E::FilterContour, kContourAttack),
    one(E::LoudnessContour, kContourAttack),
    one(E::FilterContour, kContourDecay),
    one(E::LoudnessContour, kContourDecay),
    one(E::FilterContour, kContourLevel),
    one(E::LoudnessContour, kContourLevel),
    one(E::ModSlots, 0), // dstModSlot1In ... dstModSlot6In: the slot
    one(E::ModSlots, 1),
    one(E::ModSlots, 2),
    one(E::ModSlots, 3),
    one(E::ModSlots, 4),
    one(E::ModSlots, 5),
    one(E::Engine, dstGlide),
    one(E::Engine, dstModMix),
    one(E::Engine, dstWheelAmount),
    two(E::Osc1, E::Osc2, kOscFm),  // dstOsc12Fm
    two(E::Osc1, E::Osc2, kOscPwm), // dstOsc12Pwm
    three(kOscFm),                  // dstOsc123Fm
    three(kOscPwm),                 // dstOsc123Pwm
    DestinationOwners{2, {{E::MixerLevel, 0}, {E::MixerLevel, 1}, {E::MixerLevel, 1}}},
};

// Oscillator output kinds, and the amplifier's two outputs.
constexpr int32_t kOscAudio = 6, kOscSyncOut = 7, kAmpMain = 2, kAmpSecond = 3;

// Indexed by ModSource, under the same rule of order as the destinations. The last field is false
// for the wheel, pitch bend, expression, the LFO and the external input, which have one record
// shared by the voices.
constexpr std::array<SourceProvider, kModSourceCount> kSources = {{
    {E::Osc1, kOscAudio, true},    // srcOsc1
    {E::Osc1, kOscSyncOut, true},  // srcOsc1Sync
    {E::Osc2, kOscAudio, true},    // srcOsc2
    {E::Osc3, kOscAudio, true},    // srcOsc3
    {E::Noise, 0, true},           // srcNoise
    {E::Filter, 0, true},          // srcFilter
    {E::Amp, kAmpMain, true},      // srcAmp
    {E::FilterContour, 0, true},   // srcFilterContour
    {E::LoudnessContour, 0, true}, // srcLoudnessContour
    {E::Mixer, 0, true},           // srcMixerBusA: channel 0's bus
    {E::Mixer, 5, true},           // srcMixerBusB: channel 5's bus
    {E::Engine, srcKeyboard, true},
    {E::Engine, srcGate, true},
    {E::Engine, srcWheel, false},
    {E::Engine, srcVelocity, true},
    {E::Engine, srcAftertouch, true},
    {E::Engine, srcPitchBend, false},
    {E::Engine, srcExpression, false},
    {E::Lfo, 0, false},     // srcLfo
    {E::ModSlots, 0, true}, // srcModSlot1 ... srcModSlot6: the slot
    {E::ModSlots, 1, true},
    {E::ModSlots, 2, true},
    {E::ModSlots, 3, true},
    {E::ModSlots, 4, true},
    {E::ModSlots, 5, true},
    {E::Amp, kAmpSecond, true}, // srcAmpOut2
    {E::Engine, srcExternalIn, false},
}};
} // namespace

int modSlotsForDestination(int32_t d) noexcept
{
    // This check also protects the routes array: with 0 slots, the loops in freeSlot(), holds()
    // and count() never index it with a bad destination. The voice has no such check and must be
    // below kNumVoices.
    if (d < 0 || d >= kModDestinationCount)
        return 0;
    switch (d)
    {
    case dstOsc1Fm:
    case dstOsc1Pwm:
    case dstOsc2Pwm:
    case dstOsc2Fm:
    case dstOsc3Pwm:
    case dstOsc3Fm:
    case dstFilterCutoff:
    case dstFilterEmphasis:
    case dstAmpLevel:
    case dstLfoRate:
    case dstLfoAmount:
    case dstGlide:
    case dstModMix:
    case dstWheelAmount:
        return kRouteSlots;
    default:
        break;
    }
    // Covers ids 25 to 29, 37 to 44 and 54 to 58; the last range needs no upper bound because
    // larger ids have already returned 0. So mixer level 28 takes six sources, while the loudness
    // contour's gate, 36, falls through to one.
    if ((d >= dstMixerLevel0 && d <= dstMixerLevel0 + 4) ||
        (d >= dstFilterContourSustain && d <= dstLoudnessContourLevel) || d >= dstOsc12Fm)
        return kRouteSlots;
    return 1;
}

// The id is not checked here, so it must be from 0 to kModDestinationCount - 1. The reference
// points into a constant table and stays valid for the whole run.
const DestinationOwners& destinationOwners(int32_t destination) noexcept
{
    return kDestinations[static_cast<std::size_t>(destination)];
}

// Expects an id from 0 to kModSourceCount - 1; the -1 of a free slot must be filtered out before
// the call.
const SourceProvider& sourceProvider(int32_t source) noexcept
{
    return kSources[static_cast<std::size_t>(source)];
}

// Free is -1 and not 0, because 0 is a real source, srcOsc1; filling the table with zero bytes
// would route that oscillator everywhere.
void RoutingTable::clear() noexcept
{
    for (auto& destination : routes)
        for (auto& voice : destination)
            for (auto& slot : voice)
                slot = -1;
}

// Searches from slot 0, so a gap left by a removed route is filled first: with slots 3, -1, 18,
// -1, -1, -1 the answer is 1. A result of -1 means either that the slots in use are full or that
// the destination id is invalid.
int RoutingTable::freeSlot(int32_t destination, int voice) const noexcept
{
    const int slots = modSlotsForDestination(destination);
    for (int slot = 0; slot < slots; ++slot)
        if (routes[destination][voice][slot] < 0)
            return slot;
    return -1;
}

// Expects a real source id, since -1 would match any free slot.
bool RoutingTable::holds(int32_t destination, int voice, int32_t source) const noexcept
{
    const int slots = modSlotsForDestination(destination);
    for (int slot = 0; slot < slots; ++slot)
        if (routes[destination][voice][slot] == source)
            return true;
    return false;
}

// Looks at each usable slot instead of stopping at the first free one, because routes may have
// gaps between them: 3, -1, 18, -1, -1, -1 counts as 2.
int RoutingTable::count(int32_t destination, int voice) const noexcept
{
    int n = 0;
    const int slots = modSlotsForDestination(destination);
    for (int slot = 0; slot < slots; ++slot)
        n += routes[destination][voice][slot] >= 0 ? 1 : 0;
    return n;
}
