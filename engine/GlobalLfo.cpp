/*
 * Produces one low-frequency value per block, shared by all voices. init sizes the buffers and
 * resets the state, set and setSampleRate change what process reads, and process sums the attached
 * modulation, settles the frequency, advances the selected waveform and writes the scaled value to
 * the output. Setters and attachments only raise recomputeRequested, so slopes derived from the
 * frequency change at one place, inside process. Work is done only while takeOutput calls
 * outnumber releaseOutput calls. init must run first, and running it again drops every attachment
 * and use.
 */
#include "GlobalLfo.h"

#include "Chaos.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kDefaultHistory = 12;
constexpr int kDefaultSineSize = 8192;
// No rate, tempo or note value can stop the LFO or divide by zero: a period of at most a day.
constexpr float kSlowestHz = 1.0f / 86400.0f;
constexpr float kSmallAmount = 1e-20f;
} // namespace

GlobalLfo::GlobalLfo() = default;

int GlobalLfo::init(const LfoSettings& s, int code, int rate)
{
    release();
    sampleRate = static_cast<float>(rate);
    samplesPerMs = sampleRate / 1000.0f;
    const bool fromSettings = code == lfoSetVoiceCount;
    block = fromSettings ? s.block : kEngineBlockSize;
    const int history = fromSettings ? s.history : kDefaultHistory;
    voiceCount = fromSettings ? std::clamp<int>(s.voiceCount, 1, kNumVoices) : kNumVoices;
    sine = s.sineTable;
    sineSize = s.sineTableSize;
    if (sine == nullptr || sineSize <= 0)
    {
        // One entry beyond the table size repeats the first, because the interpolation in process
        // reads sine[i + 1]. A lent table needs that extra entry too.
        if (!ownSine.allocate(kDefaultSineSize + 1))
            return 1;
        for (int i = 0; i <= kDefaultSineSize; ++i)
            ownSine[i] =
                static_cast<float>(std::sin(i * 2.0 * 3.14159265358979323846 / kDefaultSineSize));
        ownSine[kDefaultSineSize] = ownSine[0];
        sine = ownSine.data();
        sineSize = kDefaultSineSize;
    }
    if (!output.allocate(history, block, 1))
    {
        release();
        return 1;
    }
    uses = 0;
    inUse = clearPending = false;
    for (int v = 0; v < kNumVoices; ++v)
    {
        rateInputs[v].clear();
        amountInputs[v].clear();
        playing[v] = false;
    }
    playingCount = 0;
    normaliser = 1.0f;
    waveform = kLfoSine;
    rateHz = 0.1f;
    tempoSync = 0;
    tempo = 120.0f;
    noteValue = 1.0f;
    frequencyHz = 0.1f;
    period = 1.0f / frequencyHz;
    phase = 0.0f;
    ramp = rampOutput = 0.0;
    rampHigh = false;
    heldRandom = randomTime = 0.0f;
    chaos = 0.1;
    chaosMultiplier = 0.9999999;
    smoothedAmount = 1.0f;
    // Depends on block, so it has to follow the size choice above.
    setSampleRate(sampleRate);
    recomputeRequested = true;
    return 0;
}

int GlobalLfo::set(const LfoSettings& s, LfoCode code) noexcept
{
    switch (code)
    {
    case lfoSetAll:
        waveform = s.waveform;
        rateHz = s.rateHz;
        tempo = s.tempo;
        noteValue = s.noteValue;
        tempoSync = s.tempoSync;
        recomputeRequested = true;
        break;
    case lfoSetVoiceState:
    {
        // The count follows each voice's playing flag as it changes, not every report.
        const int v = clampVoice(s.voice);
        const bool nowPlaying = s.voiceState == kVoicePlaying;
        if (nowPlaying && !playing[v])
            playingCount = std::min(playingCount + 1, voiceCount);
        else if (!nowPlaying && playing[v])
            playingCount = std::max(playingCount - 1, 0);
        playing[v] = nowPlaying;
        // Turns the sums in process into averages: with four voices playing it is 0.25. With none
        // playing it is 1, which avoids a division by zero.
        normaliser = playingCount > 0 ? 1.0f / static_cast<float>(playingCount) : 1.0f;
        break;
    }
    case lfoSetVoiceCount:
        voiceCount = std::clamp<int>(s.voiceCount, 1, kNumVoices);
        break;
    }
    return 0;
}

