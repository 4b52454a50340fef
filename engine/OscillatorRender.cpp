// One voice of an oscillator bank, sample by sample: pitch and width, the phase counter, the
// band-limited steps at every wrap, edge and sync reset, the cycle jitter and the triangle.

#include "OscillatorBank.h"

#include "Chaos.h"
#include "EngineTables.h"
#include "OscillatorBankRing.h"
#include "simd/InstructionSets.h"
#include "simd/Vectors.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
constexpr float kMinHz = 1e-6f;
constexpr float kMaxHz = 20000.0f;
constexpr float kPitchLimit = 119.0f;          // semitones either way: the ratio table's reach
constexpr int64_t kLongestPeriod = 2147483647; // ticks
constexpr float kSawTriangleWeight = -0.28f;
constexpr float kJitterStart = 1500.0f; // Hz: no jitter from here up

// Cycle jitter by frequency band: k1 for the saw step and the phase jump, k2 for the pulse.
struct JitterBand
{
    float belowHz;
    float k1;
    float k2;
};
constexpr JitterBand kJitterBands[] = {
    {32.0f, 0.014f, 0.006f},   {65.0f, 0.008f, 0.003f},    {130.0f, 0.005f, 0.002f},
    {1000.0f, 0.004f, 0.001f}, {1500.0f, 0.002f, 0.0005f},
};

// std::llround without the library call (the x86-64 baseline has no rounding instruction):
// truncate, then step away from zero when the fraction is a half or more. Below 2^52 the
// fraction comes out exact, and a double above that is whole. For the tick counts here, far
// inside 2^63.
int64_t roundTicks(double x) noexcept
{
    // The step is a sum of comparisons, not a branch: with a moving pitch the fraction is as
    // good as random, and a branch on it would be mispredicted every other time.
    const int64_t whole = static_cast<int64_t>(x);
    const double fraction = x - static_cast<double>(whole);
    return whole + static_cast<int64_t>(fraction >= 0.5) - static_cast<int64_t>(fraction <= -0.5);
}

using simd::flushed;

// An audio-rate source on an FM slot can push the pitch anywhere: it stays within the ratio
// table, and a pitch that is not a number reads the table's upper edge. What
// std::fmax(std::fmin(semitones, limit), -limit) gives, as selects: the x86-64 baseline makes
// those two library calls.
[[gnu::always_inline]] inline float heldPitch(float semitones) noexcept
{
    const float below = semitones < kPitchLimit ? semitones : kPitchLimit;
    return below > -kPitchLimit ? below : -kPitchLimit;
}

// ring[start + i] += height * points[i] for `count` slots from `start` (taken modulo the ring),
// or height * (points[i] - 1) for the samples that already hold the jump (LessOne); eight at
// a time so that they run side by side in vector registers. Kept out of line: inlined into
// its caller, the loops are no longer vectorised.
template <bool LessOne>
[[gnu::noinline]] void addRow(float* __restrict ring, int start, const float* __restrict points,
                              int count, float height) noexcept
{
    if (count <= 0)
        return;
    // Subtracting 0 leaves every value as it is, -0 included.
    constexpr float less = LessOne ? 1.0f : 0.0f;
    forEachRingSpan(start, count,
                    [&](int from, int n, int offset)
                    {
                        float* __restrict out = ring + from;
                        const float* __restrict in = points + offset;
                        int i = 0;
                        for (; i + 8 <= n; i += 8)
                            for (int k = 0; k < 8; ++k)
                                out[i + k] += height * (in[i + k] - less);
                        for (; i < n; ++i)
                            out[i] += height * (in[i] - less);
                    });
}

// Whether the sync master wrapped between two of its samples: its tick counter fell by more
// than a quarter period to a small count.
bool masterWrapped(int32_t before, int32_t now, int64_t quarter, int64_t lowest) noexcept
{
    return static_cast<int64_t>(before) - now > quarter && now < quarter && now > lowest;
}

using simd::anyLane;
using simd::Int4;

// The samples of the block at which the sync master wraps, bit n for sample n. Four samples at
// a time where the quarter period and the lowest count fit well within 32 bits: there, with
// the count below the quarter and above the lowest, the fall by more than a quarter is the
// count before lying above the count plus the quarter, a sum within 32 bits.
uint64_t masterWraps(const int32_t* master, int64_t quarter, int64_t lowest) noexcept
{
    static_assert(kEngineBlockSize <= 64 && kEngineBlockSize % 4 == 0,
                  "a block's master wraps fit one word, four at a time");
    constexpr int64_t kWithin = int64_t{1} << 30;
    uint64_t wraps = 0;
    if (quarter < 0 || quarter >= kWithin || lowest <= -kWithin || lowest > 0)
    {
        for (int n = 0; n < kEngineBlockSize; ++n)
            if (masterWrapped(master[n - 1], master[n], quarter, lowest))
                wraps |= uint64_t{1} << n;
        return wraps;
    }
    const Int4 q = Int4{} + static_cast<int32_t>(quarter);
    const Int4 low = Int4{} + static_cast<int32_t>(lowest);
    for (int n = 0; n < kEngineBlockSize; n += 4)
    {
        Int4 before, now;
        std::memcpy(&before, master + n - 1, sizeof before);
        std::memcpy(&now, master + n, sizeof now);
        // Wrapping where the count is at or above the quarter, and the sum unused there.
        const Int4 sum = reinterpret_cast<Int4>(reinterpret_cast<simd::Bits4>(now) +
                                                reinterpret_cast<simd::Bits4>(q));
        const Int4 wrapped = (now < q) & (now > low) & (before > sum);
        if (anyLane(wrapped))
            for (int k = 0; k < 4; ++k)
                if (wrapped[k] != 0)
                    wraps |= uint64_t{1} << (n + k);
    }
    return wraps;
}

