// The engine's numbered commands: each reads only its own slots of the message and changes the
// engine's fields or hands the values to a component through its settings record.

#include "SynthEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
// Oscillator ranges "Low", "32'", "16'", "8'", "4'" and "2'".
constexpr float kRangeFactors[6] = {1.0f / 128.0f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
constexpr float kDriftCoefficient = 2e-6f;

// A value that is not finite never reaches a table index or a float-to-int conversion: the
// command that would read it is ignored.
template <typename... Values> bool finite(Values... values)
{
    // One NaN or infinity among the arguments makes the whole result false, so a command guarded
    // with several values is applied with all of them or not at all.
    return (std::isfinite(values) && ...);
}
} // namespace

// Runs one command at once on the caller's thread of control and returns 0 on every path, so the
// result does not tell an applied command from an ignored one. The message is not const because
// oscillatorWave and arpeggiatorCommand write corrected values back into it.
int SynthEngine::command(EngineMessage& m, int code) noexcept
{
    if (!initialised)
        return 0;
    switch (code)
    {
    case cmdNoteEvent:
        // The note is only queued here; renderBlock takes queued notes as its first step, so a
        // note starts on a block boundary.
        noteQueue.push(m.selector, m.note, m.velocity);
        break;
    case cmdSampleRate:
        // A rate that is not a positive finite number would poison every coefficient.
        if (finite(m.sampleRate) && m.sampleRate > 0.0f)
            changeSampleRate(m.sampleRate);
        break;
    case cmdFilterCutoff:
        if (finite(m.cutoff, m.emphasis))
        {
            // Nothing is sent to the filter here. runVoiceControls multiplies the stored cutoff by
            // the voice's key tracking factor and passes the product on in each block the voice
            // runs.
            const int v = clampVoice(m.voice);
            voices.cutoffHz[v] = m.cutoff;
            voices.emphasis[v] = m.emphasis;
        }
        break;
    case cmdOsc1Range:
    case cmdOsc2Range:
    case cmdOsc3Range:
        // The subtraction turns three neighbouring codes into an oscillator index from 0 to 2, so
        // the codes of each group of three must stay consecutive and in this order. The fine and
        // wave groups rely on the same rule.
        oscillatorRange(code - cmdOsc1Range, m);
        break;
    case cmdOsc1Fine:
    case cmdOsc2Fine:
    case cmdOsc3Fine:
        if (finite(m.fineRatio))
            oscillatorFine(code - cmdOsc1Fine, m);
        break;
    case cmdOsc1Wave:
    case cmdOsc2Wave:
    case cmdOsc3Wave:
        if (finite(m.waveValue))
            oscillatorWave(code - cmdOsc1Wave, m);
        break;
    case cmdModSection:
        if (finite(m.modMix))
            modulationSection(m);
        break;
    case cmdVoiceCount:
        voiceCount(m);
        break;
    case cmdFilterAmount:
        if (finite(m.value))
        {
            // The settings records are fields of the engine, kept between commands and shared with
            // the render code. The code passed to set names the part being changed, and fields not
            // written here still hold what their last writer left.
            filterSettings.voice = clampVoice(m.voice);
            filterSettings.contourAmount = m.value;
            filter.set(filterSettings, fltSetContourAmount);
        }
        break;
    case cmdVolume:
        if (finite(m.amount))
        {
            ampSettings.voice = m.voice;
            ampSettings.volume = m.amount;
            amp.set(ampSettings, ampSetVolume);
        }
        break;
    case cmdModSlotAmount:
        if (finite(m.amount))
        {
            slotSettings.voice = m.voice;
            slotSettings.slot = m.index;
            slotSettings.amount = m.amount;
            modSlots.set(slotSettings, slotSetAmount);
        }
        break;
    case cmdGlideTime:
        if (finite(m.glideMs))
            glideTime(m);
        break;
    case cmdContour:
        if (finite(m.attackMs, m.decayMs, m.releaseMs, m.contourExtra1, m.contourExtra2,
                   m.sustainLevel))
            contour(m);
        break;
    case cmdKeyTracking:
        if (finite(m.value))
        {
            controls.keyTrackingOn = m.selector;
            controls.keyTrackingAmount = m.value;
        }
        break;
    case cmdChorus:
        if (finite(m.value, m.rate, m.mix))
            chorusSettingsCommand(m);
        break;
    case cmdKeyPressure:
        if (finite(m.pressure))
            keyPressure(m);
        break;
    case cmdVoiceMode:
        voiceMode(m);
        break;
    case cmdModWheel:
        if (finite(m.wheel))
            modWheel(m);
        break;
    case cmdPitchBend:
        // Only the target moves. smoothGlobalControls eases the bend itself toward it block by
        // block, so a coarse controller step does not become a jump in pitch.
        if (finite(m.bend))
            controls.bendTarget = m.bend;
        break;
    case cmdMixerLevel:
        if (finite(m.amount))
        {
            mixerSettings.voice = m.voice;
            mixerSettings.channel = m.index;
            mixerSettings.level = m.amount;
            mixer.set(mixerSettings, mixSetLevel);
        }
        break;
    case cmdArpeggiator:
        if (finite(m.tempo, m.noteValue, m.timeMs))
            arpeggiatorCommand(m);
        break;
    case cmdSustain:
        sustain(m);
        break;
    case cmdBendRange:
        if (finite(m.bend))
            bendRange(m);
        break;
    case cmdVoiceSpread:
        if (finite(m.fineRatio))
            voiceSpread(m);
        break;
    case cmdNoiseType:
        noiseSettings.noiseType = m.selector;
        noise.set(noiseSettings, noiseSetType);
        break;
    case cmdMasterTune:
        if (finite(m.fineRatio))
        {
            // Master tune is a factor in the cached product of each voice, so the products of all
            // voices are rebuilt, including those above the active count, which may become active
            // later.
            controls.masterTune = m.fineRatio;
            for (int v = 0; v < kNumVoices; ++v)
                updateFrequencyFactors(v);
        }
        break;
    case cmdGlidePedal:
        controls.glidePedal = m.switchOn;
        // While the pedal is assigned to glide, sustain() writes glideSwitch. When the assignment
        // ends, the selector supplies the switch position again, so the last pedal position does
        // not stay behind. The release pedal below works the same way.
        if (m.switchOn == 0)
            controls.glideSwitch = m.selector;
        break;
    case cmdReleasePedal:
        controls.releasePedal = m.switchOn;
        if (m.switchOn == 0)
            controls.releaseSwitch = m.selector;
        break;
    case cmdSaturation:
        // One switch drives both saturation stages: the mixer takes it together with a channel
        // index, the amplifier without one.
        mixerSettings.channel = m.index;
        mixerSettings.saturation = m.switchOn;
        mixer.set(mixerSettings, mixSetSaturation);
        ampSettings.saturation = m.switchOn;
        amp.set(ampSettings, ampSetSaturation);
        break;
    case cmdOscSync:
        // Stored per voice, but pitchOscillators passes it to the second oscillator only; the
        // other two are given 0.
        voices.syncMode[clampVoice(m.voice)] = m.syncOn;
        break;
    case cmdLfo:
        if (finite(m.rate, m.tempo, m.noteValue))
        {
            lfoSettings.rateHz = m.rate;
            lfoSettings.waveform = m.shape;
            lfoSettings.tempoSync = m.tempoSync;
            lfoSettings.tempo = m.tempo;
            lfoSettings.noteValue = m.noteValue;
            lfo.set(lfoSettings, lfoSetAll);
        }
        break;
    case cmdDelayMix:
        if (finite(m.value))
        {
            delaySettings.mix = m.value;
            delay.set(delaySettings, delaySetMix);
            const bool on = m.switchOn != 0;
            // Cleared only on the step from on to off. renderBlock does not run the delay while it
            // is off, so echoes still held in it would otherwise sound when it is next switched
            // on. Repeating "on" leaves running echoes alone.
            if (delayOn && !on)
                delay.clear();
            delayOn = on;
        }
        break;
    case cmdDelayRight:
        delayLine(m, delaySetRight);
        break;
    case cmdDelayLeft:
        delayLine(m, delaySetLeft);
        break;
    case cmdA440Tone:
        controls.referenceTone = m.selector;
        break;
    case cmdDrift:
        if (finite(m.fineRatio))
        {
            // Oscillators and filter get the same coefficient and amount, so one control moves
            // both: a value of 0.05 gives each an amount of 0.5.
            oscSettings.driftCoefficient = kDriftCoefficient;
            oscSettings.driftAmount = 10.0f * m.fineRatio;
            for (auto& bank : osc)
                bank.set(oscSettings, oscSetDrift);
            filterSettings.driftCoefficient = kDriftCoefficient;
            filterSettings.driftAmount = 10.0f * m.fineRatio;
            filter.set(filterSettings, fltSetDrift);
        }
        break;
    case cmdExpression:
        if (finite(m.wheel))
            controls.expressionTarget = m.wheel;
        break;
    // An unknown code is ignored and changes nothing.
    default:
        break;
    }
    return 0;
}

