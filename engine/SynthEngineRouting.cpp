// The modulation matrix: routes join a source of a voice to a slot of a destination of the same
// voice. The engine keeps the routing table and hands the source's record to the destination's
// owner, which reads it directly while it renders.

#include "SynthEngine.h"

#include <algorithm>

namespace
{
// The fixed routes of the panel's modulation section, each one (source, destination) pair.
enum SectionRoute
{
    // The enumerators index kSectionRoutes, so both lists must keep the same order. kBusBToOsc1 is
    // 2, for instance, and entry 2 of the table is {srcMixerBusB, dstOsc1ModSection}.
    kOsc3ToMixer5,
    kNoiseToMixer6,
    kBusBToOsc1,
    kBusBToOsc2,
    kBusBToOsc3,
    kBusBToFilter,
    kOsc3ToOsc1,
    kOsc3ToOsc2,
    kOsc3ToOsc3,
    kOsc3ToFilter,
    kNoiseToOsc1,
    kNoiseToOsc2,
    kNoiseToOsc3,
    kNoiseToFilter,
    // Stays last: its value is the number of routes above it, which sizes the table and bounds the
    // loop that turns the whole section off.
    kSectionRouteCount
};

struct Route
{
    int32_t source;
    int32_t destination;
};

// The array takes its size from the enum, so a missing row would still compile and leave a
// zero-filled pair at the end. Add a route here and in SectionRoute together, at the same
// position.
constexpr Route kSectionRoutes[kSectionRouteCount] = {
    {srcOsc3, dstMixerIn0 + 5},        {srcNoise, dstMixerIn0 + 6},
    {srcMixerBusB, dstOsc1ModSection}, {srcMixerBusB, dstOsc2ModSection},
    {srcMixerBusB, dstOsc3ModSection}, {srcMixerBusB, dstFilterModSection},
    {srcOsc3, dstOsc1ModSection},      {srcOsc3, dstOsc2ModSection},
    {srcOsc3, dstOsc3ModSection},      {srcOsc3, dstFilterModSection},
    {srcNoise, dstOsc1ModSection},     {srcNoise, dstOsc2ModSection},
    {srcNoise, dstOsc3ModSection},     {srcNoise, dstFilterModSection},
};

// Ordered by oscillator. routeBend picks the entries by index because the third one has a
// condition of its own.
constexpr Route kBendRoutes[3] = {
    {srcPitchBend, dstOsc1Bend}, {srcPitchBend, dstOsc2Bend}, {srcPitchBend, dstOsc3Bend}};

// The voice chain every voice starts with, in the order it is connected.
constexpr Route kDefaultPatch[] = {
    {srcOsc1, dstMixerIn0},
    {srcOsc2, dstMixerIn0 + 1},
    {srcOsc3, dstMixerIn0 + 2},
    {srcNoise, dstMixerIn0 + 3},
    {srcExternalIn, dstMixerIn0 + 4},
    {srcMixerBusA, dstFilterIn},
    {srcFilter, dstAmpIn},
    {srcGate, dstFilterContourGate},
    {srcGate, dstLoudnessContourGate},
    {srcFilterContour, dstFilterContour},
    {srcLoudnessContour, dstAmpContour},
    {srcOsc1Sync, dstOsc2Sync},
};

// Guards the per-voice arrays. It tests against kNumVoices, not the number of active voices, so
// routes can also be made for voices that are not in use at the moment.
bool validVoice(int voice)
{
    return voice >= 0 && voice < kNumVoices;
}

// Any end other than Osc1 or Osc2 yields the third bank, so callers must pass one of the three
// oscillator ends only. The callers here do so from inside matching case labels.
OscillatorBank& bankOf(OscillatorBank (&osc)[3], RouteEnd end)
{
    return osc[end == RouteEnd::Osc1 ? 0 : (end == RouteEnd::Osc2 ? 1 : 2)];
}
} // namespace

// Needs the engine to be initialised first, since connectMod refuses every call before that and
// its result is ignored here. All kNumVoices voices are patched, so raising the voice count later
// needs no new wiring.
void SynthEngine::connectDefaultPatch() noexcept
{
    for (const Route& route : kDefaultPatch)
        for (int v = 0; v < kNumVoices; ++v)
            connectMod(route.source, route.destination, v);
}

