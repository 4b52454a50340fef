#include "OversampledSaturator.h"

#include "simd/InstructionSets.h"
#include "simd/Vectors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr int kCurvePoints = 16384;
constexpr int kCurveLast = kCurvePoints - 1;
constexpr float kCurveScale = 819.2f; // table points per unit of input
constexpr float kCurveCentre = 8192.0f;
constexpr float kCurveSpan = 10.0f;
// The highest table position an input inside the span reaches: the float just below 16384.
constexpr float kLastPosition = 16383.999f;

constexpr int kHistory = OversampledSaturator::kHistory;
constexpr int kBranchTaps = OversampledSaturator::kBranchTaps;
constexpr int kPairs = OversampledSaturator::kTaps / 2; // decimator taps per branch

// Samples the kernel runs at once: an engine block of 44 is one chunk exactly.
constexpr int kChunk = 44;
static_assert(kChunk == kEngineBlockSize, "an engine block is one chunk");

// The low-pass filter's first half; it is symmetric, h[65 - i] = h[i].
constexpr double kHalfFilter[33] = {
    -0.0004043858415, -0.0007262309612, 0.00004836621158, 0.001858223335,  0.002476122218,
    0.000295580321,   -0.002176389866,  -0.000864607523,  0.002994275748,  0.002987246616,
    -0.002420045091,  -0.005131206701,  0.0008269661988,  0.007280815248,  0.002378582782,
    -0.00844812024,   -0.007011330492,  0.007809810779,   0.01268216544,   -0.004406066408,
    -0.01847361396,   -0.002555841665,  0.02305060294,    0.01373148769,   -0.02458464489,
    -0.02980171106,   0.02047491462,    0.05239467454,    -0.005726141199, -0.0882307071,
    -0.03746370618,   0.1858317454,     0.4044648954};

constexpr std::array<double, OversampledSaturator::kTaps> filter()
{
    std::array<double, OversampledSaturator::kTaps> h{};
    for (int i = 0; i < 33; ++i)
    {
        h[static_cast<std::size_t>(i)] = kHalfFilter[i];
        h[static_cast<std::size_t>(65 - i)] = kHalfFilter[i];
    }
    return h;
}
constexpr std::array<double, OversampledSaturator::kTaps> kFilter = filter();

// The curve is shared by every instance of the process: built once on first use and never
// changed or freed, so instances on several threads can use it at any time. The last point is
// repeated after the table, so that every point has a right-hand neighbour and one 64-bit load
// fetches both values an interpolation needs.
struct Curve
{
    std::array<float, kCurvePoints + 1> points;
    Curve()
    {
        for (int i = 0; i < kCurvePoints; ++i)
            points[static_cast<std::size_t>(i)] =
                static_cast<float>(std::atan((i - 8192) * 20.0 / kCurvePoints));
        points[kCurvePoints] = points[kCurveLast];
    }
    std::uint64_t pairAt(int i) const noexcept
    {
        std::uint64_t pair;
        std::memcpy(&pair, points.data() + i, sizeof pair);
        return pair;
    }
};

const Curve& sharedCurve()
{
    static const Curve curve;
    return curve;
}

// The curve at a branch value u is the interpolation between its neighbouring table points;
// values of 10 or more and below -10 take the end values. The position in the table is held
// within it first, so that no value reads outside the table (an infinite input makes the
// interpolator's sums not a number); inside the span that changes nothing. Written as selects
// of computed values, so that the loops vectorise.
[[gnu::always_inline]] inline float tablePosition(float u) noexcept
{
    const float p = kCurveScale * u + kCurveCentre;
    const float above = p > 0.0f ? p : 0.0f;
    return above < kLastPosition ? above : kLastPosition;
}

[[gnu::always_inline]] inline float limit(float u, float inside, float lowest,
                                          float highest) noexcept
{
    const float low = u < -kCurveSpan ? lowest : inside;
    return u >= kCurveSpan ? highest : low;
}