// One run of plain samples of one voice (no edge, no sync reset): its phase state, what it
// adds and where.
struct PlainRun
{
    double phase;
    int64_t tick;
    int pos;
    double delta;
    double threshold; // the wrap or the edge threshold, whichever is in force
    int64_t ticksPerSample;
    float pulseLevel;
    float trianglePulseLevel;
    float inverseFrequency;
    float widthInUse;
    int64_t edgeTick;
    float* saw;
    float* pulse;
    float* trianglePulse;
    int32_t* ticks;
    float* periodHistory;
    float* widthHistory;
    int64_t* tickHistory;
    int64_t* edgeHistory;
    float* triangleSaw; // the saw and the triangle pulse 2K back, for the triangle pass
    float* trianglePulseBack;
    int lag; // 2K
};

// Renders up to `count` samples of a run and answers how many; stops before the sample whose
// phase reaches the threshold (the caller's count stops it before a master's wrap). One
// instance per combination of rings in use, so that the loop holds only what it needs.
// Everything the loop reads is held in locals, so that the stores to the rings do not make it
// load the run's fields again every sample.
template <bool Saw, bool Pulse, bool Histories, bool Start>
int renderPlain(PlainRun& r, int count) noexcept
{
    const double delta = r.delta;
    const double threshold = r.threshold;
    const int64_t f = r.ticksPerSample;
    const float pulseLevel = r.pulseLevel;
    const float trianglePulseLevel = r.trianglePulseLevel;
    const float inverseFrequency = r.inverseFrequency;
    const float widthInUse = r.widthInUse;
    const int64_t edgeTick = r.edgeTick;
    const int lag = r.lag;
    float* __restrict saw = r.saw;
    float* __restrict pulse = r.pulse;
    float* __restrict trianglePulse = r.trianglePulse;
    int32_t* __restrict ticks = r.ticks;
    float* __restrict periodHistory = r.periodHistory;
    float* __restrict widthHistory = r.widthHistory;
    int64_t* __restrict tickHistory = r.tickHistory;
    int64_t* __restrict edgeHistory = r.edgeHistory;
    float* __restrict triangleSaw = r.triangleSaw;
    float* __restrict trianglePulseBack = r.trianglePulseBack;
    double phase = r.phase;
    int64_t tick = r.tick;
    int pos = r.pos;
    int done = 0;
    for (; done < count; ++done)
    {
        const double next = phase - delta;
        if (!(next > threshold))
            break;
        phase = next;
        tick += f;
        if constexpr (Saw)
            saw[pos] += static_cast<float>(phase);
        if constexpr (Pulse)
        {
            pulse[pos] += pulseLevel;
            trianglePulse[pos] += trianglePulseLevel;
        }
        ticks[pos] = static_cast<int32_t>(std::min<int64_t>(tick, INT32_MAX));
        if constexpr (Histories)
        {
            periodHistory[pos] = inverseFrequency;
            widthHistory[pos] = widthInUse;
            if constexpr (Start)
            {
                tickHistory[pos] = tick;
                edgeHistory[pos] = edgeTick;
            }
            // The triangle pass reads these slots as this sample sees them: a later step of
            // the block may still reach them.
            const int back = (pos - lag) & OscillatorBank::kRingMask;
            triangleSaw[done] = saw[back];
            trianglePulseBack[done] = trianglePulse[back];
        }
        pos = (pos + 1) & OscillatorBank::kRingMask;
    }
    r.phase = phase;
    r.tick = tick;
    r.pos = pos;
    return done;
}

using PlainKernel = int (*)(PlainRun&, int) noexcept;

// Indexed by saw (1), pulse (2), triangle histories (4) and the triangle's start still to
// come (8).
template <std::size_t... Kinds>
constexpr std::array<PlainKernel, sizeof...(Kinds)> plainKernels(std::index_sequence<Kinds...>)
{
    return {renderPlain<(Kinds & 1) != 0, (Kinds & 2) != 0, (Kinds & 4) != 0, (Kinds & 8) != 0>...};
}
constexpr auto kPlainKernels = plainKernels(std::make_index_sequence<16>{});
} // namespace

double OscillatorBank::nextPhaseChaos() noexcept
{
    phaseChaos = logisticStep(phaseChaos, 0.999);
    return phaseChaos;
}

float OscillatorBank::ratio(float semitones) const noexcept
{
    return interpolatePitchRatio(ratioTable, heldPitch(semitones));
}