void GlobalLfo::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
    samplesPerMs = rate / 1000.0f;
    // One-pole smoothing with a time constant of 8 ms, stepped once per block. A block of 64 at
    // 48000 Hz gives 1 - exp(-64 / 384), about 0.15 of the remaining distance per block.
    amountCoefficient = 1.0f - std::exp(-static_cast<float>(block) / (8.0f * samplesPerMs));
}

void GlobalLfo::recompute() noexcept
{
    // Saws fall for the whole period, the other shapes for half of it. At 0.5 both slopes are 4 *
    // frequencyHz and switchLevel is -1; at 0 slopeDown is 2 * frequencyHz and switchLevel is 1.
    pulseWidth = (waveform == kLfoRisingSaw || waveform == kLfoFallingSaw) ? 0.0f : 0.5f;
    slopeDown = 2.0f * frequencyHz / (1.0f - pulseWidth);
    // The saws never ramp up; their unused rising slope stays 0 rather than infinite.
    slopeUp = pulseWidth > 0.0f ? 2.0f * frequencyHz / pulseWidth : 0.0f;
    switchLevel = 1.0f - period * slopeDown * pulseWidth;
    chaosMultiplier = pulseWidth * 0.5 + 0.749999;
    recomputeRequested = false;
}

void GlobalLfo::process() noexcept
{
    if (output.block() == nullptr)
        return;
    if (!inUse)
    {
        // The first idle block after use silences the output once, so readers don't keep the last
        // value; later idle blocks cost nothing.
        if (clearPending)
        {
            clearPending = false;
            output.zero();
        }
        return;
    }

    chaos = logisticStep(chaos, chaosMultiplier);

    float rateSum = 0.0f;
    float amountSum = 0.0f;
    for (int v = 0; v < voiceCount; ++v)
    {
        rateSum += rateInputs[v].sumFirstSamples();
        amountSum += amountInputs[v].sumFirstSamples();
    }
    rateSum *= normaliser;
    amountSum *= normaliser;
    // An averaged amount of 1 multiplies the output by 1000, -1 by 0.001. Zero means unity gain
    // and skips the power.
    const float amountFactor = amountSum == 0.0f ? 1.0f : std::pow(10.0f, 3.0f * amountSum);
    smoothedAmount -= (smoothedAmount - amountFactor) * amountCoefficient;
    if (smoothedAmount < kSmallAmount)
        smoothedAmount = 0.0f;

    float base = rateHz;
    // A positive note value multiplies the beats per second, a negative one divides them: at tempo
    // 120, 2 gives 4 Hz and -4 gives 0.5 Hz. Zero gives 0 Hz, which the floor below catches.
    if (tempoSync != 0)
        base = noteValue >= 0.0f ? tempo * noteValue / 60.0f : -tempo / (60.0f * noteValue);
    if (!std::isfinite(base) || base < kSlowestHz)
        base = kSlowestHz;
    if (rateSum != 0.0f)
    {
        // A rate sum of 1 raises the frequency by eight octaves, so 0.125 doubles it.
        frequencyHz = std::max(kSlowestHz, std::pow(256.0f, rateSum) * base);
        period = 1.0f / frequencyHz;
        recomputeRequested = true;
    }
    else if (recomputeRequested)
    {
        frequencyHz = base;
        period = 1.0f / frequencyHz;
    }
    if (recomputeRequested)
        recompute();

    const float t = static_cast<float>(block) / sampleRate;
    float value = 0.0f;
    switch (waveform)
    {
    case kLfoSine:
    {
        const float size = static_cast<float>(sineSize);
        phase += size * t * frequencyHz;
        // Wrapping at size - 1 leaves the phase above -1 and at most size - 1. Just below zero, i
        // truncates to 0 and q is negative, so the line through the first two entries is extended
        // backwards.
        while (phase > size - 1.0f)
            phase -= size;
        const int i = static_cast<int>(phase);
        const float q = phase - static_cast<float>(i);
        value = q * sine[i + 1] + (1.0f - q) * sine[i];
        break;
    }
    case kLfoRandomBlock:
        value = static_cast<float>(chaos);
        break;
    case kLfoRandomHeld:
        randomTime += t;
        // The first held value stays 0 until a full period has passed.
        if (randomTime > period)
        {
            randomTime = 0.0f;
            heldRandom = static_cast<float>(chaos);
        }
        value = heldRandom;
        break;
    default:
        // ramp falls in both halves of the period. For the triangle it drops from 1 to -1, jumps
        // up by 2 and drops again, while rampOutput climbs at slopeUp during that second pass. A
        // saw leaves the high state on the next block, its correction there being 0.
        ramp -= t * slopeDown;
        if (rampHigh)
        {
            rampOutput += t * slopeUp;
            if (ramp < switchLevel)
            {
                rampHigh = false;
                ramp += 1.0f - switchLevel;
                rampOutput = ramp;
            }
        }
        else
        {
            rampOutput = ramp;
            if (ramp < -1.0)
            {
                rampHigh = true;
                ramp += 2.0;
            }
        }
        if (waveform == kLfoRisingSaw)
            value = static_cast<float>(-ramp);
        else if (waveform == kLfoFallingSaw)
            value = static_cast<float>(ramp);
        else if (waveform == kLfoSquare)
            value = rampHigh ? 1.0f : 0.0f;
        else
            value = static_cast<float>(rampOutput);
        break;
    }
    float* data = output.block();
    // Keeps the previous block's value one place before the new one, so it must be copied before
    // data[0] is overwritten.
    data[-1] = data[0];
    data[0] = value * smoothedAmount;
}

