// One engine block: the order of these steps sets the latency of every route, so it must not
// change.

#include "SynthEngine.h"

#include "simd/InstructionSets.h"
#include "simd/Vectors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kSemitone = 1.0594630943592953f; // 2^(1/12)
constexpr float kReferenceHz = 440.0f;
constexpr float kReferenceLevel = 0.25f;
constexpr float kVoiceSumGain = 0.25f;
// At this note key tracking has a factor of 1 whatever its amount, and the keyboard source reads
// 0.
constexpr int kKeyTrackCentreNote = 41;

using simd::flushed;

using simd::Float4;
using simd::Float8;

// Samples [n, n + width) of the voice sum: the run of both sides stays in registers while
// every voice adds into it, in voice order, as the sample-by-sample sum would.
template <typename Run>
[[gnu::always_inline]] inline void addRun(const float* const* outputs, const float* gainsLeft,
                                          const float* gainsRight, int count, float* left,
                                          float* right, int n) noexcept
{
    Run l, r;
    // Copying with memcpy lets the run start at any sample offset, since it asks for no vector
    // alignment of the buffers.
    std::memcpy(&l, left + n, sizeof l);
    std::memcpy(&r, right + n, sizeof r);
    for (int i = 0; i < count; ++i)
    {
        Run out;
        std::memcpy(&out, outputs[i] + n, sizeof out);
        l += out * gainsLeft[i];
        r += out * gainsRight[i];
    }
    std::memcpy(left + n, &l, sizeof l);
    std::memcpy(right + n, &r, sizeof r);
}

// Adds every voice's block, times its gains, into the two sides. Built for AVX2 as well as the
// x86-64 baseline; the loader picks what the processor has.
TESSAPHON_CLONES(avx2)
void addVoices(const float* const* outputs, const float* gainsLeft, const float* gainsRight,
               int count, float* left, float* right, int block) noexcept
{
    // Each loop carries on at the n where the one before stopped: a block of 22 samples is done as
    // two runs of eight, one of four and two single samples.
    int n = 0;
    for (; n + 8 <= block; n += 8)
        addRun<Float8>(outputs, gainsLeft, gainsRight, count, left, right, n);
    for (; n + 4 <= block; n += 4)
        addRun<Float4>(outputs, gainsLeft, gainsRight, count, left, right, n);
    for (; n < block; ++n)
        for (int i = 0; i < count; ++i)
        {
            left[n] += outputs[i][n] * gainsLeft[i];
            right[n] += outputs[i][n] * gainsRight[i];
        }
}

// One-pole step toward a target: value - (value - target) * c, flushed near zero.
float smoothToward(float value, float target, float c)
{
    // With a coefficient of 0.1, a value at 0 heading for 1 goes to 0.1, then 0.19; a coefficient
    // of 1 lands on the target at once. The flush keeps a decay toward zero from lingering in
    // denormal numbers, which are slow to compute with.
    return flushed(value - (value - target) * c);
}
} // namespace

void SynthEngine::renderBlock() noexcept
{
    if (!initialised)
        return;

    // Queued notes come first so that the contours, voice controls and components below already
    // work with them in this block.
    playQueuedNotes();
    advancePhraseClock();
    runArpeggiator();
    readExternalInput();

    // The contours run before runVoiceControls because resting() and prepareVoice read the
    // loudness stage to decide whether a voice has ended.
    filterContour.setReleaseSwitch(controls.releaseSwitch != 0 ? 1 : 0);
    filterContour.process();
    loudnessContour.setReleaseSwitch(controls.releaseSwitch != 0 ? 1 : 0);
    loudnessContour.process();

    smoothGlobalControls();
    runVoiceControls();
    processComponents();

    // The block is written at outputFill, so both buffers must have room for a full block beyond
    // it.
    float* left = outputLeft.data() + outputFill;
    float* right = outputRight.data() + outputFill;
    // The voice sum adds to what is there, so the block must start at zero. The reference tone
    // assigns its samples instead of adding them, so it has to come after the clearing and before
    // the voices.
    fillBlock(left, block, 0.0f);
    fillBlock(right, block, 0.0f);
    if (controls.referenceTone == 1)
        writeReferenceTone(left, right);
    sumVoices(left, right);

    // Both effects work in place on the finished mix. The chorus comes first, so the delay repeats
    // the chorused sound.
    if (chorusOn)
        chorus.process(left, right);
    if (delayOn)
        delay.process(left, right);

    for (int v = 0; v < activeVoices; ++v)
    {
        // The copy keeps the gates as they stood during this block. The three event flags are then
        // dropped so that each acts in one block only; anything else in the gate record carries
        // over.
        blockGates[v] = gateEvents[v];
        gateEvents[v].retrigger = 0;
        gateEvents[v].steal = 0;
        gateEvents[v].released = 0;
    }
    ++renderedBlocks;
}

