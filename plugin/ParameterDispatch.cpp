// Parameter dispatch: a parameter change, already stored in the program, becomes engine commands
// (per-voice values once for each of the 32 voices) or routes of the modulation matrix (the
// oscillators' and the noise's mixer feeds, the external input, the six modulation slots).
//
// Runs only on the engine's owner: inside a processing call, where changes from other threads
// are drained in the order they were made, or in the constructor. The one EngineMessage and the
// route memory are therefore never shared. Nothing here allocates, locks or calls the system.

#include "ParameterDispatch.h"

#include "CommandFields.h"
#include "parameters/ValueCurves.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// Per-voice values and routes are sent once for each voice, whatever the active count.
template <typename Send> void forEachVoice(Send send)
{
    for (int v = 0; v < kNumVoices; ++v)
        send(v);
}

int32_t onOff(bool on)
{
    return on ? 1 : 0;
}

// Two-state settings count as on from 0.5.
bool isOn(float value)
{
    return value >= 0.5f;
}

constexpr int kThirds = 3;
constexpr int kFifths = 5;

// The tempo fields of a tempo-locked part (delay lines, LFO, arpeggiator): synchronised, the
// stored tempo and the multiplier; running free, 120 beats a minute and a multiplier of 1.
void setTempoFields(EngineMessage& message, bool synchronised, double tempo, float noteValue)
{
    constexpr float kFreeTempo = 120.0f;
    message.tempoSync = onOff(synchronised);
    message.tempo = synchronised ? static_cast<float>(tempo) : kFreeTempo;
    message.noteValue = synchronised ? noteValue : 1.0f;
}

// The modulation slots' choices: the item index a slot parameter holds, to the matrix's ids.
constexpr int32_t kSlotDestinations[] = {
    dstOsc1Fm,
    dstOsc1Pwm,
    dstMixerLevel0,
    dstOsc2Fm,
    dstOsc2Pwm,
    dstMixerLevel0 + 1,
    dstOsc3Fm,
    dstOsc3Pwm,
    dstMixerLevel0 + 2,
    dstMixerLevel0 + 3,
    dstMixerLevel0 + 4,
    dstFilterCutoff,
    dstFilterEmphasis,
    dstFilterContourAttack,
    dstFilterContourDecay,
    dstFilterContourSustain,
    dstFilterContourLevel,
    dstLoudnessContourAttack,
    dstLoudnessContourDecay,
    dstLoudnessContourSustain,
    dstLoudnessContourLevel,
    dstGlide,
    dstModMix,
    dstWheelAmount,
    dstAmpLevel,
    dstLfoRate,
    dstLfoAmount,
    dstOsc12Fm,
    dstOsc123Fm,
    dstOsc12Pwm,
    dstOsc123Pwm,
    dstOsc12Am,
};
constexpr int32_t kSlotSources[] = {
    srcOsc3,  srcFilterContour, srcLoudnessContour, srcPitchBend,
    srcWheel, srcAftertouch,    srcExpression,      srcVelocity,
    srcLfo,   srcKeyboard,      srcExternalIn,      srcAmpOut2,
};
// The item after the last of each list is "Off"; anything outside the list is stored as Off.
constexpr int kDestinationOff = static_cast<int>(std::size(kSlotDestinations));
constexpr int kSourceOff = static_cast<int>(std::size(kSlotSources));
static_assert(kDestinationOff == 32 && kSourceOff == 12);
constexpr int kNoRoute = -1;

// The oscillators' parameters and their matrix feeds, by oscillator. Oscillator 1 has no
// coarse tuning: its entry names its range and is not read.
struct OscillatorParameters
{
    Param::Id range, wave, width, coarse, on;
    EngineCommand rangeCommand, waveCommand;
    int32_t source, mixerInput;
};
constexpr OscillatorParameters kOscillatorParameters[3] = {
    {Param::RANGE_OSC1, Param::WAVE_OSC1, Param::WIDTH_OSC1, Param::RANGE_OSC1, Param::ON_OSC1,
     cmdOsc1Range, cmdOsc1Wave, srcOsc1, dstMixerIn0},
    {Param::RANGE_OSC2, Param::WAVE_OSC2, Param::WIDTH_OSC2, Param::ACCORD_OSC2, Param::ON_OSC2,
     cmdOsc2Range, cmdOsc2Wave, srcOsc2, dstMixerIn0 + 1},
    {Param::RANGE_OSC3, Param::WAVE_OSC3, Param::WIDTH_OSC3, Param::ACCORD_OSC3, Param::ON_OSC3,
     cmdOsc3Range, cmdOsc3Wave, srcOsc3, dstMixerIn0 + 2},
};
constexpr float kOsc1Coarse = 0.5f; // no offset

