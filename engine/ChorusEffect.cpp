/*
 * Makes a stereo chorus in place: the mono sum of each block goes into one delay line, and one to
 * three taps per side read it back at delays swept by sine oscillators, with an offset that swings
 * in opposite directions on the two sides. init must succeed before process does anything; set
 * mostly stores targets that process then glides to. process chooses between a shortcut for
 * silence and runLines, which is compiled for each number of taps, with and without smoothing.
 * Modulators, offsets, smoothed values and oscillator phases carry over from block to block, so
 * each path must leave them as the others would.
 */
#include "ChorusEffect.h"

#include "SignalBuffer.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{
constexpr float kInitialHz = 0.015f;
constexpr float kSpeedRatioB = 0.707106f; // B runs at this ratio of A, C at half of B
constexpr float kOffsetMsPerScale = 50.0f;
constexpr float kOffsetScaleFactor = 0.25f;
// A multiple of eight, so that a full run leaves nothing over for the scalar tails of the vector
// loops.
constexpr int kRun = 64; // samples whose taps are worked out before the line is read

// Tiny values of either sign become +0, which keeps decaying signals from lingering as ever
// smaller numbers. A NaN fails the comparison and passes through.
float flush(float value)
{
    return std::fabs(value) < kFlushThreshold ? 0.0f : value;
}

// One step towards the target by the fraction c: from 0.5 towards 1.0 with c = 0.1 gives 0.55. The
// value may come to rest a little short of the target, once the step is too small to change the
// float.
void smooth(float& value, float target, float c)
{
    value = flush(value - (value - target) * c);
}

#if defined(__x86_64__)
// A settled run's mono input and taps, eight samples at a time, as the sample-by-sample loop
// makes them: mods[t] and offsets[side] hold each tick's modulator and offset one place on,
// after those of the tick before the run, so that sample n's taps take entry n (the swings
// fill offsets[side][1 ...]). Answers the longest delay.
template <int kTaps>
[[gnu::target("avx2")]] float settledTaps(const float* l, const float* r, int count, float scale,
                                          float offsetMs, const float (*mods)[kRun + 1],
                                          const float* swings, float (*offsets)[kRun + 1],
                                          float* mono, float (*delays)[kTaps][kRun]) noexcept
{
    const __m256 offset = _mm256_set1_ps(offsetMs);
    const __m256 half = _mm256_set1_ps(0.5f);
    // Clears the sign bit, which is the absolute value of a float.
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 tiny = _mm256_set1_ps(kFlushThreshold);
    const __m256 scaled = _mm256_set1_ps(scale);
    __m256 longestOf = _mm256_setzero_ps();
    float longest = 0.0f;
    int n = 0;
    for (; n + 8 <= count; n += 8)
    {
        // The offsets after ticks n to n + 7 are stored one place on, and must be stored before
        // toLeft and toRight are loaded: those loads start at n and so need seven of the eight
        // values just written.
        const __m256 swing = _mm256_mul_ps(offset, _mm256_loadu_ps(swings + n));
        _mm256_storeu_ps(offsets[0] + n + 1, _mm256_add_ps(offset, swing));
        _mm256_storeu_ps(offsets[1] + n + 1, _mm256_sub_ps(offset, swing));
        const __m256 sum =
            _mm256_mul_ps(_mm256_add_ps(_mm256_loadu_ps(l + n), _mm256_loadu_ps(r + n)), half);
        // The vector form of flush: lanes below the threshold are masked to +0, and a NaN lane
        // compares false and is kept.
        _mm256_storeu_ps(
            mono + n,
            _mm256_andnot_ps(_mm256_cmp_ps(_mm256_and_ps(sum, magnitude), tiny, _CMP_LT_OQ), sum));
        const __m256 toLeft = _mm256_loadu_ps(offsets[0] + n);
        const __m256 toRight = _mm256_loadu_ps(offsets[1] + n);
        for (int t = 0; t < kTaps; ++t)
        {
            const __m256 swept = _mm256_mul_ps(scaled, _mm256_loadu_ps(mods[t] + n));
            const __m256 left = _mm256_add_ps(swept, toLeft);
            const __m256 right = _mm256_add_ps(swept, toRight);
            _mm256_storeu_ps(delays[0][t] + n, left);
            _mm256_storeu_ps(delays[1][t] + n, right);
            // The running maximum is the second operand because max returns that one when a lane
            // is NaN, just as the scalar comparison keeps the old longest.
            longestOf = _mm256_max_ps(left, longestOf);
            longestOf = _mm256_max_ps(right, longestOf);
        }
    }
    // The samples left after the groups of eight: a last run of 36 does 32 above and 4 here.
    for (; n < count; ++n)
    {
        const float swing = offsetMs * swings[n];
        offsets[0][n + 1] = offsetMs + swing;
        offsets[1][n + 1] = offsetMs - swing;
        mono[n] = flush((l[n] + r[n]) * 0.5f);
        for (int t = 0; t < kTaps; ++t)
        {
            const float left = scale * mods[t][n] + offsets[0][n];
            const float right = scale * mods[t][n] + offsets[1][n];
            delays[0][t][n] = left;
            delays[1][t][n] = right;
            longest = left > longest ? left : longest;
            longest = right > longest ? right : longest;
        }
    }
    // The eight lane maxima are folded into the one the tail has found.
    float lanes[8];
    _mm256_storeu_ps(lanes, longestOf);
    for (const float lane : lanes)
        longest = lane > longest ? lane : longest;
    return longest;
}