void OscillatorBank::renderVoice(Voice& v, int index) noexcept
{
    // A voice that was not rendered for a while (above a reduced voice count) has a render
    // position behind the head: it starts afresh rather than play stale rings.
    if (((v.renderPosition - head) & kRingMask) > kLead)
    {
        resetVoice(v);
        v.renderPosition = head;
    }

    // Drift: one step of the bank's generator per voice block, in voice order.
    driftState = driftState * 0x11A96539u + 0x39DAB12Eu;
    const float u = static_cast<float>(static_cast<int32_t>(driftState)) * 4.656613e-10f;
    driftValue -= driftCoefficient * (driftValue + u);
    v.baseHz *= 1.0f + 1.2f * driftAmount * driftValue;

    BlockInputs in{};
    const bool triangleOn = v.triangleTarget != 0.0f || v.triangleWeight != 0.0f;
    const bool pulseOn = v.pulseTarget != 0.0f || v.pulseWeight != 0.0f;
    const bool sawOn = v.sawTarget != 0.0f || v.sawWeight != 0.0f;
    in.pulseNeeded = pulseOn || triangleOn;
    in.sawNeeded = sawOn || (triangleOn && v.sawTriangle);
    in.triangleNeeded = triangleOn;
    in.phaseNeeded = in.pulseNeeded || in.sawNeeded;
    // The clears behind the head tile the ring only over blocks rendered one after another.
    if (v.lastBlock + 1 != blocks)
        v.sawQuiet = v.pulseQuiet = 0;
    v.lastBlock = blocks;
    v.sawQuiet = in.sawNeeded ? 0 : std::min(v.sawQuiet + 1, kQuietBlocks);
    v.pulseQuiet = in.pulseNeeded ? 0 : std::min(v.pulseQuiet + 1, kQuietBlocks);

    // Pitch modulation in semitones: the bend (common to all voices, read through voice 0),
    // 24 per unit of FM, and the modulation section scaled by its depth.
    float pitch = 0.0f;
    const Voice& first = voices[0];
    if (first.bendInput.attached())
        pitch += first.bendInput.record->data[0] * static_cast<float>(bendRangeSemitones);
    pitch += 24.0f * v.fmInputs.sumFirstSamples();
    in.perSamplePitch = false;
    if (v.modSectionInput.attached())
    {
        const SignalRecord& section = *v.modSectionInput.record;
        if (section.constantOverBlock == 0)
        {
            in.perSamplePitch = true;
            for (int n = -history; n < kEngineBlockSize; ++n)
                pitchBuffer(n) =
                    std::clamp(pitch + section.data[n] * v.modDepth, -kPitchLimit, kPitchLimit);
            in.pitchSamples = &pitchBuffer(0);
        }
        else
        {
            pitch += section.data[0] * v.modDepth;
        }
    }
    in.pitch = std::clamp(pitch, -kPitchLimit, kPitchLimit);
    in.pwm = v.pwmInputs.sumFirstSamples();
    in.sawTriangleWeight = v.sawTriangle ? kSawTriangleWeight : 0.0f;
    in.sync = (v.syncMode != 0 && !in.triangleNeeded && v.syncInput.attached()) ? v.syncInput.record
                                                                                : nullptr;
    in.syncWraps = in.sync != nullptr ? masterWraps(in.sync->syncTicks, syncQuarter(*in.sync),
                                                    -30 * static_cast<int64_t>(step->oversampling))
                                      : 0;
    (void)index;
    in.ahead = nullptr;
    if (in.perSamplePitch && !(selfModulation && !in.triangleNeeded) && pitchAhead)
    {
        workOutPitchAhead(v, in);
        in.ahead = &ahead;
    }

    // While pitch or width move, every sample is evaluated in full. Once they have settled,
    // the samples between two events (a wrap, a falling edge, a master's wrap) take the plain
    // path of renderRun, and each event sample the full one.
    bool moving = true;
    int n = 0;
    int remaining = kLead - ((v.renderPosition - head) & kRingMask);
    // The triangle runs after the bank has rendered every voice, from the ring values each
    // sample saw.
    if (in.triangleNeeded && remaining > 0)
        triangleSpans[triangleSpanCount++] = {&v, v.renderPosition, remaining,
                                              in.sawTriangleWeight};
    while (remaining > 0)
    {
        if (in.ahead != nullptr)
        {
            // The samples up to the next event, each as the full evaluation would take it.
            const int run = renderAheadRun(v, in, n, remaining);
            n += run;
            remaining -= run;
            if (remaining == 0)
                break;
        }
        if (moving)
            moving = updateFrequency(v, in, n);
        if (!moving && in.phaseNeeded && plainRuns)
        {
            const int run = renderRun(v, in, n, remaining);
            n += run;
            remaining -= run;
            if (remaining == 0)
                break;
        }
        renderSample(v, in, n);
        v.renderPosition = (v.renderPosition + 1) & kRingMask;
        ++n;
        --remaining;
    }
}