void GlobalLfo::release() noexcept
{
    output.free();
    ownSine.free();
    // The pointer may refer to ownSine, just freed; a lent table is only forgotten, not freed.
    sine = nullptr;
}

SignalRecord* GlobalLfo::takeOutput() noexcept
{
    // Every taker gets the same record, so uses counts takers and each takeOutput needs its own
    // releaseOutput.
    ++uses;
    inUse = true;
    clearPending = true;
    return &output.record();
}

void GlobalLfo::releaseOutput() noexcept
{
    if (uses > 0)
        --uses;
    if (uses < 1)
        inUse = false;
}

int GlobalLfo::attachInput(int32_t kind, const SignalRecord* record, int voice,
                           int32_t key) noexcept
{
    const int v = clampVoice(voice);
    // Requested even if the attachment then fails with 1, for an unknown kind or full slots.
    recomputeRequested = true;
    if (kind == kLfoRateInput)
        return rateInputs[v].attach(record, key);
    if (kind == kLfoAmountInput)
        return amountInputs[v].attach(record, key);
    return 1;
}

void GlobalLfo::detachInput(int32_t kind, int voice, int32_t key) noexcept
{
    const int v = clampVoice(voice);
    // Without this, removing the last rate source would leave the frequency at its last modulated
    // value, since process returns to the base rate only on request.
    recomputeRequested = true;
    if (kind == kLfoRateInput)
        rateInputs[v].detach(key);
    else if (kind == kLfoAmountInput)
        amountInputs[v].detach(key);
}

int GlobalLfo::inputCount(int32_t kind, int voice) const noexcept
{
    const int v = clampVoice(voice);
    if (kind == kLfoRateInput)
        return rateInputs[v].count();
    if (kind == kLfoAmountInput)
        return amountInputs[v].count();
    return 0;
}