// A settled run's mix of the dry input and the taps' reads, eight samples at a time, in the
// sample-by-sample loop's order.
template <int kTaps>
[[gnu::target("avx2")]] void settledMix(float* l, float* r, int count, float dry, float wet,
                                        const float (*reads)[kTaps][kRun]) noexcept
{
    const __m256 dryOf = _mm256_set1_ps(dry);
    const __m256 wetOf = _mm256_set1_ps(wet);
    int n = 0;
    for (; n + 8 <= count; n += 8)
    {
        // The sum starts from the first tap and not from zero: reads of -0 then add up to -0,
        // where a zero start would turn them into +0.
        __m256 wetL = _mm256_loadu_ps(reads[0][0] + n);
        __m256 wetR = _mm256_loadu_ps(reads[1][0] + n);
        for (int t = 1; t < kTaps; ++t)
        {
            wetL = _mm256_add_ps(wetL, _mm256_loadu_ps(reads[0][t] + n));
            wetR = _mm256_add_ps(wetR, _mm256_loadu_ps(reads[1][t] + n));
        }
        // Multiply and add stay separate, as in the scalar tail; a fused operation would round
        // once instead of twice and change the last bits.
        _mm256_storeu_ps(l + n, _mm256_add_ps(_mm256_mul_ps(dryOf, _mm256_loadu_ps(l + n)),
                                              _mm256_mul_ps(wetOf, wetL)));
        _mm256_storeu_ps(r + n, _mm256_add_ps(_mm256_mul_ps(dryOf, _mm256_loadu_ps(r + n)),
                                              _mm256_mul_ps(wetOf, wetR)));
    }
    for (; n < count; ++n)
    {
        float wetL = reads[0][0][n];
        float wetR = reads[1][0][n];
        for (int t = 1; t < kTaps; ++t)
        {
            wetL += reads[0][t][n];
            wetR += reads[1][t][n];
        }
        l[n] = dry * l[n] + wet * wetL;
        r[n] = dry * r[n] + wet * wetR;
    }
}
#endif
} // namespace