// Returns 0 on success and 1 when the request is refused. A negative destination is a command
// rather than an error: it removes the source from everything it feeds in this voice. A negative
// source is refused. The same pair is not looked up first, so connecting it twice takes two slots;
// setFixedRoute makes that check for its own callers.
int SynthEngine::connectMod(int32_t source, int32_t destination, int voice) noexcept
{
    if (!initialised || !validVoice(voice) || source >= kModSourceCount ||
        destination >= kModDestinationCount || (source < 0 && destination < 0))
        return 1;
    if (destination < 0)
    {
        // The arguments are in the opposite order to connectMod: destination first, then source.
        disconnectMod(-1, source, voice);
        return 0;
    }
    if (source < 0)
        return 1;
    // The slot is found before the source is asked for its record, so a full destination is
    // refused without leaving a use of the source that nobody would release.
    const int slot = routing.freeSlot(destination, voice);
    if (slot < 0)
        return 1;
    // This registers a use of the source, which disconnectMod hands back through releaseModSource
    // when it clears the slot.
    SignalRecord* record = modSource(source, voice);
    routing.set(destination, voice, slot, source);
    attachModDestination(destination, record, voice, source);
    return 0;
}

// Either end may be negative as a wildcard, but not both: (d, -1) empties a destination, (-1, s)
// removes a source everywhere, and (d, s) removes one pair. Only the given voice is touched.
void SynthEngine::disconnectMod(int32_t destination, int32_t source, int voice) noexcept
{
    if (!initialised || !validVoice(voice) || source >= kModSourceCount ||
        destination >= kModDestinationCount || (source < 0 && destination < 0))
        return;
    // Walks all slots of one destination without stopping at the first match, so a pair that was
    // connected twice is removed completely.
    auto clearRoutes = [&](int32_t d)
    {
        const int slots = modSlotsForDestination(d);
        for (int slot = 0; slot < slots; ++slot)
        {
            // The slot's own source is kept in a local because the slot is overwritten below while
            // the release still needs it, and because the source argument may be the wildcard.
            const int32_t held = routing.at(d, voice, slot);
            if (held < 0 || (source >= 0 && held != source))
                continue;
            // The order matters: the destination lets go of the record first, and only then is the
            // source told that it has one reader fewer. The other way round, a source could count
            // itself unused while its record is still wired up.
            detachModDestination(d, voice, held);
            routing.set(d, voice, slot, -1);
            releaseModSource(held, voice);
        }
    };
    if (destination < 0)
        for (int32_t d = 0; d < kModDestinationCount; ++d)
            clearRoutes(d);
    else
        clearRoutes(destination);
}

// Finds the module that owns the source and returns the record a destination will read. Calls must
// be paired with releaseModSource, or the use counts drift; code that only wants to look at a
// signal uses peekSource instead.
SignalRecord* SynthEngine::modSource(int32_t source, int voice) noexcept
{
    const SourceProvider& p = sourceProvider(source);
    switch (p.provider)
    {
    case RouteEnd::Osc1:
    case RouteEnd::Osc2:
    case RouteEnd::Osc3:
        return bankOf(osc, p.provider).takeOutput(p.kind, voice);
    case RouteEnd::Noise:
        return noise.takeOutput(voice);
    case RouteEnd::Filter:
        return filter.takeOutput(voice);
    case RouteEnd::FilterContour:
        return filterContour.takeOutput(voice);
    case RouteEnd::LoudnessContour:
        return loudnessContour.takeOutput(voice);
    case RouteEnd::Mixer:
        return mixer.takeOutput(p.kind, voice);
    case RouteEnd::Amp:
        // Unlike the other modules, the amplifier is asked for a plain reference, with no take
        // call to be matched later.
        return &amp.output(static_cast<AmpOutput>(p.kind), voice);
    case RouteEnd::Lfo:
        return lfo.takeOutput();
    case RouteEnd::ModSlots:
        return modSlots.takeOutput(p.kind, voice);
    default:
        // One counter serves all sources the engine itself owns, across all voices: a gate route
        // in voice 0 and a wheel route in voice 3 make it 2.
        ++engineSourceUses;
        return &engineSource(source, voice).record();
    }
}