constexpr Param::Id kMixerLevels[5] = {Param::LEVEL_OSC1, Param::LEVEL_OSC2, Param::LEVEL_OSC3,
                                       Param::LEVEL_NOISE, Param::LEVEL_EXT};
constexpr int32_t kNoiseMixerInput = dstMixerIn0 + 3;
constexpr int32_t kExternalMixerInput = dstMixerIn0 + 4;
constexpr int kSaturators = 5;
constexpr int32_t kWhiteNoise = 3; // cmdNoiseType selectors
constexpr int32_t kPinkNoise = 5;

// The voice count an NBR_VOIES item names: items 0 to 7 are 1 to 8 voices, 8 is 16 and 9 is 32.
int32_t voiceCountItem(float item)
{
    if (item < 8.0f)
        return std::max<int32_t>(truncateToInt(item) + 1, 1);
    if (item == 8.0f)
        return 16;
    if (item == 9.0f)
        return kNumVoices;
    return 1;
}
} // namespace

// The program's values as one dispatch reads them. The changed parameter answers the change's
// own value: a change drained from the queue may be older than what the program holds by now,
// and every change reaches the engine in the order it was made. A value that is not finite
// (a chunk may hold one) reads as 0, so none reaches a float-to-int conversion.
class ParameterDispatch::DispatchValues
{
public:
    DispatchValues(const ProgramRecord& program, int32_t id, float value)
        : program(program), id(id), value(value)
    {
    }

    float operator[](Param::Id parameter) const
    {
        if (parameter == id)
            return value;
        const float stored = loadValue(program, parameterSlot(parameter));
        return std::isfinite(stored) ? stored : 0.0f;
    }
    bool on(Param::Id parameter) const { return isOn((*this)[parameter]); }

private:
    const ProgramRecord& program;
    int32_t id;
    float value;
};

ParameterDispatch::ParameterDispatch(SynthEngine& engine, EngineMessage& message,
                                     DispatchHost& host)
    : engine(engine), message(message), host(host)
{
    resetRoutes();
}

void ParameterDispatch::resetRoutes()
{
    // The default patch: oscillators and noise feed the mixer, the external input its fifth
    // channel, and no modulation slot is routed.
    for (int k = 0; k < kModulationSlots; ++k)
    {
        routeMemory.slotDestination[k] = kNoRoute;
        routeMemory.slotSource[k] = kNoRoute;
    }
    for (int n = 0; n < kOscillators; ++n)
    {
        routeMemory.oscillatorConnected[n] = true;
        routeMemory.previousWave[n] = 0.0f;
    }
    routeMemory.noiseConnected = true;
    routeMemory.externalFeed = ExternalFeed::ExternalInput;
}

void ParameterDispatch::dispatch(int32_t id, float value, bool programResend)
{
    // While a program's internal parameters are dispatched, a waveform change keeps the stored
    // widths (no previous waveform counts).
    const bool outer = bulkResend;
    bulkResend = outer || programResend;
    const DispatchValues values(host.dispatchedProgram(), id, value);
    if (id >= 0 && id < kNumParameters)
        dispatchHostParameter(id, values);
    else if (id >= kFirstInternalParameter && id <= kLastParameter)
        dispatchInternalParameter(id, values);
    bulkResend = outer;
}