void SynthEngine::readExternalInput() noexcept
{
    // The history moves on in every block, with or without input, so that earlier blocks stay in
    // step with the engine.
    externalIn.shiftHistory();
    float* data = externalIn.block();
    if (!externalActive)
    {
        fillBlock(data, block, 0.0f);
        return;
    }
    // The difference of the two positions is the number of samples waiting. With 50 waiting and a
    // block of 64 nothing is taken, and the 50 stay in place until the rest arrives.
    if (externalWrite - externalRead >= block)
    {
        std::memcpy(data, externalFifo.data() + externalRead,
                    static_cast<std::size_t>(block) * sizeof(float));
        externalRead += block;
        // One full block ends the count of short ones, so a later gap is bridged again.
        externalShortBlocks = 0;
        return;
    }
    // The FIFO ran short: one block repeats to bridge a brief under-run; a host that has stopped
    // passing input is heard as silence, not as the last block buzzing on forever.
    if (++externalShortBlocks > 1)
        fillBlock(data, block, 0.0f);
}

void SynthEngine::smoothGlobalControls() noexcept
{
    Controls& c = controls;
    c.wheel = smoothToward(c.wheel, c.wheelTarget, c.wheelCoefficient);
    c.expression = smoothToward(c.expression, c.expressionTarget, c.wheelCoefficient);
    // The speed depends on the remaining distance: a bend from 0 to 1 starts with the fast
    // coefficient and changes to the slow one once it is within 0.5 of the target.
    const float bendCoefficient =
        std::fabs(c.bend - c.bendTarget) <= 0.5f ? c.bendSlowCoefficient : c.bendFastCoefficient;
    c.bend = smoothToward(c.bend, c.bendTarget, bendCoefficient);
    // These sources carry one value per block, in the first sample, which is where sumFirstSamples
    // takes its inputs from.
    wheelSource.block()[0] = c.wheel;
    expressionSource.block()[0] = c.expression;
    bendSource.block()[0] = c.bend;
}

[[gnu::always_inline]] inline bool SynthEngine::resting(int v) const noexcept
{
    // What prepareVoice would leave as it is and answer false for.
    const int32_t stage = loudnessContour.stage(v);
    // This must stay in step with prepareVoice: any further state that method resets for an ended
    // voice has to be tested here too. A voice still marked as playing is not resting, because it
    // needs one more pass to be set idle.
    return (stage == kStageFinished || stage == kStageIdle) && voices.state[v] != kVoicePlaying &&
           voices.sourcesCleared[v] && controls.monoHandling == 0 && voices.pressure[v] == 0.0f &&
           voices.pressureTarget[v] == 0.0f && voices.velocity[v] == 0.0f;
}