int OscillatorBank::renderRun(Voice& v, const BlockInputs& in, int n, int count) noexcept
{
    // Up to `count` samples from sample n, as renderSample would render them, stopping before
    // the first sample whose phase reaches the threshold in force or at which the sync
    // master wraps; those the caller renders in full.
    PlainRun r;
    r.phase = v.phase;
    r.tick = v.tick;
    r.pos = v.renderPosition;
    r.delta = v.delta;
    r.threshold = v.pulseHigh ? v.edgeThreshold : v.wrapThreshold;
    r.ticksPerSample = step->oversampling;
    r.pulseLevel = v.pulseLevel;
    r.trianglePulseLevel = v.trianglePulseLevel;
    r.inverseFrequency = static_cast<float>(v.inverseFrequency);
    r.widthInUse = v.widthInUse;
    r.edgeTick = v.edgeTick;
    r.saw = v.saw;
    r.pulse = v.pulse;
    r.trianglePulse = v.trianglePulse;
    r.ticks = v.ticks;
    r.periodHistory = v.periodHistory;
    r.widthHistory = v.widthHistory;
    r.tickHistory = v.tickHistory;
    r.edgeHistory = v.edgeHistory;
    r.triangleSaw = v.triangleBack + n;
    r.trianglePulseBack = v.triangleBack + kLead + n;
    r.lag = 2 * step->lookahead;
    // The master publishes one block of tick counters: samples past it see no master wrap.
    // The run stops before the next one.
    const uint64_t wraps = n < kEngineBlockSize ? in.syncWraps >> n : 0;
    if (wraps != 0)
        count = std::min(count, __builtin_ctzll(wraps));
    // Only the triangle reads the histories, and a triangle switched on restarts the voice and
    // reads none written before. The tick and edge histories it reads only where it starts, 2K
    // samples into the warm-up that the restart begins: with the warm-up over, they are not
    // written.
    const bool start = in.triangleNeeded && v.warmup > 0;
    const int kind = (in.sawNeeded ? 1 : 0) | (in.pulseNeeded ? 2 : 0) |
                     (in.triangleNeeded ? 4 : 0) | (start ? 8 : 0);
    const int done = kPlainKernels[static_cast<std::size_t>(kind)](r, count);
    v.phase = r.phase;
    v.tick = r.tick;
    v.renderPosition = r.pos;
    return done;
}

// The width is held narrower while the triangle needs it.
[[gnu::always_inline]] inline OscillatorBank::WidthRange
OscillatorBank::widthRange(const BlockInputs& in) noexcept
{
    return in.triangleNeeded ? WidthRange{0.2f, 0.8f} : WidthRange{0.02f, 0.98f};
}

// Sets the width's target, the panel's value plus the pulse-width modulation, and answers what
// of it the width can reach.
[[gnu::always_inline]] inline float OscillatorBank::widthGoal(Voice& v, const BlockInputs& in,
                                                              WidthRange range) noexcept
{
    v.widthTarget = v.waveValue + 0.499f * in.pwm;
    return std::clamp(v.widthTarget, range.low, range.high);
}

// Whether the width stays where it is: at what it can reach of a finite target, the smoothing
// step gives the same value again (a step toward a target beyond the range is held at its end),
// and no restart sets it anew.
[[gnu::always_inline]] inline bool OscillatorBank::widthHolds(const Voice& v,
                                                              float reachable) noexcept
{
    return !v.restartPending && v.width == reachable && std::isfinite(v.widthTarget);
}

[[gnu::always_inline]] inline bool OscillatorBank::updateFrequency(Voice& v, const BlockInputs& in,
                                                                   int n) noexcept
{
    bool moving = false;
    // Width: smoothed toward its target.
    const WidthRange range = widthRange(in);
    const float reachable = widthGoal(v, in, range);
    if (!widthHolds(v, reachable))
    {
        float w = flushed(std::clamp(v.width - widthCoefficient * (v.width - v.widthTarget),
                                     range.low, range.high));
        if (v.restartPending || std::fabs(w - reachable) < 0.001f)
            w = reachable;
        else
            moving = true;
        v.width = w;
    }

    // Frequency.
    const int sample = std::min(n, kEngineBlockSize - 1);
    float f;
    if (selfModulation && !in.triangleNeeded)
    {
        const bool constant = audio[static_cast<int>(&v - voices)].record().constantOverBlock;
        const float p = (in.perSamplePitch && !constant) ? in.pitchSamples[sample] : in.pitch;
        const int previous = (v.renderPosition - 1) & kRingMask;
        const float out = in.pulseNeeded ? v.pulse[previous] : v.saw[previous];
        f = v.baseHz * ratio(p + out * v.modDepth);
        moving = true;
    }
    else if (!in.perSamplePitch)
    {
        f = in.pitch == 0.0f ? v.baseHz : v.baseHz * ratio(in.pitch);
    }
    else
    {
        f = in.ahead != nullptr ? in.ahead->frequency[sample]
                                : v.baseHz * ratio(in.pitchSamples[sample]);
        moving = true;
    }
    f = std::clamp(f, kMinHz, kMaxHz);
    // A new frequency alone is no movement: from inputs that hold for the block, the next
    // sample's evaluation would find the same value and change nothing.
    if (f != v.frequency)
    {
        v.frequency = f;
        v.inverseFrequency = in.ahead != nullptr ? in.ahead->inverse[sample] : 1.0 / f;
        v.frequencyChanged = true;
    }

    if (v.width != v.widthInUse)
        v.widthChanged = true;
    if (v.frequencyChanged || v.restartPending)
    {
        if (v.restartPending)
            v.widthInUse = v.width;
        updatePeriod(v, in, sample);
    }
    return moving;
}