// The curve over `total` branch sums, in steps that are loops of their own: with the selects
// and the rest of the interpolation in one loop, the compiler splits the paths of the held
// positions apart and leaves them as branches.
template <int total>
[[gnu::always_inline]] inline void shapeValues(const double* sums, const Curve& curve,
                                               double* shaped) noexcept
{
    float branch[total];
    float position[total];
    for (int j = 0; j < total; ++j)
    {
        branch[j] = 2.0f * static_cast<float>(sums[j]);
        position[j] = tablePosition(branch[j]);
    }
    int at[total];
    float fraction[total];
    for (int j = 0; j < total; ++j)
    {
        at[j] = static_cast<int>(position[j]);
        fraction[j] = position[j] - static_cast<float>(at[j]);
    }
    // simd::Float8 values at a time, their points and neighbours put together in registers: stored
    // and read back as vectors, the reads would wait for the single stores they span.
    static_assert(total % 8 == 0, "whole groups of eight");
    float inside[total];
    for (int j = 0; j < total; j += 8)
    {
        const simd::ULong4 first = {curve.pairAt(at[j]), curve.pairAt(at[j + 1]),
                                    curve.pairAt(at[j + 2]), curve.pairAt(at[j + 3])};
        const simd::ULong4 second = {curve.pairAt(at[j + 4]), curve.pairAt(at[j + 5]),
                                     curve.pairAt(at[j + 6]), curve.pairAt(at[j + 7])};
        simd::Float8 a;
        simd::Float8 b;
        std::memcpy(&a, &first, sizeof a);
        std::memcpy(&b, &second, sizeof b);
        const simd::Float8 point = __builtin_shuffle(a, b, simd::Int8{0, 2, 4, 6, 8, 10, 12, 14});
        const simd::Float8 neighbour =
            __builtin_shuffle(a, b, simd::Int8{1, 3, 5, 7, 9, 11, 13, 15});
        simd::Float8 f;
        std::memcpy(&f, fraction + j, sizeof f);
        const simd::Float8 value = (1.0f - f) * point + f * neighbour;
        std::memcpy(inside + j, &value, sizeof value);
    }
    const float lowest = curve.points[0];
    const float highest = curve.points[kCurveLast];
    for (int j = 0; j < total; ++j)
        shaped[j] = limit(branch[j], inside[j], lowest, highest);
}

// Voices side by side, four or eight to a vector: value i of lane l is at [i * W + l], W the
// vector's lanes. The sums run over a few outputs at a time with the inputs they share sliding
// through registers, one new input a tap, so that most products take both operands from
// registers. The histories stay in quads of four lanes, [line][value][lane], whichever width
// runs them.
constexpr int kQuad = 4;
using simd::Double4;
using simd::Double8;
using simd::Float4;
using simd::Float8;

template <typename Wide> constexpr int kWidthOf = static_cast<int>(sizeof(Wide) / sizeof(double));

template <typename Wide> struct NarrowOf;
template <> struct NarrowOf<Double4>
{
    using type = Float4;
};
template <> struct NarrowOf<Double8>
{
    using type = Float8;
};

// The filter's taps, each repeated in eight lanes, read as vectors of any width. Built in
// registers instead, from one value, a wide vector is put together on the stack piece by piece:
// the helpers here are built for the baseline before they are inlined into a kernel.
struct WideFilter
{
    alignas(64) double taps[OversampledSaturator::kTaps][8];
};

constexpr WideFilter wideFilter()
{
    WideFilter f{};
    for (int i = 0; i < OversampledSaturator::kTaps; ++i)
        for (int l = 0; l < 8; ++l)
            f.taps[i][l] = kFilter[static_cast<std::size_t>(i)];
    return f;
}
constexpr WideFilter kWideFilter = wideFilter();

// Every lane of to[0] set to tap i of the filter, and of to[1] to tap i + 1.
template <typename Wide>
[[gnu::always_inline]] inline void neighbourTaps(Wide (&to)[2], int i) noexcept
{
    simd::load(to[0], kWideFilter.taps[i]);
    simd::load(to[1], kWideFilter.taps[i + 1]);
}

// A window of n consecutive values of a line, from `first` on.
template <int n, typename Wide>
[[gnu::always_inline]] inline void startWindow(Wide (&window)[n], const double* line,
                                               int first) noexcept
{
    constexpr int w = kWidthOf<Wide>;
#pragma GCC unroll 8
    for (int j = 0; j < n; ++j)
        simd::load(window[j], line + (first + j) * w);
}