// Mirror of modSource: a provider added to one switch has to be added to the other. Some modules
// are told the voice and others only the kind of output, depending on how they count.
void SynthEngine::releaseModSource(int32_t source, int voice) noexcept
{
    const SourceProvider& p = sourceProvider(source);
    switch (p.provider)
    {
    case RouteEnd::Osc1:
    case RouteEnd::Osc2:
    case RouteEnd::Osc3:
        bankOf(osc, p.provider).releaseOutput(p.kind, voice);
        break;
    case RouteEnd::Noise:
        noise.releaseOutput(voice);
        break;
    case RouteEnd::Filter:
        filter.releaseOutput(voice);
        break;
    case RouteEnd::FilterContour:
        filterContour.releaseOutput(voice);
        break;
    case RouteEnd::LoudnessContour:
        loudnessContour.releaseOutput(voice);
        break;
    case RouteEnd::Mixer:
        mixer.releaseOutput(p.kind);
        break;
    case RouteEnd::Amp:
        break; // the amplifier's outputs are never counted down
    case RouteEnd::Lfo:
        lfo.releaseOutput();
        break;
    case RouteEnd::ModSlots:
        modSlots.releaseOutput(p.kind);
        break;
    default:
        // The floor at zero keeps an unmatched release from driving the counter negative, which
        // would hide later uses.
        engineSourceUses = std::max(0, engineSourceUses - 1);
        break;
    }
}

// Keyboard, gate, velocity and aftertouch have one buffer per voice. Wheel, bend, expression and
// external input have a single buffer that all voices share, so the voice is ignored for them and
// writing one changes what every voice reads.
SignalBuffer& SynthEngine::engineSource(int32_t source, int voice) noexcept
{
    switch (source)
    {
    case srcKeyboard:
        return keyboardSource[voice];
    case srcGate:
        return gateSource[voice];
    case srcVelocity:
        return velocitySource[voice];
    case srcAftertouch:
        return pressureSource[voice];
    case srcWheel:
        return wheelSource;
    case srcPitchBend:
        return bendSource;
    case srcExpression:
        return expressionSource;
    default:
        // Reached by srcExternalIn as well as by any value without a case above, so a new engine
        // source needs its own case or it will read the external input.
        return externalIn;
    }
}

// Only for destinations whose owner is RouteEnd::Engine. Whatever is neither glide nor mod mix is
// taken to be the wheel amount.
InputSlots& SynthEngine::engineInput(int32_t destination, int voice) noexcept
{
    if (destination == dstGlide)
        return glideInputs[voice];
    if (destination == dstModMix)
        return modMixInputs[voice];
    return wheelAmountInputs[voice];
}

// The record must not be null, because wireDestination takes a null record as the request to
// detach.
void SynthEngine::attachModDestination(int32_t destination, const SignalRecord* record, int voice,
                                       int32_t source) noexcept
{
    wireDestination(destination, voice, record, source);
}

void SynthEngine::detachModDestination(int32_t destination, int voice, int32_t source) noexcept
{
    wireDestination(destination, voice, nullptr, source);
}