void SynthEngine::runVoiceControls() noexcept
{
    // Voices left above a reduced count still run until they end, though they are not summed.
    int highestPlaying = -1;
    for (int v = 0; v < kNumVoices; ++v)
        if (voices.state[v] == kVoicePlaying)
            highestPlaying = v;
    // With four active voices and voice 6 still sounding, the loop covers 0 to 6; idle voices in
    // between are passed over by the test inside.
    const int voiceCount = std::max(activeVoices, highestPlaying + 1);

    for (int v = 0; v < voiceCount; ++v)
    {
        if (resting(v) || !prepareVoice(v))
            continue;

        // This call also moves glideNote, so it must come before the key tracking below, which
        // then follows the gliding pitch and not the key's final note.
        const float frequencyHz = glideFrequency(v);
        pitchOscillators(v, frequencyHz);

        const float g = voices.glideNote[v];
        // Tracking is in semitones scaled by amount / 12: twelve notes above the centre, an amount
        // of 12 gives 2, doubling the cutoff, and an amount of 1 gives about 1.06.
        voices.keyTrackFactor[v] = controls.keyTrackingOn != 0
                                       ? std::pow(kSemitone, (g - kKeyTrackCentreNote) *
                                                                 controls.keyTrackingAmount / 12.0f)
                                       : 1.0f;
        // One octave above the centre note gives 0.2222, one octave below -0.2222.
        keyboardSource[v].block()[0] = (g - kKeyTrackCentreNote) * 0.22222222f / 12.0f;

        filterSettings.voice = v;
        // Sent in every block the voice runs, since the tracking factor can move with a glide even
        // when no command has changed the cutoff.
        filterSettings.cutoffHz = voices.cutoffHz[v] * voices.keyTrackFactor[v];
        filterSettings.emphasis = voices.emphasis[v];
        filter.set(filterSettings, fltSetCutoff);
        filterSettings.voiceState = voices.state[v];
        filter.set(filterSettings, fltSetVoiceState);

        noiseSettings.voice = v;
        noiseSettings.voiceState = voices.state[v];
        noise.set(noiseSettings, noiseSetVoiceState);

        const float mixModulation = modMixInputs[v].sumFirstSamples();
        // Modulation scales the mix by powers of ten: 0.5 multiplies it by 10, -0.5 divides it by
        // 10. The field is rewritten for each voice, so it is valid only within this pass of the
        // loop.
        controls.voiceModMix = mixModulation != 0.0f
                                   ? std::pow(10.0f, 2.0f * mixModulation) * controls.modMix
                                   : controls.modMix;
        mixerSettings.voice = v;
        mixerSettings.channel = 5;
        // The two channels share the mix between them: an unmodulated mix of 0.3 sets channel 5 to
        // 0.7 and channel 6 to 0.3.
        mixerSettings.level = 1.0f - controls.voiceModMix;
        mixer.set(mixerSettings, mixSetLevel);
        mixerSettings.channel = 6;
        mixerSettings.level = controls.voiceModMix;
        mixer.set(mixerSettings, mixSetLevel);

        const float wheelModulation = wheelAmountInputs[v].sumFirstSamples();
        // The modulation shifts the wheel position before the curve: 0.2 on a wheel at 0.5 is
        // looked up at 0.7.
        if (wheelModulation != 0.0f)
            applyWheelCurve(v, wheelModulation + controls.wheelTarget);
    }
}

// Brings a voice's state into line with its loudness contour and returns whether the voice needs
// the rest of the controls. In the block where a voice ends it still returns true, so the
// components receive the idle state once; from the next block on it returns false, unless mono
// handling keeps every voice running.
bool SynthEngine::prepareVoice(int v) noexcept
{
    const int32_t stage = loudnessContour.stage(v);
    if (stage == kStageFinished || stage == kStageIdle)
    {
        const bool justEnded = voices.state[v] == kVoicePlaying;
        if (justEnded)
        {
            voices.state[v] = kVoiceIdle;
            contourSettings.voice = v;
            // Both contours are forced idle together, so a filter contour with a longer release
            // does not run on after the voice has ended.
            filterContour.set(contourSettings, contourForceIdle);
            loudnessContour.set(contourSettings, contourForceIdle);
        }
        voices.pressure[v] = 0.0f;
        voices.pressureTarget[v] = 0.0f;
        voices.velocity[v] = 0.0f;
        // An idle voice's sources stay silent once cleared, until a note writes them.
        if (!voices.sourcesCleared[v])
        {
            keyboardSource[v].zero();
            velocitySource[v].zero();
            pressureSource[v].zero();
        }
        if (!justEnded && controls.monoHandling == 0)
        {
            voices.sourcesCleared[v] = true;
            return false;
        }
    }
    else
    {
        voices.state[v] = kVoicePlaying;
    }
    // A voice that goes on from here may have its sources written again, so the next idle block
    // has to clear them.
    voices.sourcesCleared[v] = false;

    voices.pressure[v] =
        smoothToward(voices.pressure[v], voices.pressureTarget[v], controls.pressureCoefficient);
    pressureSource[v].block()[0] = voices.pressure[v];

    setVoiceState(v, voices.state[v]);
    return true;
}