// Caches the product of a voice's four tuning factors for each oscillator; pitchOscillators reads
// only this product. Whoever changes a fine ratio, coarse ratio, detune or the master tune must
// call this afterwards, or the change stays unheard. A coarse ratio of 2 with a master tune of
// 1.01 and the others at 1 gives 2.02.
void SynthEngine::updateFrequencyFactors(int v) noexcept
{
    for (int k = 0; k < 3; ++k)
        voices.frequencyFactor[k][v] = voices.fineRatio[k][v] * voices.coarseRatio[k][v] *
                                       voices.detune[v] * controls.masterTune;
}

void SynthEngine::oscillatorRange(int k, const EngineMessage& m) noexcept
{
    const int v = clampVoice(m.voice);
    // The instrument sends ranges 0-5 and offsets -48-71; anything else is held at the nearest.
    const int range = std::clamp<int>(m.rangeIndex, 0, 5);
    // The bounds come from the table's own constants, so the lookup below stays inside the table
    // even if its size changes.
    const int coarse =
        std::clamp<int>(m.coarseIndex, EngineTables::kSemitoneLowest,
                        EngineTables::kSemitoneLowest + EngineTables::kSemitoneCount - 1);
    // Range index 2 contributes 0.5, so an offset whose ratio is 2 ends at 1.0. Index 0 divides by
    // 128 and takes the oscillator down to low-frequency rates.
    voices.coarseRatio[k][v] = tables.semitoneRatio(coarse) * kRangeFactors[range];
    updateFrequencyFactors(v);
    if (k == 2)
        voices.osc3LowFrequency[v] = range == 0 ? 1 : 0;
    oscSettings.sharedVoice = m.switchOn;
    osc[k].set(oscSettings, oscSetShared);
}