namespace
{
// Ticks in one period of a frequency given by its inverse; anything from 4e9 ticks up is held
// at the longest period.
[[gnu::always_inline]] inline int64_t periodTicks(double ticksPerSecond, double inverse) noexcept
{
    const double ticks = ticksPerSecond * inverse;
    return ticks < 4.0e9 ? std::clamp<int64_t>(roundTicks(ticks), 1, kLongestPeriod)
                         : kLongestPeriod;
}

// What updateFrequency computes for each sample of a block of per-sample pitch (semitones,
// already held within the limit), in its order of operations. No sample depends on another:
// the table reads run one at a time, the rest in vector lanes.
TESSAPHON_CLONES(avx512f)
void workOutFrequencies(const float* __restrict pitch, float baseHz,
                        const float* __restrict ratioTable, float* __restrict frequency,
                        double* __restrict inverse) noexcept
{
    // interpolatePitchRatio in steps that are loops of their own, both table points read and
    // the whole step chosen by a select, so that the reads can be gathered (a held pitch reads
    // at most the last point); in one loop the compiler leaves the selects as branches.
    float held[kEngineBlockSize];
    for (int n = 0; n < kEngineBlockSize; ++n)
        held[n] = heldPitch(pitch[n]);
    int at[kEngineBlockSize];
    float fraction[kEngineBlockSize];
    for (int n = 0; n < kEngineBlockSize; ++n)
    {
        const int whole = static_cast<int>(held[n]);
        at[n] = EngineTables::kPitchRatioCentre + whole;
        fraction[n] = held[n] - static_cast<float>(whole);
    }
    float point[kEngineBlockSize];
    float between[kEngineBlockSize];
    for (int n = 0; n < kEngineBlockSize; ++n)
    {
        const float u = fraction[n];
        point[n] = ratioTable[at[n]];
        between[n] = (1.0f - u) * point[n] + u * ratioTable[at[n] + 1];
    }
    for (int n = 0; n < kEngineBlockSize; ++n)
        frequency[n] = fraction[n] == 0.0f ? point[n] : between[n];
    // std::clamp as selects of values: it selects between references, which the compiler
    // leaves as branches.
    for (int n = 0; n < kEngineBlockSize; ++n)
    {
        const float f = baseHz * frequency[n];
        const float high = kMaxHz < f ? kMaxHz : f;
        frequency[n] = f < kMinHz ? kMinHz : high;
    }
    for (int n = 0; n < kEngineBlockSize; ++n)
        inverse[n] = 1.0 / frequency[n];
}

// roundTicks for a value of magnitude below 2^31, where truncating to 32 bits is truncating to
// 64: a conversion every instruction set has in vector lanes.
[[gnu::always_inline]] inline int64_t roundSmallTicks(double x) noexcept
{
    const int32_t whole = static_cast<int32_t>(x);
    const double fraction = x - static_cast<double>(whole);
    return int64_t{whole} + static_cast<int64_t>(fraction >= 0.5) -
           static_cast<int64_t>(fraction <= -0.5);
}

// Whether every value of a block has a magnitude below 2^31 (a value that is not a number has
// not).
[[gnu::always_inline]] inline bool allSmall(const double* values) noexcept
{
    int small = 1;
    for (int n = 0; n < kEngineBlockSize; ++n)
        small &= static_cast<int>(std::fabs(values[n]) < 2147483647.0);
    return small != 0;
}

// What updatePeriod computes from each sample's frequency at one width, in its order of
// operations, in vector lanes; the roundings one sample at a time only where a value lies
// beyond 32 bits.
TESSAPHON_CLONES(avx512f)
void workOutPeriods(const double* __restrict inverse, float width, double ticksPerSecond,
                    int oversampling, int64_t* __restrict periods, double* __restrict deltas,
                    double* __restrict wrapThresholds, int64_t* __restrict edgeTicks,
                    double* __restrict edgeThresholds) noexcept
{
    double period[kEngineBlockSize];
    double edge[kEngineBlockSize];
    for (int n = 0; n < kEngineBlockSize; ++n)
        period[n] = ticksPerSecond * inverse[n];
    if (allSmall(period))
    {
        for (int n = 0; n < kEngineBlockSize; ++n)
            periods[n] = std::clamp<int64_t>(roundSmallTicks(period[n]), 1, kLongestPeriod);
    }
    else
    {
        for (int n = 0; n < kEngineBlockSize; ++n)
            periods[n] = periodTicks(ticksPerSecond, inverse[n]);
    }
    // A period is at most the longest, 2^31 - 1 ticks: 32 bits hold it.
    static_assert(kLongestPeriod == INT32_MAX, "a period fits 32 bits");
    for (int n = 0; n < kEngineBlockSize; ++n)
        period[n] = static_cast<double>(static_cast<int32_t>(periods[n]));
    for (int n = 0; n < kEngineBlockSize; ++n)
    {
        deltas[n] = oversampling / period[n];
        wrapThresholds[n] = deltas[n] / 2.0 - 0.5;
        edge[n] = width * period[n];
    }
    if (allSmall(edge))
    {
        for (int n = 0; n < kEngineBlockSize; ++n)
        {
            edgeTicks[n] = roundSmallTicks(edge[n]);
            edge[n] = static_cast<double>(static_cast<int32_t>(edgeTicks[n]));
        }
    }
    else
    {
        for (int n = 0; n < kEngineBlockSize; ++n)
        {
            edgeTicks[n] = roundTicks(edge[n]);
            edge[n] = static_cast<double>(edgeTicks[n]);
        }
    }
    for (int n = 0; n < kEngineBlockSize; ++n)
        edgeThresholds[n] = deltas[n] / 2.0 + 0.5 - edge[n] / period[n];
}
} // namespace