void ParameterDispatch::dispatchHostParameter(int32_t id, const DispatchValues& v)
{
    switch (id)
    {
    case Param::VOLUME:
        message.amount = levelCurve(v[Param::VOLUME], 0.0f);
        sendPerVoice(cmdVolume);
        break;
    case Param::PORTAMENTO:
        message.glideMs = glideCurve(v[Param::PORTAMENTO]);
        message.selector = onOff(v.on(Param::ON_GLIDE));
        message.switchOn = 0;
        engine.command(message, cmdGlideTime);
        break;
    case Param::TUNE:
        message.fineRatio = masterTuneCurve(v[Param::TUNE]);
        engine.command(message, cmdMasterTune);
        break;
    case Param::DETUNE_VOIES:
        updateDetune(v);
        sendChorus(v);
        break;
    case Param::SPEED_CHORUS:
    case Param::DEPTH_CHORUS:
    case Param::DRY_WET_CHORUS:
        sendChorus(v);
        break;
    case Param::SPEED_DELAI_LEFT:
    case Param::DEPTH_DELAI_LEFT:
        sendDelayLine(v, cmdDelayLeft, Param::SPEED_DELAI_LEFT, Param::DEPTH_DELAI_LEFT);
        break;
    case Param::SPEED_DELAI_RIGHT:
    case Param::DEPTH_DELAI_RIGHT:
        sendDelayLine(v, cmdDelayRight, Param::SPEED_DELAI_RIGHT, Param::DEPTH_DELAI_RIGHT);
        break;
    case Param::DRY_WET_DELAI:
        sendDelayMix(v);
        break;
    case Param::PITCH_BEND:
        message.bend = 2.0f * v[Param::PITCH_BEND] - 1.0f;
        engine.command(message, cmdPitchBend);
        break;
    case Param::MODULATION_WHEEL_CONTROL:
        message.wheel = v[Param::MODULATION_WHEEL_CONTROL];
        engine.command(message, cmdModWheel);
        break;
    case Param::EXPRESSION:
        message.wheel = v[Param::EXPRESSION];
        engine.command(message, cmdExpression);
        break;
    case Param::MIXE_MODULATION:
        sendModSection(v);
        break;
    case Param::FINE_OSC2:
    case Param::FINE_OSC3:
    {
        const bool second = id == Param::FINE_OSC2;
        message.fineRatio = fineTuneCurve(v[static_cast<Param::Id>(id)]);
        sendPerVoice(second ? cmdOsc2Fine : cmdOsc3Fine);
        break;
    }
    case Param::LEVEL_OSC1:
    case Param::LEVEL_OSC2:
    case Param::LEVEL_OSC3:
    case Param::LEVEL_NOISE:
    case Param::LEVEL_EXT:
        sendMixerLevels(v);
        break;
    case Param::WIDTH_OSC1:
    case Param::WIDTH_OSC2:
    case Param::WIDTH_OSC3:
    {
        const int oscillator = id - Param::WIDTH_OSC1;
        const float width = chooseWave(oscillator, v, false);
        forEachVoice([&](int voice) { sendWave(oscillator, v, width, voice); });
        break;
    }
    case Param::CUT_OFF:
    case Param::EMPHASIS:
    case Param::AMOUNT:
    {
        const float cutoffHz = cutoffCurve(v[Param::CUT_OFF]);
        const float emphasis = emphasisCurve(v[Param::EMPHASIS]);
        const float amount = v[Param::AMOUNT];
        forEachVoice(
            [&](int voice)
            {
                message.voice = voice;
                message.cutoff = cutoffHz;
                message.emphasis = emphasis;
                engine.command(message, cmdFilterCutoff);
                message.value = amount;
                engine.command(message, cmdFilterAmount);
            });
        break;
    }
    case Param::TEMPS_ATTAQUE_VCF:
    case Param::TEMPS_DECAY_VCF:
    case Param::LEVEL_SUSTAIN_VCF:
    {
        // The filter contour releases as it decays.
        const float decayMs = vcfDecayCurve(v[Param::TEMPS_DECAY_VCF]);
        sendContour(0, vcfAttackCurve(v[Param::TEMPS_ATTAQUE_VCF]), decayMs, decayMs,
                    sustainCurve(v[Param::LEVEL_SUSTAIN_VCF]));
        break;
    }
    case Param::TEMPS_ATTAQUE_VCA:
    case Param::TEMPS_DECAY_VCA:
    case Param::LEVEL_SUSTAIN_VCA:
    {
        // The loudness decay at its very end holds the note: a negative third value.
        const float decay = v[Param::TEMPS_DECAY_VCA];
        const float decayMs = vcaDecayCurve(decay);
        sendContour(1, vcaAttackCurve(v[Param::TEMPS_ATTAQUE_VCA]), decayMs,
                    decay == 1.0f ? -decayMs : decayMs, sustainCurve(v[Param::LEVEL_SUSTAIN_VCA]));
        break;
    }
    case Param::LFO_RATE:
        sendLfo(v);
        break;
    default: // the six slot amounts
    {
        const int slot = id - Param::MODULATION01_AMOUNT;
        message.index = slot;
        message.amount = modAmountCurve(v[static_cast<Param::Id>(id)]);
        sendPerVoice(cmdModSlotAmount);
        break;
    }
    }
}