// The window from `first` on moves one value along.
template <int n, typename Wide>
[[gnu::always_inline]] inline void slideWindow(Wide (&window)[n], const double* line,
                                               int first) noexcept
{
    constexpr int w = kWidthOf<Wide>;
#pragma GCC unroll 8
    for (int j = 0; j + 1 < n; ++j)
        window[j] = window[j + 1];
    simd::load(window[n - 1], line + (first + n) * w);
}

// Both interpolator branches of outputs m0 ... m0 + n - 1, each sum over its taps in the
// written order.
template <int n, typename Wide>
[[gnu::always_inline]] inline void interpolate(const double* __restrict x, int m0,
                                               double* __restrict even,
                                               double* __restrict odd) noexcept
{
    constexpr int w = kWidthOf<Wide>;
    Wide e[n] = {};
    Wide o[n] = {};
    Wide window[n];
    startWindow(window, x, m0);
#pragma GCC unroll 1
    for (int k = 0; k < kBranchTaps; ++k)
    {
        Wide c[2];
        neighbourTaps(c, 63 - 2 * k); // the even branch's tap, then the odd one's
#pragma GCC unroll 8
        for (int j = 0; j < n; ++j)
        {
            e[j] += window[j] * c[0];
            o[j] += window[j] * c[1];
        }
        if (k + 1 < kBranchTaps)
            slideWindow(window, x, m0 + k);
    }
#pragma GCC unroll 8
    for (int j = 0; j < n; ++j)
    {
        simd::store(even + (m0 + j) * w, e[j]);
        simd::store(odd + (m0 + j) * w, o[j]);
    }
}

// The decimator's outputs m0 ... m0 + n - 1: the even values slide through registers, the
// odd ones are read where they lie.
template <int n, typename Wide>
[[gnu::always_inline]] inline void decimate(const double* __restrict even,
                                            const double* __restrict odd, int m0,
                                            double* __restrict out) noexcept
{
    constexpr int w = kWidthOf<Wide>;
    Wide y[n] = {};
    Wide window[n];
    startWindow(window, even, m0);
#pragma GCC unroll 1
    for (int k = 0; k < kPairs; ++k)
    {
        Wide c[2];
        neighbourTaps(c, 64 - 2 * k); // the odd values' tap, then the even ones'
#pragma GCC unroll 8
        for (int j = 0; j < n; ++j)
        {
            Wide v;
            simd::load(v, odd + (m0 + j + k) * w);
            y[j] += window[j] * c[1];
            y[j] += v * c[0];
        }
        if (k + 1 < kPairs)
            slideWindow(window, even, m0 + k);
    }
#pragma GCC unroll 8
    for (int j = 0; j < n; ++j)
        simd::store(out + (m0 + j) * w, y[j]);
}

// kHistory values of four lanes, `fromStep` and `toStep` doubles apart: a quad's history into
// its quad of a line of wider vectors, and back. Copied as vectors: a loop the compiler would
// make a string copy.
template <int fromStep, int toStep>
[[gnu::always_inline]] inline void copyHistory(const double* __restrict from,
                                               double* __restrict to) noexcept
{
#pragma GCC unroll 32
    for (int i = 0; i < kHistory; ++i)
    {
        Double4 v;
        simd::load(v, from + i * fromStep);
        simd::store(to + i * toStep, v);
    }
}

// A voice's three histories, in rows, into one lane of a quad's histories, and back.
void rowsToLane(const float* rows, double* lane) noexcept
{
    for (int i = 0; i < 3 * kHistory; ++i)
        lane[i * kQuad] = rows[i];
}

void laneToRows(const double* lane, float* rows) noexcept
{
    for (int i = 0; i < 3 * kHistory; ++i)
        rows[i] = static_cast<float>(lane[i * kQuad]);
}