// Attaching and detaching share one switch so that the two cannot disagree about where a
// destination lives. The record decides the direction: non-null attaches, null detaches.
void SynthEngine::wireDestination(int32_t destination, int voice, const SignalRecord* record,
                                  int32_t source) noexcept
{
    const bool attach = record != nullptr;
    // Built from both ends of the route, so attach and detach arrive at the same key. It lets an
    // owner with several inputs on one destination drop the right one when no record is at hand.
    const int32_t key = routeKey(destination, source);
    const DestinationOwners& owners = destinationOwners(destination);
    // A destination may have more than one owner; the route is then wired to, or removed from,
    // each of them in turn.
    for (int i = 0; i < owners.count; ++i)
    {
        const RouteTarget& t = owners.targets[i];
        switch (t.owner)
        {
        case RouteEnd::Osc1:
        case RouteEnd::Osc2:
        case RouteEnd::Osc3:
        {
            OscillatorBank& bank = bankOf(osc, t.owner);
            // The cast to void gives both arms of the conditional the same type, and it discards
            // what attachInput returns.
            attach ? void(bank.attachInput(t.kind, record, voice, key))
                   : bank.detachInput(t.kind, voice, key);
            break;
        }
        case RouteEnd::Filter:
            if (!attach)
                filter.detachMod(t.kind, voice, key);
            else if (t.kind == kFilterAudioInput)
                filter.attachInput(record, voice);
            else
                filter.attachMod(t.kind, record, voice, key);
            break;
        case RouteEnd::FilterContour:
        case RouteEnd::LoudnessContour:
        {
            ContourGenerator& c =
                t.owner == RouteEnd::FilterContour ? filterContour : loudnessContour;
            // The gate input has calls of its own that take no key; the contour's other inputs go
            // through the keyed pair.
            if (t.kind == kContourGateInput)
                attach ? c.attachGate(record, voice) : c.detachGate(voice);
            else
                attach ? void(c.attachInput(t.kind, record, voice, key))
                       : c.detachInput(t.kind, voice, key);
            break;
        }
        case RouteEnd::Mixer:
            attach ? void(mixer.attachInput(t.kind, record, voice))
                   : mixer.detachInput(t.kind, voice);
            break;
        case RouteEnd::MixerLevel:
            attach ? void(mixer.attachLevelMod(t.kind, record, voice, key))
                   : mixer.detachLevelMod(t.kind, voice, key);
            break;
        case RouteEnd::Amp:
            if (t.kind == kAmpAudioInput)
                attach ? void(amp.attachInput(t.kind, record, voice))
                       : amp.detachInput(t.kind, voice);
            else
                attach ? void(amp.attachMod(t.kind, record, voice, key))
                       : amp.detachMod(t.kind, voice, key);
            break;
        case RouteEnd::Lfo:
            attach ? void(lfo.attachInput(t.kind, record, voice, key))
                   : lfo.detachInput(t.kind, voice, key);
            break;
        case RouteEnd::ModSlots:
            attach ? void(modSlots.attachInput(t.kind, record, voice, key))
                   : modSlots.detachInput(t.kind, voice, key);
            break;
        case RouteEnd::Engine:
        {
            InputSlots& slots = engineInput(destination, voice);
            if (attach)
            {
                slots.attach(record, key);
                break;
            }
            slots.detach(key);
            // With nothing left on the wheel amount the voice follows the wheel itself again.
            if (destination == dstWheelAmount && slots.empty())
                applyWheelCurve(voice, controls.wheelTarget);
            break;
        }
        case RouteEnd::Noise:
            break; // the noise takes no input
        }
    }
}

// Brings one route to the wanted state and does nothing if it is already there, so the routing
// functions below can be run again at any time without stacking up duplicates. The table does not
// record who made a route: a pair connected by other means counts as present and is removed when
// on is false.
void SynthEngine::setFixedRoute(int voice, int32_t source, int32_t destination, bool on) noexcept
{
    const bool present = routing.holds(destination, voice, source);
    if (on && !present)
        connectMod(source, destination, voice);
    else if (!on && present)
        disconnectMod(destination, source, voice);
}

