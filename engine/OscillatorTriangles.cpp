// The triangles of an oscillator bank: each voice's leaky integrator of its pulse, after the
// bank has rendered every voice, four voices side by side in vector lanes where four have
// samples, else two in turn or one alone.

#include "OscillatorBank.h"

#include "simd/InstructionSets.h"
#include "simd/Vectors.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>

namespace
{
using simd::anyLane;
using simd::Double4;
using simd::Float4;
using simd::Int4;
using simd::Long4;

// The triangles of four voices side by side, a lane each: the state of every lane, and where
// each lane reads and writes from its first sample on.
constexpr int kTriangleLanes = 4;
struct TriangleLanes
{
    double integrator[kTriangleLanes];
    double gain[kTriangleLanes];
    float gainWidth[kTriangleLanes];
    float gainPeriod[kTriangleLanes];
    float leak[kTriangleLanes];
    float sawTriangleWeight[kTriangleLanes];
    int pos[kTriangleLanes];
    // The triangle ring, followed by the 1/f and the width histories.
    float* triangle[kTriangleLanes];
    // The copies of the saw 2K back, and one lead further on those of the triangle pulse.
    const float* back[kTriangleLanes];
};

// The lanes whose width or period moved take their new gains, and their integrators follow so
// that the outputs stay continuous; the other lanes keep theirs.
template <typename Long, typename Int, typename Float, typename Double>
[[gnu::always_inline]] inline void takeNewGains(Int moved, Float w, Float period, double rate,
                                                Double& integrator, Double& gain, Float& gainWidth,
                                                Float& gainPeriod) noexcept
{
    const Double wide = __builtin_convertvector(w, Double);
    const Double next =
        1.0 / (0.5 * wide * (1.0 - wide) * rate * __builtin_convertvector(period, Double));
    const Long movedWide = __builtin_convertvector(moved, Long);
    integrator = movedWide ? integrator * (gain / next) : integrator;
    gain = movedWide ? next : gain;
    gainWidth = moved ? w : gainWidth;
    gainPeriod = moved ? period : gainPeriod;
}

// `count` samples of four warmed-up triangles, each lane the same operations as
// TriangleRun::next in the same order. The lanes' chains of integrator and leak run side by
// side; a lane whose width or period moved takes its new gain by a select, so that the others
// keep theirs. Built for AVX2 as well as the x86-64 baseline (which splits the double vectors
// in two); the loader picks what the processor has.
TESSAPHON_CLONES(avx2)
void runTriangleLanes(TriangleLanes& t, int count, int lag, float a, double rate) noexcept
{
    constexpr int mask = OscillatorBank::kRingMask;
    Double4 integrator, gain;
    Float4 gainWidth, gainPeriod, leak, sawTriangleWeight;
    std::memcpy(&integrator, t.integrator, sizeof integrator);
    std::memcpy(&gain, t.gain, sizeof gain);
    std::memcpy(&gainWidth, t.gainWidth, sizeof gainWidth);
    std::memcpy(&gainPeriod, t.gainPeriod, sizeof gainPeriod);
    std::memcpy(&leak, t.leak, sizeof leak);
    std::memcpy(&sawTriangleWeight, t.sawTriangleWeight, sizeof sawTriangleWeight);
    const Float4 zero{};
    const Float4 narrowest = zero + 0.2f;
    const Float4 widest = zero + 0.8f;
    const float take = 1.0f - a;
    // The lanes' pointers in locals: the stores to the triangle rings could otherwise be the
    // record's fields, and the loop would load them again every sample.
    // One address a lane for the rings and one for the copies, with the others at fixed
    // distances from them: few enough to stay in registers through the loop.
    constexpr int periods = OscillatorBank::kRingLength;
    constexpr int widths = 2 * OscillatorBank::kRingLength;
    constexpr int pulses = OscillatorBank::kLead;
    const int pos0 = t.pos[0], pos1 = t.pos[1], pos2 = t.pos[2], pos3 = t.pos[3];
    float* const ring0 = t.triangle[0];
    float* const ring1 = t.triangle[1];
    float* const ring2 = t.triangle[2];
    float* const ring3 = t.triangle[3];
    const float* __restrict back0 = t.back[0];
    const float* __restrict back1 = t.back[1];
    const float* __restrict back2 = t.back[2];
    const float* __restrict back3 = t.back[3];
    for (int k = 0; k < count; ++k)
    {
        const int at0 = (pos0 + k - lag) & mask, at1 = (pos1 + k - lag) & mask;
        const int at2 = (pos2 + k - lag) & mask, at3 = (pos3 + k - lag) & mask;
        Float4 w = {ring0[widths + at0], ring1[widths + at1], ring2[widths + at2],
                    ring3[widths + at3]};
        w = w < narrowest ? narrowest : w; // std::clamp, lane by lane
        w = widest < w ? widest : w;
        const Float4 period = {ring0[periods + at0], ring1[periods + at1], ring2[periods + at2],
                               ring3[periods + at3]};
        const Int4 moved = (w != gainWidth) | (period != gainPeriod);
        if (anyLane(moved))
            takeNewGains<Long4>(moved, w, period, rate, integrator, gain, gainWidth, gainPeriod);
        const Float4 pulse = {back0[pulses + k], back1[pulses + k], back2[pulses + k],
                              back3[pulses + k]};
        const Float4 saw = {back0[k], back1[k], back2[k], back3[k]};
        integrator += __builtin_convertvector(pulse, Double4);
        const Float4 raw =
            (saw + 0.5f) * sawTriangleWeight + __builtin_convertvector(gain * integrator, Float4);
        leak = a * leak + take * raw;
        const Float4 out = leak - raw;
        ring0[(pos0 + k) & mask] = out[0];
        ring1[(pos1 + k) & mask] = out[1];
        ring2[(pos2 + k) & mask] = out[2];
        ring3[(pos3 + k) & mask] = out[3];
    }
    std::memcpy(t.integrator, &integrator, sizeof integrator);
    std::memcpy(t.gain, &gain, sizeof gain);
    std::memcpy(t.gainWidth, &gainWidth, sizeof gainWidth);
    std::memcpy(t.gainPeriod, &gainPeriod, sizeof gainPeriod);
    std::memcpy(t.leak, &leak, sizeof leak);
}

using Float2 = float __attribute__((vector_size(8)));
using Int2 = int32_t __attribute__((vector_size(8)));
using Double2 = double __attribute__((vector_size(16)));
using Long2 = int64_t __attribute__((vector_size(16)));

// Lanes 0 and 1 of runTriangleLanes alone, in the same operations: two voices without the
// gathers and the arithmetic of two spare lanes.
TESSAPHON_CLONES(avx2)
void runTrianglePair(TriangleLanes& t, int count, int lag, float a, double rate) noexcept
{
    constexpr int mask = OscillatorBank::kRingMask;
    Double2 integrator = {t.integrator[0], t.integrator[1]};
    Double2 gain = {t.gain[0], t.gain[1]};
    Float2 gainWidth = {t.gainWidth[0], t.gainWidth[1]};
    Float2 gainPeriod = {t.gainPeriod[0], t.gainPeriod[1]};
    Float2 leak = {t.leak[0], t.leak[1]};
    const Float2 sawTriangleWeight = {t.sawTriangleWeight[0], t.sawTriangleWeight[1]};
    const Float2 zero{};
    const Float2 narrowest = zero + 0.2f;
    const Float2 widest = zero + 0.8f;
    const float take = 1.0f - a;
    constexpr int periods = OscillatorBank::kRingLength;
    constexpr int widths = 2 * OscillatorBank::kRingLength;
    constexpr int pulses = OscillatorBank::kLead;
    const int pos0 = t.pos[0], pos1 = t.pos[1];
    float* const ring0 = t.triangle[0];
    float* const ring1 = t.triangle[1];
    const float* __restrict back0 = t.back[0];
    const float* __restrict back1 = t.back[1];
    for (int k = 0; k < count; ++k)
    {
        const int at0 = (pos0 + k - lag) & mask, at1 = (pos1 + k - lag) & mask;
        Float2 w = {ring0[widths + at0], ring1[widths + at1]};
        w = w < narrowest ? narrowest : w;
        w = widest < w ? widest : w;
        const Float2 period = {ring0[periods + at0], ring1[periods + at1]};
        const Int2 moved = (w != gainWidth) | (period != gainPeriod);
        if ((moved[0] | moved[1]) != 0)
            takeNewGains<Long2>(moved, w, period, rate, integrator, gain, gainWidth, gainPeriod);
        const Float2 pulse = {back0[pulses + k], back1[pulses + k]};
        const Float2 saw = {back0[k], back1[k]};
        integrator += __builtin_convertvector(pulse, Double2);
        const Float2 raw =
            (saw + 0.5f) * sawTriangleWeight + __builtin_convertvector(gain * integrator, Float2);
        leak = a * leak + take * raw;
        const Float2 out = leak - raw;
        ring0[(pos0 + k) & mask] = out[0];
        ring1[(pos1 + k) & mask] = out[1];
    }
    for (int l = 0; l < 2; ++l)
    {
        t.integrator[l] = integrator[l];
        t.gain[l] = gain[l];
        t.gainWidth[l] = gainWidth[l];
        t.gainPeriod[l] = gainPeriod[l];
        t.leak[l] = leak[l];
    }
}
} // namespace