void ParameterDispatch::dispatchInternalParameter(int32_t id, const DispatchValues& v)
{
    switch (id)
    {
    case Param::ON_GLIDE:
    case Param::PEDAL_GLIDE:
        message.selector = onOff(v.on(Param::ON_GLIDE));
        message.switchOn = onOff(v.on(Param::PEDAL_GLIDE));
        engine.command(message, cmdGlidePedal);
        break;
    case Param::ON_RELEASE:
    case Param::PEDAL_RELEASE:
        message.selector = onOff(v.on(Param::ON_RELEASE));
        message.switchOn = onOff(v.on(Param::PEDAL_RELEASE));
        engine.command(message, cmdReleasePedal);
        break;
    case Param::A440_TONE:
        message.selector = onOff(v.on(Param::A440_TONE));
        engine.command(message, cmdA440Tone);
        break;
    case Param::ARP_MODE:
    case Param::ARP_SPEED:
    case Param::ARP_SYNC:
    case Param::ARP_HOLD:
    case Param::ARP_OCTAVE:
    case Param::ARP_PLAY:
    case Param::ARP_REPEAT:
        sendArpeggiator(v);
        break;
    case Param::ON_CHORUS:
    case Param::TYPE_CHORUS:
        sendChorus(v);
        break;
    case Param::ON_DELAI:
    case Param::SYNC_DELAI:
        sendDelayLine(v, cmdDelayLeft, Param::SPEED_DELAI_LEFT, Param::DEPTH_DELAI_LEFT);
        sendDelayLine(v, cmdDelayRight, Param::SPEED_DELAI_RIGHT, Param::DEPTH_DELAI_RIGHT);
        sendDelayMix(v);
        break;
    case Param::PITCH_BEND_COARSE:
    case Param::PITCH_BEND_ACTIF:
        message.selector = onOff(v.on(Param::PITCH_BEND_ACTIF));
        message.bend = v[Param::PITCH_BEND_COARSE];
        engine.command(message, cmdBendRange);
        break;
    case Param::TRAPPE_MODUL:
        applyModulationSwitch(v);
        break;
    case Param::FICHIER_MENU:
    case Param::BANQUE_MENU:
    case Param::INSTRUMENT_MENU:
        applySelection(id, v);
        break;
    case Param::RANGE_OSC1:
    case Param::WAVE_OSC1:
    case Param::ON_OSC1:
        sendOscillator(0, v);
        break;
    case Param::RANGE_OSC2:
    case Param::WAVE_OSC2:
    case Param::ACCORD_OSC2:
    case Param::ON_OSC2:
        sendOscillator(1, v);
        break;
    case Param::RANGE_OSC3:
    case Param::WAVE_OSC3:
    case Param::ACCORD_OSC3:
    case Param::ON_OSC3:
        sendOscillator(2, v);
        break;
    case Param::KEYB_OSC3:
    case Param::MODUL_OSC:
    case Param::MODUL_FILTRE:
        sendModSection(v);
        break;
    case Param::SYNCHRO_OSC1:
        message.syncOn = onOff(v.on(Param::SYNCHRO_OSC1));
        sendPerVoice(cmdOscSync);
        break;
    case Param::ON_NOISE:
    case Param::ON_ROSE:
        switchRoute(routeMemory.noiseConnected, v.on(Param::ON_NOISE), srcNoise, kNoiseMixerInput);
        message.selector = v.on(Param::ON_ROSE) ? kPinkNoise : kWhiteNoise;
        engine.command(message, cmdNoiseType);
        break;
    case Param::ON_EXT:
        routeExternalInput(v);
        break;
    case Param::KEYB_FOLLOW1_ON:
    case Param::KEYB_FOLLOW2_ON:
    {
        // Each switch tracks the keyboard by its own share: 4, 8, or both together 12.
        const bool first = v.on(Param::KEYB_FOLLOW1_ON);
        const bool second = v.on(Param::KEYB_FOLLOW2_ON);
        message.value = (first ? 4.0f : 0.0f) + (second ? 8.0f : 0.0f);
        message.selector = onOff(first || second);
        engine.command(message, cmdKeyTracking);
        break;
    }
    case Param::MODE_ZONE:
    case Param::MODE_LEGATO:
    case Param::POLY_ON:
    case Param::UNISSON_ON:
    case Param::NBR_VOIES:
    case Param::MIDI_CHANNEL:
        sendVoiceConfiguration(v);
        break;
    case Param::SOFT_DIST:
        message.switchOn = onOff(v.on(Param::SOFT_DIST));
        for (int channel = 0; channel < kSaturators; ++channel)
        {
            message.index = channel;
            engine.command(message, cmdSaturation);
        }
        sendMixerLevels(v);
        break;
    case Param::LFO_WAVE:
    case Param::LFO_SYNC:
        sendLfo(v);
        break;
    default:
        if (id >= Param::MODULATION01_OUTPUT && v.on(Param::TRAPPE_MODUL))
        {
            // Outputs (destinations) and inputs (sources) alternate, slot by slot.
            const int slot = (id - Param::MODULATION01_OUTPUT) / 2;
            const bool output = (id - Param::MODULATION01_OUTPUT) % 2 == 0;
            applySlotChoice(slot, output ? SlotEnd::Destination : SlotEnd::Source,
                            v[static_cast<Param::Id>(id)]);
        }
        // PARAM_FREQ_ECOUT sends nothing; a slot parameter while the slots are switched off
        // is only stored.
        break;
    }
}