// Passes the state to LFO, amplifier, mixer and modulation slots. Filter and noise get it in
// runVoiceControls, the oscillators in pitchOscillators.
void SynthEngine::setVoiceState(int v, int32_t state) noexcept
{
    lfoSettings.voice = v;
    lfoSettings.voiceState = state;
    lfo.set(lfoSettings, lfoSetVoiceState);
    ampSettings.voice = v;
    ampSettings.voiceState = state;
    amp.set(ampSettings, ampSetVoiceState);
    mixerSettings.voice = v;
    mixerSettings.voiceState = state;
    mixer.set(mixerSettings, mixSetVoiceState);
    slotSettings.voice = v;
    slotSettings.voiceState = state;
    modSlots.set(slotSettings, slotSetVoiceState);
}

float SynthEngine::glideFrequency(int v) noexcept
{
    float coefficient = controls.glideCoefficient;
    float step = voices.glideStep[v];
    const float modulation = glideInputs[v].sumFirstSamples();
    if (modulation != 0.0f)
    {
        // Modulation works in milliseconds: 0.1 adds 500 ms to the glide time, and a negative
        // value shortens it.
        const float timeMs = controls.glideTimeMs + 5000.0f * modulation;
        if (timeMs <= 0.0f)
        {
            // A coefficient of exactly 1 makes the test below skip the glide. Modulation of -0.2
            // on a 1000 ms glide comes to 0 ms, so the voice goes straight to its own frequency.
            coefficient = 1.0f;
            step = 127.0f;
        }
        else
        {
            coefficient = 1.0f - std::exp(-1.0f / (timeMs * samplesPerMs));
            // At 500 ms the step is 127 / 10000, about 0.013 notes per block.
            step = 127.0f / (20.0f * timeMs);
        }
    }

    const int32_t note = voices.note[v];
    float& g = voices.glideNote[v];
    // The coefficient only decides whether there is a glide; its speed comes from the step.
    if (coefficient != 1.0f && controls.glideSwitch != 0)
    {
        if (note > 0)
        {
            const float target = static_cast<float>(note);
            // The glide moves by equal steps in notes, and min and max stop it at the target: from
            // 60 to 62 with a step of 0.75 it passes 60.75 and 61.5, then holds 62.
            g = g < target ? std::min(g + step, target) : std::max(g - step, target);
        }
        const float clamped = std::clamp(g, 0.0f, 127.0f);
        const int i = static_cast<int>(clamped);
        const float fraction = clamped - static_cast<float>(i);
        // At note 127 there is no higher entry, so the upper index stays on the last one.
        // Elsewhere the frequency is mixed linearly: 60.25 takes three quarters of note 60 and one
        // quarter of note 61.
        const int upper = std::min(i + 1, 127);
        return kNoteFrequencies[i] * (1.0f - fraction) + kNoteFrequencies[upper] * fraction;
    }
    // The glide position follows the key even without glide, so key tracking stays right and a
    // glide switched on later starts from the last note.
    if (note > 0)
        g = static_cast<float>(note);
    return voices.baseHz[v];
}

void SynthEngine::pitchOscillators(int v, float frequencyHz) noexcept
{
    oscSettings.voice = v;
    oscSettings.voiceState = voices.state[v];

    oscSettings.frequencyHz = frequencyHz * voices.frequencyFactor[0][v];
    oscSettings.waveValue = voices.wave[0][v];
    oscSettings.syncMode = 0;
    // The second oscillator reuses this 0, as all three banks are fed from one record. Changing
    // the order of the three groups means setting each field again.
    oscSettings.lowFrequency = 0;
    osc[0].set(oscSettings, oscSetPitch);

    oscSettings.frequencyHz = frequencyHz * voices.frequencyFactor[1][v];
    oscSettings.waveValue = voices.wave[1][v];
    oscSettings.syncMode = voices.syncMode[v];
    osc[1].set(oscSettings, oscSetPitch);

    // With the keyboard off, the third oscillator starts from a fixed frequency, but its range,
    // fine tuning, detune and master tune still apply through the factor.
    const float osc3Hz = voices.osc3KeyboardOn[v] != 0 ? frequencyHz : kOsc3FixedHz;
    oscSettings.frequencyHz = osc3Hz * voices.frequencyFactor[2][v];
    oscSettings.waveValue = voices.wave[2][v];
    oscSettings.syncMode = 0;
    oscSettings.lowFrequency = voices.osc3LowFrequency[v];
    osc[2].set(oscSettings, oscSetPitch);
}