// One chunk of up to kChunk samples of w voices side by side, in place, in a row of lanes
// `stride` floats apart. quads[q] holds lanes 4q ... 4q + 3's input, even and odd histories,
// [line][value][lane]. Every sum runs over its taps in the written order, each in its lane, so
// that the results are those of the plain sample-by-sample loop to the last bit and every voice
// comes out as it would alone, whatever the width.
template <typename Wide>
[[gnu::always_inline]] inline void saturateChunk(float* __restrict lanes, int stride, int count,
                                                 float outputScale, double* const* quads,
                                                 const Curve& curve) noexcept
{
    using Narrow = typename NarrowOf<Wide>::type;
    constexpr int w = kWidthOf<Wide>;
    constexpr int kParts = w / kQuad;
    constexpr int kLine = (kHistory + kChunk) * w;
    constexpr int kPast = kHistory * w;
    constexpr int kQuadPast = kHistory * kQuad;
    double x[kLine];
    double shapedEven[kLine];
    double shapedOdd[kLine];
    for (int q = 0; q < kParts; ++q)
    {
        copyHistory<kQuad, w>(quads[q], x + q * kQuad);
        copyHistory<kQuad, w>(quads[q] + kQuadPast, shapedEven + q * kQuad);
        copyHistory<kQuad, w>(quads[q] + 2 * kQuadPast, shapedOdd + q * kQuad);
    }
    for (int n = 0; n < kChunk; ++n)
    {
        Narrow in{};
        if (n < count)
            std::memcpy(&in, lanes + n * stride, sizeof in);
        const Wide wide = __builtin_convertvector(in, Wide);
        simd::store(x + kPast + n * w, wide);
    }

    double sums[2 * kChunk * w]; // the even branch, then the odd
    // The interpolator's passes are four outputs of both branches.
    static_assert(kChunk % 4 == 0, "a chunk is whole passes");
    for (int m0 = 0; m0 < kChunk; m0 += 4)
        interpolate<4, Wide>(x, m0, sums, sums + kChunk * w);

    shapeValues<kChunk * w>(sums, curve, shapedEven + kPast);
    shapeValues<kChunk * w>(sums + kChunk * w, curve, shapedOdd + kPast);

    double out[kChunk * w];
    // Five outputs a pass leave registers for the sliding values beside their sums; the chunk
    // ends with a pass of four.
    static_assert(kChunk == 8 * 5 + 4, "eight passes of five and one of four");
    for (int m0 = 0; m0 < 40; m0 += 5)
        decimate<5, Wide>(shapedEven, shapedOdd, m0, out);
    decimate<4, Wide>(shapedEven, shapedOdd, 40, out);

    for (int n = 0; n < count; ++n)
    {
        Wide sum;
        simd::load(sum, out + n * w);
        const Narrow y = __builtin_convertvector(sum, Narrow) * outputScale;
        std::memcpy(lanes + n * stride, &y, sizeof y);
    }
    const int moved = count * w;
    for (int q = 0; q < kParts; ++q)
    {
        copyHistory<w, kQuad>(x + moved + q * kQuad, quads[q]);
        copyHistory<w, kQuad>(shapedEven + moved + q * kQuad, quads[q] + kQuadPast);
        copyHistory<w, kQuad>(shapedOdd + moved + q * kQuad, quads[q] + 2 * kQuadPast);
    }
}

// Four lanes. Built for AVX-512 and AVX2 as well as the x86-64 baseline; the loader picks what the
// processor has.
TESSAPHON_CLONES(avx512f)
void saturateQuad(float* __restrict lanes, int stride, int count, float outputScale, double* past,
                  const Curve& curve) noexcept
{
    double* const quads[1] = {past};
    saturateChunk<Double4>(lanes, stride, count, outputScale, quads, curve);
}

// Eight lanes, a whole group, in AVX-512's 512-bit vectors: half the instructions of two quads
// for the same products. Longer passes, which the wider register file would hold, gained
// nothing. Called only where simd::hasAvx512f().
[[gnu::target("avx512f")]] void saturateOctet(float* __restrict lanes, int count, float outputScale,
                                              double* low, double* high,
                                              const Curve& curve) noexcept
{
    double* const quads[2] = {low, high};
    saturateChunk<Double8>(lanes, 8, count, outputScale, quads, curve);
}

// The plain kernel: one voice sample by sample, each sum over its taps in the written order. The
// reference the lanes' kernel is held to, bit for bit. The histories are those of the voice's
// rows, oldest first.
[[gnu::always_inline]] inline double shapedValue(double sum, const Curve& curve) noexcept
{
    const float branch = 2.0f * static_cast<float>(sum);
    const float position = tablePosition(branch);
    const int at = static_cast<int>(position);
    const float f = position - static_cast<float>(at);
    const float inside = (1.0f - f) * curve.points[static_cast<std::size_t>(at)] +
                         f * curve.points[static_cast<std::size_t>(at) + 1];
    return limit(branch, inside, curve.points[0], curve.points[kCurveLast]);
}