void SynthEngine::oscillatorFine(int k, const EngineMessage& m) noexcept
{
    const int v = clampVoice(m.voice);
    voices.fineRatio[k][v] = m.fineRatio;
    updateFrequencyFactors(v);
}

void SynthEngine::oscillatorWave(int k, EngineMessage& m) noexcept
{
    const int v = clampVoice(m.voice);
    // The limit is written back into the message too: a request of 1.2 leaves 0.99 both there and
    // in the voice. The stored value reaches the oscillator through pitchOscillators, while the
    // waveform mix below is sent at once.
    m.waveValue = std::clamp(m.waveValue, 0.0f, 0.99f);
    voices.wave[k][v] = m.waveValue;
    oscSettings.voice = v;
    oscSettings.saw = m.waveMix[0];
    oscSettings.pulse = m.waveMix[1];
    oscSettings.triangle = m.waveMix[2];
    // The first two oscillators take the fourth mix value as saw-triangle; the third has an
    // inverted saw switch instead. The field that does not apply is set to 0 because all three
    // banks share one record and would otherwise inherit the previous oscillator's value.
    if (k < 2)
    {
        oscSettings.sawTriangle = m.waveMix[3];
        oscSettings.invertedSaw = 0;
    }
    else
    {
        oscSettings.sawTriangle = 0;
        oscSettings.invertedSaw = m.switchOn;
    }
    osc[k].set(oscSettings, oscSetWaves);
}