void SynthEngine::applyWheelCurve(int voice, float amount) noexcept
{
    float depth;
    if (amount >= 1.0f)
        depth = 1.0f;
    else if (!(amount >= 0.0f))
        depth = 0.0f;
    else
    {
        // The earlier branches leave only amounts from 0 to below 1, and a NaN has gone to depth
        // 0, so the index is 0 to 9 and the curve needs eleven entries. An amount of 0.37 mixes
        // 0.3 of entry 3 with 0.7 of entry 4.
        const int i = static_cast<int>(10.0f * amount);
        const float f = 10.0f * amount - static_cast<float>(i);
        depth = kWheelCurve[i] * (1.0f - f) + f * kWheelCurve[i + 1];
    }
    filterSettings.voice = voice;
    filterSettings.modDepth = depth;
    filter.set(filterSettings, fltSetModDepth);
    oscSettings.voice = voice;
    oscSettings.modDepth = depth;
    for (auto& bank : osc)
        bank.set(oscSettings, oscSetModDepth);
}

void SynthEngine::processComponents() noexcept
{
    lfo.process();
    noise.process();
    osc[2].process();
    if (pairedBanks)
    {
        // Both branches run the first two banks at the same point, after the third and before the
        // mixer; the flag only chooses between one joint call and two single ones.
        OscillatorBank::processPair(osc[0], osc[1]);
    }
    else
    {
        osc[0].process();
        osc[1].process();
    }
    mixer.process();
    modSlots.process();
    filter.process();
    amp.process();
}

void SynthEngine::writeReferenceTone(float* left, float* right) noexcept
{
    const float* sine = tables.sineTable.data();
    const float increment = kReferenceHz * EngineTables::kSineCount / rate;
    float p = controls.referencePhase;
    for (int n = 0; n < block; ++n)
    {
        p += increment;
        // The wrap comes as soon as p passes the last entry, so p can land between -1 and 0. At
        // -0.5 the cast gives index 0 and a fraction of -0.5, which extends the first segment
        // backwards instead of reading before the table.
        while (p > EngineTables::kSineCount - 1)
            p -= EngineTables::kSineCount;
        const int i = static_cast<int>(p);
        const float q = p - static_cast<float>(i);
        const float sample = kReferenceLevel * (q * sine[i + 1] + (1.0f - q) * sine[i]);
        left[n] = sample;
        right[n] = sample;
    }
    // Keeping the phase lets the next block carry on where this one ended, without a click at the
    // boundary.
    controls.referencePhase = p;
}

void SynthEngine::sumVoices(float* __restrict left, float* __restrict right) noexcept
{
    const float* outputs[kNumVoices];
    float gainsLeft[kNumVoices];
    float gainsRight[kNumVoices];
    int count = 0;
    for (int v = 0; v < activeVoices; ++v)
    {
        // Only playing voices are packed into the arrays, in voice order, so the sum below needs
        // no test per sample. If none plays, count is 0 and the block stays as it was.
        if (voices.state[v] != kVoicePlaying)
            continue;
        outputs[count] = voices.output[v];
        // A voice panned to 0.5 reaches each side with 0.25 * 0.5 = 0.125 of its level.
        gainsLeft[count] = kVoiceSumGain * voices.panLeft[v];
        gainsRight[count] = kVoiceSumGain * voices.panRight[v];
        ++count;
    }
    if (!plainVoiceSum)
    {
        addVoices(outputs, gainsLeft, gainsRight, count, left, right, block);
        return;
    }
    for (int n = 0; n < block; ++n)
        for (int i = 0; i < count; ++i)
        {
            left[n] += outputs[i][n] * gainsLeft[i];
            right[n] += outputs[i][n] * gainsRight[i];
        }
}

// Switches every component between its plain and its faster route in one call. Setters named after
// the fast route get the opposite of the argument and those named plain get it unchanged, so a
// setter added here has to follow the sense of its name.
void SynthEngine::setPlainPaths(bool on) noexcept
{
    for (OscillatorBank& bank : osc)
    {
        bank.setPlainRuns(!on);
        bank.setTriangleLanes(!on);
        bank.setPitchAhead(!on);
    }
    filter.setVectorKernel(!on);
    filter.setGatheredReadings(!on);
    filterContour.setDecayLanes(!on);
    loudnessContour.setDecayLanes(!on);
    mixer.setPlainSaturators(on);
    mixer.setPlainGlides(on);
    amp.setPlainSaturator(on);
    amp.setPlainLanes(on);
    chorus.setPlainReads(on);
    plainVoiceSum = on;
    pairedBanks = !on;
}