// Answers 0 when ready, or 1 when the line or an oscillator cannot be set up; all is then released
// again and process leaves its buffers untouched.
int ChorusEffect::init(const ChorusSettings& s)
{
    // Lets init be called again on an effect already in use.
    release();
    sampleRate = s.sampleRate;
    samplesPerMs = sampleRate / 1000.0f;
    block = s.block;
    wet = dry = wetTarget = dryTarget = 0.5f;
    // The share of the remaining distance covered per sample, for a time constant of 4 ms: at
    // 44100 Hz it is 1 - exp(-1 / 176.4), about 0.00565.
    coefficient = static_cast<float>(1.0 - std::exp(-1.0 / (4.0 * samplesPerMs)));
    if (!line.allocate(sampleRate, kLineMs))
    {
        release();
        return 1;
    }
    line.setMode(lineSetMode, DelayLineSettings{0, lineSplineNegated});
    const ChorusOscillatorSettings oscillator{sampleRate, 1, s.sineTableSize, s.sineTable};
    for (ChorusOscillator* osc : {&oscA, &oscB, &oscC, &oscOffset})
    {
        if (osc->init(oscillator) != 0)
        {
            release();
            return 1;
        }
        osc->setFrequency(chorusOscSetFrequency, kInitialHz);
    }
    type = 0;
    depth = depthTarget = 0.5f;
    delayScale = delayScaleTarget = 5.0f;
    offsetScale = 0.1f;
    // The first sample's taps take these values, since a tap uses the tick before its own: its
    // delay is 5 * 0 + 0 = 0 ms.
    modA = modB = modC = 0.0f;
    offsetLeftMs = offsetRightMs = 0.0f;
    ready = true;
    return 0;
}

void ChorusEffect::release() noexcept
{
    ready = false;
    line.free();
    for (ChorusOscillator* osc : {&oscA, &oscB, &oscC, &oscOffset})
        osc->release();
}

void ChorusEffect::clear() noexcept
{
    // Only the stored sound goes; the smoothing and the oscillators carry on from where they are.
    line.clear();
}

void ChorusEffect::setPlainReads(bool on) noexcept
{
    // With OneByOne, runLines steps the oscillators and reads the line sample by sample instead of
    // by runs.
    runReads = on ? simd::RunReads::OneByOne : simd::widestRunReads();
}

int ChorusEffect::set(const ChorusSettings& s, ChorusCode code) noexcept
{
    // Any other code changes nothing and still answers 0.
    if (code != chorusSetAll)
        return 0;
    // Mix, delay scale and depth are only targets here, and process glides to them to avoid a jump
    // in the sound. The type, the speeds and the offset scale are handed over at once.
    wetTarget = s.wetMix;
    // The two targets add up to 1: a wet mix of 0.3 leaves 0.7 dry.
    dryTarget = 1.0f - s.wetMix;
    type = s.type;
    delayScaleTarget = s.delayScaleMs;
    depthTarget = std::min(s.depth, 1.0f);
    // A speed of 1 Hz gives A 1 Hz, B 0.707106 Hz and C 0.353553 Hz, so the three sweeps drift
    // against each other.
    oscA.setFrequency(chorusOscSetFrequency, s.speedHz);
    oscB.setFrequency(chorusOscSetFrequency, s.speedHz * kSpeedRatioB);
    oscC.setFrequency(chorusOscSetFrequency, s.speedHz * kSpeedRatioB * 0.5f);
    offsetScale = s.offsetScale * kOffsetScaleFactor;
    oscOffset.setFrequency(chorusOscSetFrequency, s.offsetHz);
    return 0;
}

void ChorusEffect::setSampleRate(float rate) noexcept
{
    // The smoothing keeps the coefficient of the rate given to init.
    sampleRate = rate;
    coefficient = static_cast<float>(1.0 - std::exp(-1.0 / (4.0 * samplesPerMs)));
    line.setSampleRate(rate);
    for (ChorusOscillator* osc : {&oscA, &oscB, &oscC, &oscOffset})
        osc->setSampleRate(rate);
}

void ChorusEffect::process(float* left, float* right) noexcept
{
    if (!ready)
        return;
    // Type 0 has one tap per side, type 1 two, and every other value three.
    const int taps = type == 0 ? 1 : (type == 1 ? 2 : 3);
    const bool silentInput = blockIsZero(left, block) && blockIsZero(right, block);
    // Silent input alone is not enough: while the line still holds sound, the taps have to play it
    // out.
    if (silentInput && line.holdsOnlyZeros())
    {
        processSilent(left, right, taps);
        return;
    }
    line.noteWrites(silentInput, block);
    // Mostly the smoothed values rest where a step leaves them; the loop then runs without
    // the steps.
    float w = wet, d = dry, dp = depth, sc = delayScale;
    // A trial step on copies. The step depends only on the value, its target and the coefficient,
    // and the last two hold through the block, so a value that one step leaves unchanged stays
    // unchanged for the whole block.
    smooth(w, wetTarget, coefficient);
    smooth(d, dryTarget, coefficient);
    smooth(dp, depthTarget, coefficient);
    smooth(sc, delayScaleTarget, coefficient);
    // The test is against the value before the step and not against the target, because a value
    // may rest just short of its target and would then never count as settled.
    const bool settled =
        sameBits(w, wet) && sameBits(d, dry) && sameBits(dp, depth) && sameBits(sc, delayScale);
    switch (taps)
    {
    case 1:
        settled ? runLines<1, true>(left, right) : runLines<1, false>(left, right);
        break;
    case 2:
        settled ? runLines<2, true>(left, right) : runLines<2, false>(left, right);
        break;
    default:
        settled ? runLines<3, true>(left, right) : runLines<3, false>(left, right);
        break;
    }
}