void OscillatorBank::workOutPitchAhead(const Voice& v, const BlockInputs& in) noexcept
{
    ahead.width = v.widthInUse;
    workOutFrequencies(in.pitchSamples, v.baseHz, ratioTable, ahead.frequency, ahead.inverse);
    if (in.phaseNeeded)
        workOutPeriods(ahead.inverse, ahead.width, ticksPerSecond, step->oversampling, ahead.period,
                       ahead.delta, ahead.wrapThreshold, ahead.edgeTick, ahead.edgeThreshold);
}

void OscillatorBank::updatePeriod(Voice& v, const BlockInputs& in, int sample) noexcept
{
    v.frequencyChanged = false;
    if (in.phaseNeeded)
    {
        // Values worked out ahead hold for the frequency they were worked out from.
        const bool known =
            sample >= 0 && in.ahead != nullptr && v.inverseFrequency == in.ahead->inverse[sample];
        const int64_t ticksPerPeriod =
            known ? in.ahead->period[sample] : periodTicks(ticksPerSecond, v.inverseFrequency);
        // The step and the thresholds follow from the period, the width and F alone: a new
        // frequency that rounds to the same period (a drifting pitch, most blocks) keeps them.
        if (ticksPerPeriod != v.period || v.widthInUse != v.edgeWidth ||
            step->oversampling != v.edgeOversampling)
        {
            v.period = ticksPerPeriod;
            v.edgeWidth = v.widthInUse;
            v.edgeOversampling = step->oversampling;
            if (known && v.widthInUse == in.ahead->width)
            {
                v.delta = in.ahead->delta[sample];
                v.wrapThreshold = in.ahead->wrapThreshold[sample];
                v.edgeTick = in.ahead->edgeTick[sample];
                v.edgeThreshold = in.ahead->edgeThreshold[sample];
            }
            else
            {
                const double period = static_cast<double>(v.period);
                v.delta = step->oversampling / period;
                v.wrapThreshold = v.delta / 2.0 - 0.5;
                v.edgeTick = roundTicks(v.widthInUse * period);
                v.edgeThreshold = v.delta / 2.0 + 0.5 - static_cast<double>(v.edgeTick) / period;
            }
        }
    }
    if (v.restartPending)
        restart(v);
}

int OscillatorBank::renderAheadRun(Voice& v, const BlockInputs& in, int n, int count) noexcept
{
    // Up to `count` samples from sample n of a voice whose pitch was worked out ahead, as
    // updateFrequency and renderSample evaluate them one after the other, while only the pitch
    // moves: no restart is pending, the width holds and is the one the values ahead were worked
    // out at. Stops before the first sample at which the phase reaches the threshold in force,
    // at which the sync master wraps or whose frequency is not a number, and at the block's
    // end; those the caller evaluates in full. The voice's state is held in locals, so that the
    // stores to the rings do not make the loop read the record again every sample.
    const PitchAhead& a = *in.ahead;
    if (!in.phaseNeeded || v.frequencyChanged || v.widthInUse != a.width ||
        !widthHolds(v, widthGoal(v, in, widthRange(in))))
        return 0;
    const int end = std::min(n + count, kEngineBlockSize);
    const int64_t f = step->oversampling;
    const float widthInUse = v.widthInUse;
    const bool pulseHigh = v.pulseHigh; // the edge threshold in force, else the wrap's
    const float pulseLevel = v.pulseLevel;
    const float trianglePulseLevel = v.trianglePulseLevel;
    const int lag = 2 * step->lookahead;
    float frequency = v.frequency;
    double inverse = v.inverseFrequency;
    int64_t period = v.period;
    float edgeWidth = v.edgeWidth;
    int32_t edgeOversampling = v.edgeOversampling;
    double delta = v.delta;
    double wrapThreshold = v.wrapThreshold;
    int64_t edgeTick = v.edgeTick;
    double edgeThreshold = v.edgeThreshold;
    double phase = v.phase;
    int64_t tick = v.tick;
    int pos = v.renderPosition;
    float* __restrict saw = v.saw;
    float* __restrict pulse = v.pulse;
    float* __restrict trianglePulse = v.trianglePulse;
    int32_t* __restrict ticks = v.ticks;
    float* __restrict periodHistory = v.periodHistory;
    float* __restrict widthHistory = v.widthHistory;
    int64_t* __restrict tickHistory = v.tickHistory;
    int64_t* __restrict edgeHistory = v.edgeHistory;
    float* __restrict triangleBack = v.triangleBack;
    int s = n;
    for (; s < end; ++s)
    {
        if (((in.syncWraps >> s) & 1) != 0)
            break;
        // updateFrequency and updatePeriod, with the values ahead known for this frequency;
        // taken only if the sample then renders plainly.
        const float next = std::clamp(a.frequency[s], kMinHz, kMaxHz);
        const bool newFrequency = next != frequency;
        if (newFrequency && !(a.inverse[s] == a.inverse[s]))
            break;
        const bool newPeriod = newFrequency && (a.period[s] != period || widthInUse != edgeWidth ||
                                                f != edgeOversampling);
        const double nextDelta = newPeriod ? a.delta[s] : delta;
        const double limit = pulseHigh ? (newPeriod ? a.edgeThreshold[s] : edgeThreshold)
                                       : (newPeriod ? a.wrapThreshold[s] : wrapThreshold);
        // renderSample, without an event.
        const double moved = phase - nextDelta;
        if (!(moved > limit))
            break;
        if (newFrequency)
        {
            frequency = next;
            inverse = a.inverse[s];
        }
        if (newPeriod)
        {
            period = a.period[s];
            edgeWidth = widthInUse;
            edgeOversampling = static_cast<int32_t>(f);
            delta = nextDelta;
            wrapThreshold = a.wrapThreshold[s];
            edgeTick = a.edgeTick[s];
            edgeThreshold = a.edgeThreshold[s];
        }
        phase = moved;
        tick += f;
        if (in.sawNeeded)
            saw[pos] += static_cast<float>(phase);
        if (in.pulseNeeded)
        {
            pulse[pos] += pulseLevel;
            trianglePulse[pos] += trianglePulseLevel;
        }
        ticks[pos] = static_cast<int32_t>(std::min<int64_t>(tick, INT32_MAX));
        periodHistory[pos] = static_cast<float>(inverse);
        widthHistory[pos] = widthInUse;
        tickHistory[pos] = tick;
        edgeHistory[pos] = edgeTick;
        if (in.triangleNeeded)
        {
            const int back = (pos - lag) & kRingMask;
            triangleBack[s] = saw[back];
            triangleBack[kLead + s] = trianglePulse[back];
        }
        pos = (pos + 1) & kRingMask;
    }
    if (s == n)
        return 0;
    if (v.width != widthInUse)
        v.widthChanged = true;
    v.frequency = frequency;
    v.inverseFrequency = inverse;
    v.period = period;
    v.edgeWidth = edgeWidth;
    v.edgeOversampling = edgeOversampling;
    v.delta = delta;
    v.wrapThreshold = wrapThreshold;
    v.edgeTick = edgeTick;
    v.edgeThreshold = edgeThreshold;
    v.phase = phase;
    v.tick = tick;
    v.renderPosition = pos;
    return s - n;
}