// One voice's triangle over its span, the state in locals for the span and stored once at its
// end. Two of them step in turn, so that the chains of the integrator and the leak of one voice
// run beside the other's.
struct OscillatorBank::TriangleRun
{
    const OscillatorBank& bank;
    Voice& v;
    const int lag;
    const float a;
    const float sawTriangleWeight;
    int pos;
    int sample = 0; // of the span
    int warmup;
    double integrator;
    double gain;
    float gainWidth;
    float gainPeriod;
    float leak;
    float* __restrict triangle;
    const float* __restrict saw;
    const float* __restrict trianglePulse;
    const float* __restrict periodHistory;
    const float* __restrict widthHistory;

    TriangleRun(const OscillatorBank& b, const TriangleSpan& span) noexcept
        : bank(b), v(*span.voice), lag(2 * b.step->lookahead),
          a(b.lowFrequency ? b.leakLow : b.leakNormal), sawTriangleWeight(span.sawTriangleWeight),
          pos(span.pos), warmup(v.warmup), integrator(v.integrator), gain(v.gain),
          gainWidth(v.gainWidth), gainPeriod(v.gainPeriod), leak(v.leak), triangle(v.triangle),
          saw(v.triangleBack), trianglePulse(v.triangleBack + kLead),
          periodHistory(v.periodHistory), widthHistory(v.widthHistory)
    {
    }