// Works through the block in runs of at most 64 samples; a block of 100 gives runs of 64 and 36.
// Each run finds its delays first, then writes and reads the line, then mixes over the input.
template <int kTaps, bool kSettled> void ChorusEffect::runLines(float* left, float* right) noexcept
{
    // The middle of the offset and also its largest swing: a setting of 0.4 becomes 0.1 in set and
    // 5 ms here, so a sine between -1 and 1 moves each side between 0 and 10 ms.
    const float offsetMs = kOffsetMsPerScale * offsetScale;
    // The smoothed values and the modulators run in locals: as members, every store to the
    // output or a line could overwrite them, and each sample would reload them from memory.
    float wetNow = wet;
    float dryNow = dry;
    float depthNow = depth;
    float scaleNow = delayScale;
    float a = modA;
    float b = modB;
    float c = modC;
    float offsetLeft = offsetLeftMs;
    float offsetRight = offsetRightMs;
    float mono[kRun];
    float dryAt[kRun];
    float wetAt[kRun];
    float delays[2][kTaps][kRun]; // [side][tap][sample], in ms
    for (int start = 0; start < block; start += kRun)
    {
        const int count = std::min(kRun, block - start);
        float* l = left + start;
        float* r = right + start;
        // The smoothing, the modulators and each tap's delay, sample by sample; then the line
        // is written and read with the chains of the oscillators out of the way.
        float longest = 0.0f;
        // At rest the mix holds through the run.
        const auto dryOf = [&](int n) { return kSettled ? dryNow : dryAt[n]; };
        const auto wetOf = [&](int n) { return kSettled ? wetNow : wetAt[n]; };
        // Sample n's mix and mono input, and each tap's delay by the modulators and offsets
        // of the tick before it.
        const auto takeSample = [&](int n)
        {
            // The mixing comes after the whole run is prepared, so while the mix is still moving
            // each sample's own dry and wet levels are kept for it.
            if (!kSettled)
            {
                dryAt[n] = dryNow;
                wetAt[n] = wetNow;
            }
            // The input is read here, before the mix overwrites it in the same buffers.
            mono[n] = flush((l[n] + r[n]) * 0.5f);
            const float mods[3] = {a, b, c};
            for (int t = 0; t < kTaps; ++t)
            {
                const float toLeft = scaleNow * mods[t] + offsetLeft;
                const float toRight = scaleNow * mods[t] + offsetRight;
                delays[0][t][n] = toLeft;
                delays[1][t][n] = toRight;
                // The longest delay of the run decides below whether the run may be written in one
                // go.
                longest = toLeft > longest ? toLeft : longest;
                longest = toRight > longest ? toRight : longest;
            }
        };
        const bool gatheredReads = runReads != simd::RunReads::OneByOne;
        if (kSettled && gatheredReads)
        {
            // At rest the depth holds, so each oscillator's run of phases goes first, then its
            // table reads, eight at a time; each sample's taps take the modulators of the tick
            // before it, as below.
            double phases[4][kRun];
            for (int n = 0; n < count; ++n)
            {
                // Only the oscillators of taps in use are stepped; the others stand still until
                // the type calls for them. processSilent keeps to the same rule.
                phases[0][n] = oscA.stepPhase();
                if (kTaps >= 2)
                    phases[1][n] = oscB.stepPhase();
                if (kTaps == 3)
                    phases[2][n] = oscC.stepPhase();
                phases[3][n] = oscOffset.stepPhase();
            }
            float sines[kRun], swings[kRun];
            float mods[kTaps][kRun + 1];
            float offsets[2][kRun + 1];
            ChorusOscillator* const oscillators[3] = {&oscA, &oscB, &oscC};
            const float carried[3] = {a, b, c};
            for (int t = 0; t < kTaps; ++t)
            {
                // Entry 0 is the modulator left by the last run and entry n + 1 the one after tick
                // n, so sample n finds the tick before it at entry n.
                mods[t][0] = carried[t];
                oscillators[t]->readRun(phases[t], count, depthNow, sines, mods[t] + 1, runReads);
            }
            oscOffset.readRun(phases[3], count, depthNow, swings, nullptr, runReads);
            offsets[0][0] = offsetLeft;
            offsets[1][0] = offsetRight;
#if defined(__x86_64__)
            longest = settledTaps<kTaps>(l, r, count, scaleNow, offsetMs, mods, swings, offsets,
                                         mono, delays);
#endif
            // Entry count holds the last tick's value, which the next run's first sample will
            // take.
            a = mods[0][count];
            if (kTaps >= 2)
                b = mods[1][count];
            if (kTaps == 3)
                c = mods[2][count];
            offsetLeft = offsets[0][count];
            offsetRight = offsets[1][count];
        }
        else
            for (int n = 0; n < count; ++n)
            {
                if (!kSettled)
                {
                    // Smoothing comes before the sample is taken, so the new levels and delay
                    // scale apply to it at once, while the modulators and offsets are still those
                    // of the last tick.
                    smooth(wetNow, wetTarget, coefficient);
                    smooth(dryNow, dryTarget, coefficient);
                    smooth(depthNow, depthTarget, coefficient);
                    smooth(scaleNow, delayScaleTarget, coefficient);
                }
                takeSample(n);
                if (kTaps == 3)
                {
                    oscC.tick();
                    c = oscC.modulator(depthNow);
                }
                if (kTaps >= 2)
                {
                    oscB.tick();
                    b = oscB.modulator(depthNow);
                }
                oscA.tick();
                a = oscA.modulator(depthNow);
                oscOffset.tick();
                const float swing = offsetMs * oscOffset.value();
                // One side's delay grows by as much as the other's shrinks, which sets left and
                // right apart.
                offsetLeft = offsetMs + swing;
                offsetRight = offsetMs - swing;
            }
        // Writing the run first may overwrite old samples that a far tap still needs, so the
        // longest delay decides. If the line is not clear of the run, the last branch writes and
        // reads in turn.
        if (line.clearOfRun(longest, count))
        {
            // Each read is the one it would be between the writes.
            line.writeRun(mono, count);
            if (gatheredReads)
            {
                float reads[2][kTaps][kRun];
                for (int side = 0; side < 2; ++side)
                    for (int t = 0; t < kTaps; ++t)
                        line.readSplineNegatedRun(delays[side][t], reads[side][t], count, runReads);
#if defined(__x86_64__)
                if (kSettled)
                    settledMix<kTaps>(l, r, count, dryNow, wetNow, reads);
                else
#endif
                    for (int n = 0; n < count; ++n)
                    {
                        float wetL = reads[0][0][n];
                        float wetR = reads[1][0][n];
                        for (int t = 1; t < kTaps; ++t)
                        {
                            wetL += reads[0][t][n];
                            wetR += reads[1][t][n];
                        }
                        l[n] = dryOf(n) * l[n] + wetOf(n) * wetL;
                        r[n] = dryOf(n) * r[n] + wetOf(n) * wetR;
                    }
            }
            else
                for (int n = 0; n < count; ++n)
                {
                    // How many samples of the run were written after sample n, so the read can be
                    // set back by them: in a run of 64 it is 63 for the first sample and 0 for the
                    // last.
                    const int later = count - 1 - n;
                    float wetL = line.readSplineNegatedBefore(delays[0][0][n], later);
                    float wetR = line.readSplineNegatedBefore(delays[1][0][n], later);
                    for (int t = 1; t < kTaps; ++t)
                    {
                        wetL += line.readSplineNegatedBefore(delays[0][t][n], later);
                        wetR += line.readSplineNegatedBefore(delays[1][t][n], later);
                    }
                    l[n] = dryOf(n) * l[n] + wetOf(n) * wetL;
                    r[n] = dryOf(n) * r[n] + wetOf(n) * wetR;
                }
        }
        else
        {
            for (int n = 0; n < count; ++n)
            {
                // The write comes first, so the taps see the current sample as the newest in the
                // line.
                line.write(mono[n]);
                float wetL = line.readSplineNegated(delays[0][0][n]);
                float wetR = line.readSplineNegated(delays[1][0][n]);
                for (int t = 1; t < kTaps; ++t)
                {
                    wetL += line.readSplineNegated(delays[0][t][n]);
                    wetR += line.readSplineNegated(delays[1][t][n]);
                }
                l[n] = dryOf(n) * l[n] + wetOf(n) * wetL;
                r[n] = dryOf(n) * r[n] + wetOf(n) * wetR;
            }
        }
    }
    // The locals go back to the members only here, so nothing may leave the loop early.
    wet = wetNow;
    dry = dryNow;
    depth = depthNow;
    delayScale = scaleNow;
    modA = a;
    modB = b;
    modC = c;
    offsetLeftMs = offsetLeft;
    offsetRightMs = offsetRight;
}