void SynthEngine::modulationSection(const EngineMessage& m) noexcept
{
    const int v = clampVoice(m.voice);
    // The mix is one value for the whole engine, while the three switches below belong to the
    // voice.
    controls.modMix = m.modMix;
    voices.filterModOn[v] = m.selector;
    voices.osc3KeyboardOn[v] = m.osc3KeyboardOn;
    voices.oscModOn[v] = m.oscModOn;
    // Both routing calls receive only the voice number, so the new switches must be stored before
    // them.
    routeModSection(v);
    routeBend(v);
}

void SynthEngine::voiceCount(const EngineMessage& m) noexcept
{
    // A count of 0 or less would leave no voice to play: it counts as one.
    activeVoices = std::clamp<int>(m.count, 1, kNumVoices);
    // Each component with per-voice work is told the count through its own record, and a new one
    // of that kind must be added here. Both contours share a record, so it is filled once and sent
    // twice. The keys are released last, when every component already knows the new count.
    oscSettings.voiceCount = activeVoices;
    for (auto& bank : osc)
        bank.set(oscSettings, oscSetVoiceCount);
    filterSettings.voiceCount = activeVoices;
    filter.set(filterSettings, fltSetVoiceCount);
    contourSettings.voiceCount = activeVoices;
    filterContour.set(contourSettings, contourSetVoiceCount);
    loudnessContour.set(contourSettings, contourSetVoiceCount);
    mixerSettings.voiceCount = activeVoices;
    mixer.set(mixerSettings, mixSetVoiceCount);
    ampSettings.voiceCount = activeVoices;
    amp.set(ampSettings, ampSetVoiceCount);
    slotSettings.voiceCount = activeVoices;
    modSlots.set(slotSettings, slotSetVoiceCount);
    lfoSettings.voiceCount = activeVoices;
    lfo.set(lfoSettings, lfoSetVoiceCount);
    releaseAllKeys();
}

void SynthEngine::glideTime(const EngineMessage& m) noexcept
{
    // A time of zero turns glide off; a negative one would make the glide overshoot, so it
    // counts as zero.
    if (m.glideMs <= 0.0f)
    {
        // A coefficient of exactly 1 is the mark for "no glide" that glideFrequency tests.
        controls.glideCoefficient = 1.0f;
        controls.glideSlew = 1.0f;
        controls.glideTimeMs = 0.0f;
    }
    else
    {
        controls.glideTimeMs = m.glideMs;
        // With 48 samples per millisecond, a 100 ms glide gives 1 - exp(-1 / 4800), about 0.00021.
        // The time must be above zero here, which the branch ensures.
        controls.glideCoefficient = 1.0f - std::exp(-1.0f / (m.glideMs * samplesPerMs));
        // 100 ms gives 2000. glideFrequency uses the same scale for a modulated time, dividing the
        // 127-note span by 20 times the milliseconds.
        controls.glideSlew = 20.0f * m.glideMs;
    }
    controls.glideSwitch = m.selector;
}

void SynthEngine::contour(const EngineMessage& m) noexcept
{
    contourSettings.voice = m.voice;
    contourSettings.attackMs = m.attackMs;
    contourSettings.decayMs = m.decayMs;
    // The release time and the two extra values go into neutrally named fields; their order here
    // must match the order in which the contour generator reads them.
    contourSettings.thirdValue = m.releaseMs;
    contourSettings.fourthValue = m.contourExtra1;
    contourSettings.fifthValue = m.contourExtra2;
    contourSettings.sustainLevel = m.sustainLevel;
    // An index of 0 or below selects the filter contour, any positive one the loudness contour.
    // One record serves both, so every field is filled before set is called.
    ContourGenerator& target = m.index <= 0 ? filterContour : loudnessContour;
    target.set(contourSettings, contourSetTimes);
}