void saturatePlain(float* block, int count, float outputScale, float* input, float* even,
                   float* odd, const Curve& curve) noexcept
{
    const double* h = kFilter.data();
    for (int n = 0; n < count; ++n)
    {
        // Both interpolator branches from the kHistory inputs before this one.
        double evenSum = 0.0;
        double oddSum = 0.0;
        for (int k = 0; k < kBranchTaps; ++k)
        {
            evenSum += static_cast<double>(input[k]) * h[63 - 2 * k];
            oddSum += static_cast<double>(input[k]) * h[64 - 2 * k];
        }
        const double newEven = shapedValue(evenSum, curve);
        const double newOdd = shapedValue(oddSum, curve);

        // The decimator over the branches' histories and their new values.
        double y = 0.0;
        for (int k = 0; k < kPairs; ++k)
        {
            y += (k < kHistory ? static_cast<double>(even[k]) : newEven) * h[65 - 2 * k];
            y += (k < kHistory ? static_cast<double>(odd[k]) : newOdd) * h[64 - 2 * k];
        }

        std::copy(input + 1, input + kHistory, input);
        input[kHistory - 1] = block[n];
        std::copy(even + 1, even + kHistory, even);
        even[kHistory - 1] = static_cast<float>(newEven);
        std::copy(odd + 1, odd + kHistory, odd);
        odd[kHistory - 1] = static_cast<float>(newOdd);
        block[n] = static_cast<float>(y) * outputScale;
    }
}
} // namespace

const double* OversampledSaturator::coefficients() noexcept
{
    return kFilter.data();
}

const float* OversampledSaturator::curve() noexcept
{
    return sharedCurve().points.data();
}

int OversampledSaturator::init(int rate)
{
    release();
    sampleRate = static_cast<float>(rate);
    eightLanes = simd::hasAvx512f();
    (void)sharedCurve();
    if (!storage.allocate(static_cast<std::size_t>(3) * kNumVoices * kHistory) ||
        !laneStorage.allocate(static_cast<std::size_t>(3) * kNumVoices * kHistory))
    {
        release();
        return 1;
    }
    return 0;
}

void OversampledSaturator::setEightLaneKernel(bool on) noexcept
{
    eightLanes = on && simd::hasAvx512f();
}

void OversampledSaturator::release() noexcept
{
    storage.free();
    laneStorage.free();
    std::fill(std::begin(slotVoice), std::end(slotVoice), -1);
    std::fill(std::begin(voiceSlot), std::end(voiceSlot), -1);
}

float* OversampledSaturator::inputHistory(int voice) noexcept
{
    return storage.data() + static_cast<std::size_t>(voice) * 3 * kHistory;
}

float* OversampledSaturator::evenHistory(int voice) noexcept
{
    return inputHistory(voice) + kHistory;
}

float* OversampledSaturator::oddHistory(int voice) noexcept
{
    return inputHistory(voice) + 2 * kHistory;
}

double* OversampledSaturator::quadHistory(int slot) noexcept
{
    return laneStorage.data() + static_cast<std::size_t>(slot / kQuad) * 3 * kHistory * kQuad;
}

void OversampledSaturator::fillSlot(int slot, int voice) noexcept
{
    double* past = quadHistory(slot) + slot % kQuad;
    if (voice >= 0)
        rowsToLane(inputHistory(voice), past);
    else
        for (int i = 0; i < 3 * kHistory; ++i)
            past[i * kQuad] = 0.0;
    slotVoice[slot] = voice;
    if (voice >= 0)
        voiceSlot[voice] = slot;
}

void OversampledSaturator::leaveSlot(int slot) noexcept
{
    const int voice = slotVoice[slot];
    if (voice < 0)
        return;
    laneToRows(quadHistory(slot) + slot % kQuad, inputHistory(voice));
    slotVoice[slot] = -1;
    voiceSlot[voice] = -1;
}

void OversampledSaturator::resetVoice(int voice) noexcept
{
    if (storage.empty())
        return;
    const int v = clampVoice(voice);
    for (float* history : {inputHistory(v), evenHistory(v), oddHistory(v)})
        std::fill(history, history + kHistory, 0.0f);
    if (voiceSlot[v] >= 0)
        fillSlot(voiceSlot[v], v);
}