void OscillatorBank::restart(Voice& v) noexcept
{
    v.started = true;
    startedVoices |= voicebits::bit(static_cast<int>(&v - voices));
    v.restartPending = false;
    v.warmup = 4 * step->lookahead;
    // Every start takes the next value of the chaotic generator, so notes start at new phases.
    v.phase = 0.5 - nextPhaseChaos();
    v.pulseHigh = v.phase >= v.edgeThreshold;
    if (v.pulseHigh)
    {
        v.pulseLevel = pulseLevelMode == 1 ? 0.0f : 0.5f;
        v.trianglePulseLevel = (1.0f - v.widthInUse) / 2.0f;
    }
    else
    {
        v.pulseLevel = pulseLevelMode == 1 ? -1.0f : -0.5f;
        v.trianglePulseLevel = -v.widthInUse / 2.0f;
    }
    v.tick = roundTicks((0.5 - v.phase) * static_cast<double>(v.period));
}

void OscillatorBank::renderSample(Voice& v, const BlockInputs& in, int n) noexcept
{
    const int pos = v.renderPosition;
    if (in.phaseNeeded)
    {
        v.tick += step->oversampling;
        v.phase -= v.delta;
        const bool synced = in.sync != nullptr && takeSyncReset(v, in, n);
        // A very narrow pulse at a high pitch can wrap and fall within one sample.
        for (int events = 0; !synced && events < 4; ++events)
        {
            const double period = static_cast<double>(v.period);
            if (v.pulseHigh)
            {
                if (v.phase > v.edgeThreshold)
                    break;
                const int64_t ticksPast = roundTicks((0.5 - v.phase) * period) - v.edgeTick;
                applyStep(v, in, ticksPast, true, 0.0f, -1.0f, -0.5f);
                v.pulseHigh = false;
            }
            else
            {
                if (v.phase > v.wrapThreshold)
                    break;
                float sawHeight = 1.0f;
                float pulseHeight = 1.0f;
                if (!lowFrequency)
                    cycleJitter(v, sawHeight, pulseHeight);
                const int64_t ticksPast = roundTicks((0.5 - v.phase) * period) - v.period;
                applyStep(v, in, ticksPast, false, sawHeight, pulseHeight, 0.5f);
                v.phase += sawHeight;
                v.pulseHigh = true;
                v.tick = roundTicks((0.5 - v.phase) * period);
                // The width changes only at a cycle start.
                if (v.widthChanged)
                {
                    v.widthChanged = false;
                    v.widthInUse = v.width;
                    v.trianglePulseLevel = (1.0f - v.widthInUse) / 2.0f;
                    updatePeriod(v, in);
                }
            }
        }
        if (in.sawNeeded)
            v.saw[pos] += static_cast<float>(v.phase);
        if (in.pulseNeeded)
        {
            v.pulse[pos] += v.pulseLevel;
            v.trianglePulse[pos] += v.trianglePulseLevel;
        }
        v.ticks[pos] = static_cast<int32_t>(std::min<int64_t>(v.tick, INT32_MAX));
    }
    v.periodHistory[pos] = static_cast<float>(v.inverseFrequency);
    v.widthHistory[pos] = v.widthInUse;
    v.tickHistory[pos] = v.tick;
    v.edgeHistory[pos] = v.edgeTick;
    if (in.triangleNeeded)
    {
        const int back = (pos - 2 * step->lookahead) & kRingMask;
        v.triangleBack[n] = v.saw[back];
        v.triangleBack[kLead + n] = v.trianglePulse[back];
    }
}