void SynthEngine::chorusSettingsCommand(const EngineMessage& m) noexcept
{
    chorusSettings.type = m.shape;
    chorusSettings.speedHz = m.rate;
    chorusSettings.depth = m.value;
    // The message supplies type, speed, depth and mix; these three values are fixed for every
    // chorus type.
    chorusSettings.offsetHz = 0.02f;
    chorusSettings.offsetScale = 0.25f;
    chorusSettings.delayScaleMs = 20.0f;
    chorusSettings.wetMix = m.mix;
    chorus.set(chorusSettings, chorusSetAll);
    const bool on = m.switchOn != 0;
    // As with the delay, the effect is emptied only when it goes from on to off, so old sound does
    // not return with the next switch on.
    if (chorusOn && !on)
        chorus.clear();
    chorusOn = on;
}

// A negative note addresses every playing voice; otherwise each voice playing that note gets the
// pressure, so two voices on one key both follow. Idle voices are left out, which keeps their
// target at zero as resting() expects.
void SynthEngine::keyPressure(const EngineMessage& m) noexcept
{
    for (int v = 0; v < kNumVoices; ++v)
        if (voices.state[v] == kVoicePlaying && (m.note < 0 || voices.note[v] == m.note))
            voices.pressureTarget[v] = m.pressure;
}

void SynthEngine::voiceMode(const EngineMessage& m) noexcept
{
    // The mode is held to 0-6 because the test below treats 4 and above as stacking.
    controls.voiceMode = std::clamp<int32_t>(m.voiceMode, 0, 6);
    controls.legatoMode = m.unison;
    // The stacking modes, and any mode with fewer than four voices, render every voice so that
    // a voice handed from key to key keeps its state.
    const bool mono = controls.voiceMode >= 4 || activeVoices < 4;
    // Mode 2 with eight voices gives 0, with three voices 1. While this is 1, resting() and
    // prepareVoice no longer skip idle voices.
    controls.monoHandling = mono ? 1 : 0;
    for (auto& bank : osc)
        bank.set(oscSettings, mono ? oscMonoHandling : oscPolyHandling);
    mixer.set(mixerSettings, mono ? mixMonoHandling : mixPolyHandling);
    filter.set(filterSettings, mono ? fltMonoHandling : fltPolyHandling);
}

void SynthEngine::modWheel(const EngineMessage& m) noexcept
{
    const float stored = controls.wheelTarget;
    // True when the wheel leaves zero or returns to it: 0 to 0.3 and 0.5 to 0 count, 0.3 to 0.5
    // does not. Only then is the modulation section rerouted for every voice.
    const bool crossesZero =
        (stored == 0.0f && m.wheel != stored) || (m.wheel == 0.0f && stored != m.wheel);
    // Stored before the rerouting, which receives only a voice number and not the new wheel value.
    controls.wheelTarget = m.wheel;
    if (crossesZero)
        for (int v = 0; v < kNumVoices; ++v)
            routeModSection(v);
    for (int v = 0; v < kNumVoices; ++v)
        applyWheelCurve(v, m.wheel);
}