void ParameterDispatch::sendPerVoice(EngineCommand command)
{
    forEachVoice(
        [&](int voice)
        {
            message.voice = voice;
            engine.command(message, command);
        });
}

void ParameterDispatch::sendContour(int32_t index, float attackMs, float decayMs, float releaseMs,
                                    float sustainLevel)
{
    message.index = index;
    message.attackMs = attackMs;
    message.decayMs = decayMs;
    message.releaseMs = releaseMs;
    message.contourExtra1 = 0.0f;
    message.contourExtra2 = 1.0f;
    message.sustainLevel = sustainLevel;
    sendPerVoice(cmdContour);
}

void ParameterDispatch::updateDetune(const DispatchValues& v)
{
    const auto steps =
        detuneCommands(v[Param::DETUNE_VOIES], v[Param::POLY_ON], v[Param::UNISSON_ON]);
    for (const DetuneCommand& step : steps)
    {
        message.fineRatio = step.fineRatio;
        engine.command(message, step.command);
    }
}

void ParameterDispatch::sendChorus(const DispatchValues& v)
{
    message.switchOn = onOff(v.on(Param::ON_CHORUS));
    message.shape = stepIndex(v[Param::TYPE_CHORUS], kThirds);
    message.rate = chorusRateCurve(v[Param::SPEED_CHORUS]);
    message.value = v[Param::DEPTH_CHORUS];
    message.mix = v[Param::DRY_WET_CHORUS];
    engine.command(message, cmdChorus);
}

void ParameterDispatch::sendDelayLine(const DispatchValues& v, EngineCommand command,
                                      Param::Id speed, Param::Id depth)
{
    const float s = v[speed];
    message.timeMs = delayTimeCurve(s);
    setTempoFields(message, v.on(Param::SYNC_DELAI), host.storedTempo(), tempoRatioCurve(s));
    message.amount = v[depth];
    message.switchOn = onOff(v.on(Param::ON_DELAI));
    engine.command(message, command);
}

void ParameterDispatch::sendDelayMix(const DispatchValues& v)
{
    message.switchOn = onOff(v.on(Param::ON_DELAI));
    message.value = v[Param::DRY_WET_DELAI];
    engine.command(message, cmdDelayMix);
}

void ParameterDispatch::sendLfo(const DispatchValues& v)
{
    const float rate = v[Param::LFO_RATE];
    lfoWaveFromValue(v[Param::LFO_WAVE], message);
    message.rate = lfoRateCurve(rate);
    setTempoFields(message, v.on(Param::LFO_SYNC), host.storedTempo(), tempoRatioCurve(rate));
    engine.command(message, cmdLfo);
}

void ParameterDispatch::sendArpeggiator(const DispatchValues& v)
{
    // Hold by thirds: off, held until a new chord, held; the order by fifths runs from the
    // top of the engine's list down.
    static constexpr int32_t kHoldByThird[kThirds] = {0, 2, 1};
    message.arpOn = onOff(v.on(Param::ARP_PLAY));
    message.arpHold = kHoldByThird[stepIndex(v[Param::ARP_HOLD], kThirds)];
    message.arpMode = kFifths - 1 - stepIndex(v[Param::ARP_MODE], kFifths);
    message.arpRepeats = stepIndex(v[Param::ARP_REPEAT], kFifths) + 1;
    message.arpOctaves = stepIndex(v[Param::ARP_OCTAVE], kFifths) + 1;
    // The speed knob turns up toward shorter periods.
    const float s = 1.0f - v[Param::ARP_SPEED];
    message.timeMs = delayTimeCurve(s);
    setTempoFields(message, v.on(Param::ARP_SYNC), host.storedTempo(), tempoRatioReversedCurve(s));
    engine.command(message, cmdArpeggiator);
}