// Chooses the section's routes for one voice from the wheel and the mix. There are four states:
// wheel at zero, oscillator 3 alone, noise alone, or both mixed. In each, routes that do not
// belong are switched off before new ones are made, because several of them share a destination
// and connectMod fails when no slot is free.
void SynthEngine::routeModSection(int v) noexcept
{
    auto set = [&](SectionRoute route, bool on)
    { setFixedRoute(v, kSectionRoutes[route].source, kSectionRoutes[route].destination, on); };
    auto off = [&](std::initializer_list<SectionRoute> routes)
    {
        for (SectionRoute route : routes)
            set(route, false);
    };
    const float w = controls.wheelTarget;
    const float m = controls.modMix;
    const bool oscMod = voices.oscModOn[v] != 0;
    const bool keyboard = voices.osc3KeyboardOn[v] != 0;
    const bool filterMod = voices.filterModOn[v] != 0;
    OscillatorBank& osc3 = osc[2];

    // Exact comparison is intended to catch only the end stop: a wheel of 0.01 already builds the
    // routes. Wheel at zero takes precedence over any mix setting.
    if (w == 0.0f)
    {
        for (int route = 0; route < kSectionRouteCount; ++route)
            set(static_cast<SectionRoute>(route), false);
        osc3.setSelfModulation(false);
    }
    else if (m == 0.0f) // oscillator 3 alone
    {
        off({kOsc3ToMixer5, kNoiseToMixer6, kBusBToOsc1, kBusBToOsc2, kBusBToOsc3, kBusBToFilter,
             kNoiseToOsc1, kNoiseToOsc2, kNoiseToOsc3, kNoiseToFilter});
        set(kOsc3ToOsc1, oscMod);
        set(kOsc3ToOsc2, oscMod);
        // Oscillator 3 modulating itself is done by a switch in its bank and not by a route, so
        // kOsc3ToOsc3 is never turned on in this function, only cleared. It needs both oscillator
        // modulation and keyboard control of oscillator 3.
        osc3.setSelfModulation(oscMod && keyboard);
        if (!(oscMod && keyboard))
            set(kOsc3ToOsc3, false);
        set(kOsc3ToFilter, filterMod);
    }
    else if (m == 1.0f) // noise alone
    {
        off({kOsc3ToMixer5, kNoiseToMixer6, kBusBToOsc1, kBusBToOsc2, kBusBToOsc3, kBusBToFilter,
             kOsc3ToOsc1, kOsc3ToOsc2});
        osc3.setSelfModulation(false);
        off({kOsc3ToOsc3, kOsc3ToFilter});
        set(kNoiseToOsc1, oscMod);
        set(kNoiseToOsc2, oscMod);
        set(kNoiseToOsc3, oscMod && keyboard);
        set(kNoiseToFilter, filterMod);
    }
    else // both, mixed through channels 5 and 6 into bus B
    {
        // A mix of 0.5, like any value other than exactly 0 or 1, lands here. The direct routes go
        // first so that the sources do not reach the oscillators and filter both directly and
        // through the bus.
        off({kOsc3ToOsc1, kOsc3ToOsc2});
        osc3.setSelfModulation(false);
        off({kOsc3ToOsc3, kOsc3ToFilter, kNoiseToOsc1, kNoiseToOsc2, kNoiseToOsc3, kNoiseToFilter});
        set(kOsc3ToMixer5, true);
        set(kNoiseToMixer6, true);
        set(kBusBToOsc1, oscMod);
        set(kBusBToOsc2, oscMod);
        // Bus B carries oscillator 3's own signal, so oscillator 3 is not fed from it. It gets the
        // two parts separately: itself through self modulation and the noise through a direct
        // route.
        if (oscMod && keyboard)
        {
            osc3.setSelfModulation(true);
            set(kNoiseToOsc3, true);
        }
        else
        {
            set(kBusBToOsc3, false);
        }
        set(kBusBToFilter, filterMod);
    }
}

// Oscillators 1 and 2 follow the bend setting alone. Oscillator 3 also needs its keyboard control
// on, so this has to run again when either value changes.
void SynthEngine::routeBend(int v) noexcept
{
    const bool on = controls.bendRouting != 0;
    setFixedRoute(v, kBendRoutes[0].source, kBendRoutes[0].destination, on);
    setFixedRoute(v, kBendRoutes[1].source, kBendRoutes[1].destination, on);
    setFixedRoute(v, kBendRoutes[2].source, kBendRoutes[2].destination,
                  on && voices.osc3KeyboardOn[v] != 0);
}