    double gainFor(float width, float seconds) const noexcept
    {
        return 1.0 / (0.5 * width * (1.0 - width) * bank.sampleRate * static_cast<double>(seconds));
    }

    // Inlined so that the two voices' steps interleave.
    [[gnu::always_inline]] void next() noexcept
    {
        // The histories 2K samples back: each is written once, by its own sample.
        const int back = (pos - lag) & kRingMask;
        if (warmup > 1)
        {
            triangle[pos] = 0.0f;
            leak = 0.0f;
            --warmup;
            pos = (pos + 1) & kRingMask;
            ++sample;
            return;
        }
        const float w = std::clamp(widthHistory[back], 0.2f, 0.8f);
        const float periodSeconds = periodHistory[back];
        if (warmup == 1)
        {
            // Start where the ideal triangle is at this phase, so it is centred from the first
            // sample.
            warmup = 0;
            gain = gainFor(w, periodSeconds);
            gainWidth = w;
            gainPeriod = periodSeconds;
            const double ticks = static_cast<double>(v.tickHistory[back]);
            const double edge = static_cast<double>(v.edgeHistory[back]);
            const double f = bank.step->oversampling;
            integrator = ticks > edge ? 0.5 / gain - ((ticks - edge) / f) * w * 0.5
                                      : (1.0 - w) * 0.5 * (ticks / f) - 0.5 / gain;
        }
        else if (w != gainWidth || periodSeconds != gainPeriod)
        {
            // A new width or period: the gain changes and the integrator follows, so the
            // output stays continuous.
            const double next = gainFor(w, periodSeconds);
            integrator *= gain / next;
            gain = next;
            gainWidth = w;
            gainPeriod = periodSeconds;
        }
        integrator += trianglePulse[sample];
        const float raw =
            (saw[sample] + 0.5f) * sawTriangleWeight + static_cast<float>(gain * integrator);
        leak = a * leak + (1.0f - a) * raw;
        triangle[pos] = leak - raw;
        pos = (pos + 1) & kRingMask;
        ++sample;
    }

    void store() noexcept
    {
        v.warmup = warmup;
        v.integrator = integrator;
        v.gain = gain;
        v.gainWidth = gainWidth;
        v.gainPeriod = gainPeriod;
        v.leak = leak;
    }
};