void ParameterDispatch::sendModSection(const DispatchValues& v)
{
    message.modMix = v[Param::MIXE_MODULATION];
    message.oscModOn = onOff(v.on(Param::MODUL_OSC));
    message.selector = onOff(v.on(Param::MODUL_FILTRE));
    message.osc3KeyboardOn = onOff(v.on(Param::KEYB_OSC3));
    sendPerVoice(cmdModSection);
}

void ParameterDispatch::sendMixerLevels(const DispatchValues& v)
{
    // All five levels go out together: the saturator switch chooses their curve.
    float amounts[5];
    for (int channel = 0; channel < 5; ++channel)
        amounts[channel] = levelCurve(v[kMixerLevels[channel]], v[Param::SOFT_DIST]);
    forEachVoice(
        [&](int voice)
        {
            message.voice = voice;
            for (int channel = 0; channel < 5; ++channel)
            {
                message.index = channel;
                message.amount = amounts[channel];
                engine.command(message, cmdMixerLevel);
            }
        });
}

float ParameterDispatch::chooseWave(int oscillator, const DispatchValues& v, bool applyDefaults)
{
    const OscillatorParameters& p = kOscillatorParameters[oscillator];
    const float stored = v[p.width];
    float width = stored;
    if (oscillator < 2)
        oscWaveFromValue(v[p.wave], width, message, applyDefaults,
                         routeMemory.previousWave[oscillator]);
    else
        osc3WaveFromValue(v[p.wave], width, message, applyDefaults,
                          routeMemory.previousWave[oscillator]);
    // A sawtooth fixes its width, and a new waveform may bring its default width: the program
    // keeps what the engine is sent (the editor is not told).
    if (width != stored)
        storeValue(host.dispatchedProgram(), parameterSlot(p.width), width);
    return width;
}

void ParameterDispatch::sendWave(int oscillator, const DispatchValues& v, float width, int voice)
{
    // The engine writes the width it takes back into the message: the fields are filled anew
    // for every voice.
    const OscillatorParameters& p = kOscillatorParameters[oscillator];
    if (oscillator < 2)
        oscWaveFromValue(v[p.wave], width, message, false, 0.0f);
    else
        osc3WaveFromValue(v[p.wave], width, message, false, 0.0f);
    message.voice = voice;
    engine.command(message, p.waveCommand);
}

void ParameterDispatch::sendOscillator(int oscillator, const DispatchValues& v)
{
    const OscillatorParameters& p = kOscillatorParameters[oscillator];
    switchRoute(routeMemory.oscillatorConnected[oscillator], v.on(p.on), p.source, p.mixerInput);

    const float range = v[p.range];
    const float coarse = oscillator == 0 ? kOsc1Coarse : v[p.coarse];
    const float width = chooseWave(oscillator, v, !bulkResend);
    forEachVoice(
        [&](int voice)
        {
            if (oscillator < 2)
                oscRangeFromValue(range, coarse, message);
            else
                osc3RangeFromValue(range, coarse, message);
            message.voice = voice;
            engine.command(message, p.rangeCommand);
            sendWave(oscillator, v, width, voice);
        });
    routeMemory.previousWave[oscillator] = v[p.wave];
}

void ParameterDispatch::switchRoute(bool& connected, bool on, int32_t source, int32_t destination)
{
    if (on == connected)
        return;
    forEachVoice(
        [&](int voice)
        {
            if (on)
                engine.connectMod(source, destination, voice);
            else
                engine.disconnectMod(destination, source, voice);
        });
    connected = on;
}