void SynthEngine::arpeggiatorCommand(EngineMessage& m) noexcept
{
    arp.settings.hold = m.arpHold;
    if (m.tempoSync != 0)
    {
        // A tempo of 0 would divide by zero below, so 120 takes its place, in the message as well.
        if (m.tempo == 0.0f)
            m.tempo = 120.0f;
        // A positive note value divides the beat and a negative one multiplies it: at 120, a value
        // of 4 gives 60000 / 480 = 125 ms, and -2 gives 1000 ms.
        arp.settings.periodMs = m.noteValue >= 0.0f ? 60000.0f / (m.noteValue * m.tempo)
                                                    : -m.noteValue * 60000.0f / m.tempo;
    }
    else
    {
        arp.settings.periodMs = m.timeMs;
    }
    arp.settings.octaves = m.arpOctaves;
    arp.settings.repeats = m.arpRepeats;
    arp.settings.mode = m.arpMode;
    // Only a real change of the on switch clears queued notes, arpeggiator and keys, so that no
    // note started in one mode is left sounding in the other. Changing tempo, octaves or mode does
    // not cut the notes being played.
    if (m.arpOn != arp.settings.on)
    {
        arp.settings.on = m.arpOn;
        noteQueue.clear();
        arp.clear();
        releaseAllKeys();
    }
}

// The pedal can be assigned to glide, release or both, and acts as sustain only when it has
// neither assignment. In the assigned cases the sustain flag is forced to 0, which also ends a
// hold left from before the assignment.
void SynthEngine::sustain(const EngineMessage& m) noexcept
{
    if (controls.glidePedal != 0)
        controls.glideSwitch = m.selector;
    if (controls.releasePedal != 0)
        controls.releaseSwitch = m.selector;
    const bool pedalIsSustain = controls.glidePedal == 0 && controls.releasePedal == 0;
    controls.sustain = pedalIsSustain ? m.selector : 0;
    filterContour.setSustainHold(controls.sustain);
    loudnessContour.setSustainHold(controls.sustain);
}

void SynthEngine::bendRange(const EngineMessage& m) noexcept
{
    // The routing choice is stored before routeBend runs, as that call is given only the voice. In
    // this command m.bend carries the range, not a bend position as in cmdPitchBend.
    controls.bendRouting = m.selector;
    for (int v = 0; v < kNumVoices; ++v)
        routeBend(v);
    oscSettings.bendRangeOctaves = m.bend;
    for (auto& bank : osc)
        bank.set(oscSettings, oscSetBendRange);
}

void SynthEngine::voiceSpread(const EngineMessage& m) noexcept
{
    const float s = m.fineRatio;
    for (int v = 0; v < kNumVoices; ++v)
    {
        // One fresh chaos value per voice feeds both its detune and its panning. The sequence
        // moves on with each call, so sending the same spread twice gives slightly different
        // voices.
        const double x = advanceChaos();
        // Detune grows with the voice number: at a spread of 1, voice 4 gets 1 + 4 / 32 * 0.22 =
        // 1.0275 plus the small chaos term. Voice 0 gets the chaos term alone.
        voices.detune[v] = 1.0f + static_cast<float>(v) * (1.0f / 32.0f) * s * 0.22f +
                           static_cast<float>(x * 1e-4);
        // The 0.01 keeps a little stereo width at a spread of 0. At a spread of 1 the factor is
        // 0.11, so a chaos value of 0.5 pans to 0.555 and 0.445; the two sides add up to 1.
        const float d = 0.1f * s + 0.01f;
        voices.panLeft[v] = static_cast<float>(0.5 + d * x);
        voices.panRight[v] = static_cast<float>(0.5 - d * x);
        updateFrequencyFactors(v);
    }
}

// Both delay lines share one record, and the code says which side takes it. The feedback arrives
// in m.amount.
void SynthEngine::delayLine(const EngineMessage& m, DelayCode code) noexcept
{
    // The tempo comes from the host unchecked; the delay itself treats one that is not a
    // positive number as sync off, so the time in milliseconds and the feedback still apply.
    if (!finite(m.timeMs, m.noteValue, m.amount))
        return;
    delaySettings.timeMs = m.timeMs;
    delaySettings.noteValue = m.noteValue;
    delaySettings.feedback = m.amount;
    delaySettings.tempoSync = m.tempoSync;
    delaySettings.tempo = m.tempo;
    delay.set(delaySettings, code);
}