// Silence in and only zeros in the line: every tap reads -0 (the negated spline of +0s), and
// the line would only be written +0 again. The line's position, the smoothing and the
// oscillators advance as the full loop would move them, so the sound that follows is the same.
void ChorusEffect::processSilent(float* left, float* right, int taps) noexcept
{
    // One constant serves any number of taps, since -0 plus -0 is again -0. With +0 here a dry
    // product of -0 would come out as +0, unlike in the full loop.
    constexpr float kSilentWet = -0.0f;
    line.skipSilent(block);

    float wetNow = wet;
    float dryNow = dry;
    float depthNow = depth;
    float scaleNow = delayScale;
    float w = wetNow, d = dryNow, dp = depthNow, sc = scaleNow;
    smooth(w, wetTarget, coefficient);
    smooth(d, dryTarget, coefficient);
    smooth(dp, depthTarget, coefficient);
    smooth(sc, delayScaleTarget, coefficient);
    // The same trial step as in process: if nothing moves, the loop can leave the smoothing out.
    if (w == wetNow && d == dryNow && dp == depthNow && sc == scaleNow)
    {
        // Every smoothed value rests where a step leaves it.
        for (int n = 0; n < block; ++n)
        {
            left[n] = dryNow * left[n] + wetNow * kSilentWet;
            right[n] = dryNow * right[n] + wetNow * kSilentWet;
        }
    }
    else
    {
        // The input is silent, but the smoothing still has to run once per sample, so that the
        // levels are in the right place when sound returns.
        for (int n = 0; n < block; ++n)
        {
            smooth(wetNow, wetTarget, coefficient);
            smooth(dryNow, dryTarget, coefficient);
            smooth(depthNow, depthTarget, coefficient);
            smooth(scaleNow, delayScaleTarget, coefficient);
            left[n] = dryNow * left[n] + wetNow * kSilentWet;
            right[n] = dryNow * right[n] + wetNow * kSilentWet;
        }
    }
    wet = wetNow;
    dry = dryNow;
    depth = depthNow;
    delayScale = scaleNow;

    if (taps == 3)
    {
        // A single jump over the block is enough because no sample in between needs the modulator;
        // the last one, at the final depth, is what the next block starts from.
        oscC.advance(block);
        modC = oscC.modulator(depthNow);
    }
    if (taps >= 2)
    {
        oscB.advance(block);
        modB = oscB.modulator(depthNow);
    }
    oscA.advance(block);
    modA = oscA.modulator(depthNow);
    oscOffset.advance(block);
    const float offsetMs = kOffsetMsPerScale * offsetScale;
    const float swing = offsetMs * oscOffset.value();
    // The offsets are left as the last tick of the full loop would leave them, for the first
    // sample of the next block.
    offsetLeftMs = offsetMs + swing;
    offsetRightMs = offsetMs - swing;
}