void ParameterDispatch::routeExternalInput(const DispatchValues& v)
{
    // By thirds: nothing, the amplifier's second output fed back, the host's input.
    static constexpr ExternalFeed kFeedByThird[kThirds] = {
        ExternalFeed::None, ExternalFeed::AmpOutput, ExternalFeed::ExternalInput};
    const ExternalFeed wanted = kFeedByThird[stepIndex(v[Param::ON_EXT], kThirds)];
    const ExternalFeed old = routeMemory.externalFeed;
    if (wanted == old)
        return;
    auto sourceOf = [](ExternalFeed feed)
    { return feed == ExternalFeed::ExternalInput ? srcExternalIn : srcAmpOut2; };
    forEachVoice(
        [&](int voice)
        {
            if (old != ExternalFeed::None)
                engine.disconnectMod(kExternalMixerInput, sourceOf(old), voice);
            if (wanted != ExternalFeed::None)
                engine.connectMod(sourceOf(wanted), kExternalMixerInput, voice);
        });
    routeMemory.externalFeed = wanted;
}

void ParameterDispatch::sendVoiceConfiguration(const DispatchValues& v)
{
    // Legato by thirds: off, then the two legato kinds in the engine's numbering.
    static constexpr int32_t kLegatoByThird[kThirds] = {0, 2, 1};
    const int32_t countFromItem = voiceCountItem(v[Param::NBR_VOIES]);
    int32_t voiceMode;
    int32_t count;
    if (v.on(Param::POLY_ON))
    {
        voiceMode = 1;
        count = countFromItem;
    }
    else
    {
        // A stacking mode by the zone item: lowest, highest, or last key wins.
        const int32_t zone = truncateToInt(v[Param::MODE_ZONE]);
        voiceMode = zone == 0 ? 4 : (zone == 1 ? 5 : 6);
        count = v.on(Param::UNISSON_ON) ? countFromItem : 1;
    }

    updateDetune(v);
    message.count = count;
    engine.command(message, cmdVoiceCount);
    message.voiceMode = voiceMode;
    message.unison = kLegatoByThird[stepIndex(v[Param::MODE_LEGATO], kThirds)];
    engine.command(message, cmdVoiceMode);
    host.setMidiChannelFilter(truncateToInt(v[Param::MIDI_CHANNEL]));
}

void ParameterDispatch::applySelection(int32_t id, const DispatchValues& v)
{
    host.selectFromParameters(id, v[Param::FICHIER_MENU], v[Param::BANQUE_MENU],
                              v[Param::INSTRUMENT_MENU]);
}

void ParameterDispatch::applySlotChoice(int slot, SlotEnd end, float value)
{
    const bool output = end == SlotEnd::Destination;
    const int off = output ? kDestinationOff : kSourceOff;
    int choice = truncateToInt(value);
    if (choice < 0 || choice > off)
    {
        const int32_t id = Param::MODULATION01_OUTPUT + 2 * slot + (output ? 0 : 1);
        storeValue(host.dispatchedProgram(), parameterSlot(id), static_cast<float>(off));
        choice = off;
    }
    int32_t& current = output ? routeMemory.slotDestination[slot] : routeMemory.slotSource[slot];
    const int32_t chosen =
        choice == off ? kNoRoute : (output ? kSlotDestinations[choice] : kSlotSources[choice]);
    const int32_t slotOutput = srcModSlot1 + slot;
    const int32_t slotInput = dstModSlot1In + slot;
    // A current end of -1 disconnects the slot's output from every destination, or every
    // source from the slot's input.
    forEachVoice(
        [&](int voice)
        {
            if (output)
                engine.disconnectMod(current, slotOutput, voice);
            else
                engine.disconnectMod(slotInput, current, voice);
            if (chosen != kNoRoute)
                engine.connectMod(output ? slotOutput : chosen, output ? chosen : slotInput, voice);
        });
    current = chosen;
}

void ParameterDispatch::applyModulationSwitch(const DispatchValues& v)
{
    if (v.on(Param::TRAPPE_MODUL))
    {
        // Every slot is applied again from the program, in id order.
        for (int32_t id = Param::MODULATION01_OUTPUT; id <= Param::MODULATION06_INPUT; ++id)
            dispatchInternalParameter(id, v);
        return;
    }
    for (int slot = 0; slot < kModulationSlots; ++slot)
    {
        forEachVoice(
            [&](int voice)
            {
                engine.disconnectMod(routeMemory.slotDestination[slot], srcModSlot1 + slot, voice);
                engine.disconnectMod(dstModSlot1In + slot, kNoRoute, voice);
            });
        routeMemory.slotDestination[slot] = kNoRoute;
        routeMemory.slotSource[slot] = kNoRoute;
    }
}