// Returns 0 for an invalid source or voice. The voice matters only to the oscillators, the filter
// and the contours; the other providers answer with one count for all voices.
int SynthEngine::sourceUses(int32_t source, int voice) const noexcept
{
    if (source < 0 || source >= kModSourceCount || !validVoice(voice))
        return 0;
    const SourceProvider& p = sourceProvider(source);
    switch (p.provider)
    {
    case RouteEnd::Osc1:
        return osc[0].outputUses(p.kind, voice);
    case RouteEnd::Osc2:
        return osc[1].outputUses(p.kind, voice);
    case RouteEnd::Osc3:
        return osc[2].outputUses(p.kind, voice);
    case RouteEnd::Noise:
        return noise.outputUses();
    case RouteEnd::Filter:
        return filter.outputUses(voice);
    case RouteEnd::FilterContour:
        return filterContour.outputUses(voice);
    case RouteEnd::LoudnessContour:
        return loudnessContour.outputUses(voice);
    case RouteEnd::Mixer:
        return mixer.outputUses(p.kind);
    case RouteEnd::Amp:
        return amp.outputUses();
    case RouteEnd::Lfo:
        return lfo.outputUses();
    case RouteEnd::ModSlots:
        return modSlots.outputUses(p.kind);
    default:
        return engineSourceUses;
    }
}

// Reads a source without registering a use, so nothing has to be released afterwards. Out-of-range
// voices and sources are clamped for the lookup, since a reference must always be returned.
const SignalRecord& SynthEngine::peekSource(int32_t source, int voice) const noexcept
{
    const int v = clampVoice(voice);
    const SourceProvider& p = sourceProvider(std::clamp<int32_t>(source, 0, kModSourceCount - 1));
    switch (p.provider)
    {
    case RouteEnd::Osc1:
        return osc[0].outputRecord(p.kind, v);
    case RouteEnd::Osc2:
        return osc[1].outputRecord(p.kind, v);
    case RouteEnd::Osc3:
        return osc[2].outputRecord(p.kind, v);
    case RouteEnd::Noise:
        return noise.output(v);
    case RouteEnd::Filter:
        return filter.outputRecord(v);
    case RouteEnd::FilterContour:
        return filterContour.outputRecord(v);
    case RouteEnd::LoudnessContour:
        return loudnessContour.outputRecord(v);
    case RouteEnd::Mixer:
        return mixer.outputRecord(p.kind, v);
    case RouteEnd::Amp:
        return amp.outputRecord(static_cast<AmpOutput>(p.kind), v);
    case RouteEnd::Lfo:
        return lfo.outputRecord();
    case RouteEnd::ModSlots:
        return modSlots.outputRecord(p.kind, v);
    default:
        // engineSource is not const because other callers write to its buffer. Here the result
        // goes out as a const reference, so the cast does not open the buffer to changes.
        return const_cast<SynthEngine*>(this)->engineSource(source, v).record();
    }
}

// Asks the owner how many inputs it has, not the routing table, so the two can be compared. A
// destination without slots answers 0 before its owner is looked up.
int SynthEngine::destinationInputs(int32_t destination, int voice) const noexcept
{
    if (modSlotsForDestination(destination) == 0 || !validVoice(voice))
        return 0;
    // Only the first owner is asked. wireDestination treats all owners of a destination alike, so
    // one route is reported as one and not once per owner.
    const RouteTarget& t = destinationOwners(destination).targets[0];
    switch (t.owner)
    {
    case RouteEnd::Osc1:
        return osc[0].inputCount(t.kind, voice);
    case RouteEnd::Osc2:
        return osc[1].inputCount(t.kind, voice);
    case RouteEnd::Osc3:
        return osc[2].inputCount(t.kind, voice);
    case RouteEnd::Filter:
        return filter.inputCount(t.kind, voice);
    case RouteEnd::FilterContour:
        return filterContour.inputCount(t.kind, voice);
    case RouteEnd::LoudnessContour:
        return loudnessContour.inputCount(t.kind, voice);
    case RouteEnd::Mixer:
        return mixer.inputAttached(t.kind, voice) ? 1 : 0;
    case RouteEnd::MixerLevel:
        return mixer.levelModCount(t.kind, voice);
    case RouteEnd::Amp:
        return amp.inputCount(t.kind, voice);
    case RouteEnd::Lfo:
        return lfo.inputCount(t.kind, voice);
    case RouteEnd::ModSlots:
        return modSlots.inputAttached(t.kind, voice) ? 1 : 0;
    case RouteEnd::Engine:
        return const_cast<SynthEngine*>(this)->engineInput(destination, voice).count();
    case RouteEnd::Noise:
        break;
    }
    return 0;
}