int64_t OscillatorBank::syncQuarter(const SignalRecord& master) const noexcept
{
    // A quarter of the master's period in ticks: a fall of the master's counter by more than
    // that is a wrap.
    return static_cast<int64_t>((static_cast<double>(master.periodSeconds) * ticksPerSecond + 0.5) *
                                0.25);
}

bool OscillatorBank::takeSyncReset(Voice& v, const BlockInputs& in, int n) noexcept
{
    // The master publishes one block of tick counters: samples past it (a restarted voice's
    // first render runs a block further) see no master wrap.
    if (n >= kEngineBlockSize)
        return false;
    if (((in.syncWraps >> n) & 1) == 0)
        return false;
    const int32_t now = in.sync->syncTicks[n];
    if (v.syncMode == 2 && !(static_cast<double>(v.tick) > 0.75 * static_cast<double>(v.period)))
        return false;
    // The master wrapped `now` ticks before this sample: the phase restarts at 0.5 there.
    const double syncPhase = static_cast<double>(now) / static_cast<double>(v.period) + v.phase;
    const float sawHeight = static_cast<float>(0.5 - syncPhase);
    const float pulseHeight = v.pulseHigh ? 0.0f : 1.0f;
    const float triangleHeight = v.pulseHigh ? 0.0f : 0.5f;
    applyStep(v, in, now, false, sawHeight, pulseHeight, triangleHeight);
    v.phase += sawHeight;
    v.pulseHigh = true;
    v.tick = now;
    return true;
}

void OscillatorBank::applyStep(Voice& v, const BlockInputs& in, int64_t ticksPast, bool pulseOnly,
                               float sawHeight, float pulseHeight, float triangleHeight) noexcept
{
    const int pos = v.renderPosition;
    if (!pulseOnly && in.sawNeeded && sawHeight != 0.0f)
        addResidual(v.saw, pos, ticksPast, sawHeight);
    if (in.pulseNeeded)
    {
        if (pulseHeight != 0.0f)
            addResidual(v.pulse, pos, ticksPast, pulseHeight);
        if (triangleHeight != 0.0f)
            addResidual(v.trianglePulse, pos, ticksPast, triangleHeight);
    }
    v.pulseLevel += pulseHeight;
    v.trianglePulseLevel += triangleHeight;
}

void OscillatorBank::addResidual(float* ring, int position, int64_t ticksPast,
                                 float height) noexcept
{
    // The sample at `position` lies `ticksPast` ticks after the step. Samples rendered with the
    // jump already in their naive value take height * (S - 1), earlier ones height * S.
    const StepTable& t = *step;
    const int64_t length = t.length;
    const int64_t f = t.oversampling;
    const int64_t j0 = t.centre + ticksPast;
    if (j0 >= 0 && j0 - f <= length - 1)
    {
        // The points for successive samples are one row of the regrouped table: m = j0 / F
        // falls on the current sample, earlier m on the samples before it.
        const int64_t r = j0 % f;
        const int q = static_cast<int>(j0 / f);
        const int first = r > 0 ? 0 : 1; // point 0 is never added
        const int points = static_cast<int>((length - r + f - 1) / f);
        const std::size_t row = static_cast<std::size_t>(r) * static_cast<std::size_t>(t.rowLength);
        const int zero = position - q; // ring position of m = 0
        addRow<false>(ring, zero + first, t.rows + row + first, q - first, height);
        addRow<true>(ring, zero + q, t.rows + row + q, points - q, height);
        return;
    }
    int k = 0;
    for (int64_t j = j0; j < length; j += f, ++k)
    {
        const float s = j < 0 ? 0.0f : t.values[j];
        ring[(position + k) & kRingMask] += height * (s - 1.0f);
    }
    k = 1;
    for (int64_t j = std::min(j0 - f, length - 1); j > 0; j -= f, ++k)
        ring[(position - k) & kRingMask] += height * t.values[j];
}

void OscillatorBank::cycleJitter(Voice& v, float& sawHeight, float& pulseHeight) noexcept
{
    v.jitterToggle = !v.jitterToggle;
    const JitterBand* band = nullptr;
    for (const JitterBand& b : kJitterBands)
    {
        if (v.frequency < b.belowHz)
        {
            band = &b;
            break;
        }
    }
    if (band == nullptr || v.frequency >= kJitterStart)
        return;
    // Periods alternate long and short: the offsets telescope, so the mean pitch stays exact.
    if (v.jitterToggle)
    {
        sawHeight *= 1.0f + jitter * band->k1;
        pulseHeight *= 1.0f + jitter * band->k2;
    }
    else
    {
        jitterChaos = logisticStep(jitterChaos, 0.98);
        jitter -= 0.25f * (jitter - (1.0f - 2.0f * static_cast<float>(jitterChaos)));
        sawHeight *= 1.0f - jitter * band->k1;
        pulseHeight *= 1.0f - jitter * band->k2;
    }
}