void OscillatorBank::renderTriangleLanes(OscillatorBank* const* banks,
                                         const TriangleSpan* const* spans, int used) noexcept
{
    // Each voice warms up on its own (the warm-up and the integrator's start are rare), then
    // the lanes run side by side for as long as all have samples, then each finishes alone.
    // Three voices take a fourth lane that repeats the first: it works out the same values
    // into the same slots, and is not stored back.
    // Only the used lanes' runs are built (a run holds references, so it cannot be assigned).
    static_assert(std::is_trivially_destructible_v<TriangleRun>);
    alignas(TriangleRun) unsigned char storage[kTriangleLanes][sizeof(TriangleRun)];
    TriangleRun* runs[kTriangleLanes];
    for (int l = 0; l < kTriangleLanes; ++l)
        runs[l] = l < used ? new (storage[l]) TriangleRun(*banks[l], *spans[l]) : runs[0];
    int common = kLead;
    for (int l = 0; l < used; ++l)
    {
        TriangleRun& run = *runs[l];
        while (run.warmup > 0 && run.sample < spans[l]->count)
            run.next();
        common = std::min(common, spans[l]->count - run.sample);
    }
    if (common > 0)
    {
        TriangleLanes t;
        for (int l = 0; l < kTriangleLanes; ++l)
        {
            const TriangleRun& run = *runs[l];
            t.integrator[l] = run.integrator;
            t.gain[l] = run.gain;
            t.gainWidth[l] = run.gainWidth;
            t.gainPeriod[l] = run.gainPeriod;
            t.leak[l] = run.leak;
            t.sawTriangleWeight[l] = run.sawTriangleWeight;
            t.pos[l] = run.pos;
            t.triangle[l] = run.triangle;
            t.back[l] = run.saw + run.sample;
        }
        const OscillatorBank& bank = *banks[0];
        const int lag = 2 * bank.step->lookahead;
        const float a = bank.lowFrequency ? bank.leakLow : bank.leakNormal;
        const double rate = static_cast<double>(bank.sampleRate);
        if (used == 2)
            runTrianglePair(t, common, lag, a, rate);
        else
            runTriangleLanes(t, common, lag, a, rate);
        for (int l = 0; l < used; ++l)
        {
            TriangleRun& run = *runs[l];
            run.integrator = t.integrator[l];
            run.gain = t.gain[l];
            run.gainWidth = t.gainWidth[l];
            run.gainPeriod = t.gainPeriod[l];
            run.leak = t.leak[l];
            run.pos = (run.pos + common) & kRingMask;
            run.sample += common;
        }
    }
    for (int l = 0; l < used; ++l)
    {
        TriangleRun& run = *runs[l];
        while (run.sample < spans[l]->count)
            run.next();
        run.store();
    }
}

namespace
{
// Two voices' triangles in turn, each over its own span.
template <typename Run>
void runInTurn(Run& first, int firstCount, Run& second, int secondCount) noexcept
{
    const int both = std::min(firstCount, secondCount);
    for (int k = 0; k < both; ++k)
    {
        first.next();
        second.next();
    }
    for (int k = both; k < firstCount; ++k)
        first.next();
    for (int k = both; k < secondCount; ++k)
        second.next();
    first.store();
    second.store();
}
} // namespace

void OscillatorBank::renderTriangleList(OscillatorBank* const* banks,
                                        const TriangleSpan* const* spans, int count,
                                        bool lanes) noexcept
{
    // In lanes: groups of four, and the two or three left over in a group of their own.
    // Without: two in turn. Either way a last one alone.
    int i = 0;
    for (; lanes && i + 2 <= count; i += kTriangleLanes)
        renderTriangleLanes(banks + i, spans + i, std::min(kTriangleLanes, count - i));
    for (; i + 2 <= count; i += 2)
    {
        TriangleRun first(*banks[i], *spans[i]);
        TriangleRun second(*banks[i + 1], *spans[i + 1]);
        runInTurn(first, spans[i]->count, second, spans[i + 1]->count);
    }
    if (i < count)
    {
        TriangleRun last(*banks[i], *spans[i]);
        for (int k = 0; k < spans[i]->count; ++k)
            last.next();
        last.store();
    }
}

int OscillatorBank::listTriangles(OscillatorBank** banks, const TriangleSpan** spans) noexcept
{
    for (int i = 0; i < triangleSpanCount; ++i)
    {
        banks[i] = this;
        spans[i] = triangleSpans + i;
    }
    const int count = triangleSpanCount;
    triangleSpanCount = 0;
    return count;
}

void OscillatorBank::renderTriangles() noexcept
{
    OscillatorBank* banks[kNumVoices];
    const TriangleSpan* spans[kNumVoices];
    const int count = listTriangles(banks, spans);
    renderTriangleList(banks, spans, count, triangleLanes);
}

void OscillatorBank::renderTrianglesBeside(OscillatorBank& first, OscillatorBank& second) noexcept
{
    // Each voice's triangle depends on its own voice alone, so the order they run in does not
    // matter: where the two banks' triangles share their constants, the voices of both fill the
    // lanes together.
    const bool together = first.triangleLanes && second.triangleLanes &&
                          first.step == second.step && first.sampleRate == second.sampleRate &&
                          (first.lowFrequency ? first.leakLow : first.leakNormal) ==
                              (second.lowFrequency ? second.leakLow : second.leakNormal);
    if (!together)
    {
        first.renderTriangles();
        second.renderTriangles();
        return;
    }
    OscillatorBank* banks[2 * kNumVoices];
    const TriangleSpan* spans[2 * kNumVoices];
    int count = first.listTriangles(banks, spans);
    count += second.listTriangles(banks + count, spans + count);
    renderTriangleList(banks, spans, count, true);
}