void OversampledSaturator::process(float* block, int count, int voice, float outputScale) noexcept
{
    if (storage.empty())
        return;
    const int v = clampVoice(voice);
    if (voiceSlot[v] >= 0)
        leaveSlot(voiceSlot[v]);
    if (plainKernel)
    {
        saturatePlain(block, count, outputScale, inputHistory(v), evenHistory(v), oddHistory(v),
                      sharedCurve());
        return;
    }
    // The voice runs in the first lane of a quad of its own, beside three silent lanes.
    double past[3 * kHistory * kQuad] = {};
    rowsToLane(inputHistory(v), past);
    const Curve& c = sharedCurve();
    for (int done = 0; done < count; done += kChunk)
    {
        const int n = std::min(kChunk, count - done);
        float quad[kChunk * kQuad] = {};
        for (int i = 0; i < n; ++i)
            quad[i * kQuad] = block[done + i];
        saturateQuad(quad, kQuad, n, outputScale, past, c);
        for (int i = 0; i < n; ++i)
            block[done + i] = quad[i * kQuad];
    }
    laneToRows(past, inputHistory(v));
}

void OversampledSaturator::processLanes(float* lanes, int count, int groups, const int* voices,
                                        float outputScale) noexcept
{
    if (storage.empty())
        return;
    const int slots = std::clamp(groups, 0, kNumVoices / kLaneWidth) * kLaneWidth;
    if (plainKernel)
    {
        processLanesPlain(lanes, count, slots, voices, outputScale);
        return;
    }
    // A voice's history stays in its lane while it keeps the lane. Voices that leave theirs go
    // back to their rows first, so that a voice moving to another lane finds its history there.
    for (int s = 0; s < kNumVoices; ++s)
    {
        if (slotVoice[s] >= 0 && (s >= slots || slotVoice[s] != voices[s]))
            leaveSlot(s);
    }
    for (int s = 0; s < slots; ++s)
    {
        const int v = voices[s] < 0 ? -1 : clampVoice(voices[s]);
        if (v < 0 || slotVoice[s] != v)
            fillSlot(s, v); // a lane without a voice runs from silence
    }
    const Curve& c = sharedCurve();
    const std::size_t groupLength = static_cast<std::size_t>(count) * kLaneWidth;
    for (int s = 0; s < slots; s += kLaneWidth)
    {
        float* group = lanes + static_cast<std::size_t>(s / kLaneWidth) * groupLength;
        for (int done = 0; done < count; done += kChunk)
        {
            float* chunk = group + done * kLaneWidth;
            const int n = std::min(kChunk, count - done);
            if (eightLanes)
            {
                saturateOctet(chunk, n, outputScale, quadHistory(s), quadHistory(s + kQuad), c);
                continue;
            }
            for (int q = 0; q < kLaneWidth; q += kQuad)
                saturateQuad(chunk + q, kLaneWidth, n, outputScale, quadHistory(s + q), c);
        }
    }
}

void OversampledSaturator::processLanesPlain(float* lanes, int count, int slots, const int* voices,
                                             float outputScale) noexcept
{
    for (int s = 0; s < kNumVoices; ++s)
        leaveSlot(s);
    const std::size_t groupLength = static_cast<std::size_t>(count) * kLaneWidth;
    for (int s = 0; s < slots; ++s)
    {
        float* lane =
            lanes + static_cast<std::size_t>(s / kLaneWidth) * groupLength + s % kLaneWidth;
        float silence[3 * kHistory] = {}; // the histories of a lane without a voice
        const int v = voices[s] < 0 ? -1 : clampVoice(voices[s]);
        float* past = v < 0 ? silence : inputHistory(v);
        for (int done = 0; done < count; done += kChunk)
        {
            const int n = std::min(kChunk, count - done);
            float block[kChunk];
            for (int i = 0; i < n; ++i)
                block[i] = lane[static_cast<std::size_t>(done + i) * kLaneWidth];
            saturatePlain(block, n, outputScale, past, past + kHistory, past + 2 * kHistory,
                          sharedCurve());
            for (int i = 0; i < n; ++i)
                lane[static_cast<std::size_t>(done + i) * kLaneWidth] = block[i];
        }
    }
}
