#include "LadderFilter.h"

#include "Chaos.h"
#include "EngineTables.h"
#include "FilterCorrection.h"
#include "LadderKernel.h"
#include "simd/InstructionSets.h"
#include "simd/Vectors.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr float kLowestCutoffHz = 10.0f;
constexpr float kHighestLookupHz = 19999.0f;
constexpr float kMaxEmphasis = 4.0f;
constexpr float kModulationLimit = 120.0f; // semitones either way
constexpr float kRampThreshold = 0.5f;     // semitones
constexpr float kSlotSemitones = 108.0f;
constexpr float kWheelSemitones = -60.0f;
constexpr float kSmoothingShare = 0.25f;
constexpr float kSmoothingBlocks = 13.23f;
constexpr double kSectionFlush = 1e-38;

double flushedSection(double value)
{
    return std::fabs(value) < kSectionFlush ? 0.0 : value;
}

// Runs body(n) for n = 0 ... count - 1; an engine block's count is a constant there, so that
// at -O2 the compiler vectorises the loop (it does so only for a length it knows).
template <typename Body> [[gnu::always_inline]] inline void forEachSample(int count, Body&& body)
{
    if (count == kEngineBlockSize)
    {
        for (int n = 0; n < kEngineBlockSize; ++n)
            body(n);
    }
    else
    {
        for (int n = 0; n < count; ++n)
            body(n);
    }
}

// Where a cutoff f (Hz, as the table sees it) falls between the table's columns: ten a decade
// from 10 Hz, then every 1000 Hz up to 19999 Hz.
struct TableColumn
{
    int index;
    float phi; // the share of the next column
};

[[gnu::always_inline]] inline TableColumn tableColumn(float f) noexcept
{
    f = std::fmin(f, kHighestLookupHz); // a cutoff that is not a number reads the top
    float u;
    int column;
    if (f < 100.0f)
    {
        u = f / 10.0f;
        column = static_cast<int>(u) - 1;
    }
    else if (f < 1000.0f)
    {
        u = f / 100.0f;
        column = static_cast<int>(u) + 8;
    }
    else if (f < 10000.0f)
    {
        u = f / 1000.0f;
        column = static_cast<int>(u) + 17;
    }
    else
    {
        u = f / 1000.0f - 10.0f;
        column = static_cast<int>(u) + 27;
    }
    return {column, u - static_cast<float>(static_cast<int>(u))};
}

[[gnu::always_inline]] inline float tableValue(int row, TableColumn c) noexcept
{
    const float* values = kFilterCorrection[row];
    return (1.0f - c.phi) * values[c.index] + c.phi * values[c.index + 1];
}

// The rows of an emphasis e: band and band + 1 of each kind, the first weighted by w.
struct EmphasisBand
{
    int band;
    float w;
};

inline EmphasisBand bandOf(float e) noexcept
{
    const int band = std::min(static_cast<int>(2.0f * e), 8);
    return {band, static_cast<float>(band + 1) - 2.0f * e};
}

// The table at cutoff f, looked up at fl; below the table the corner is f itself, with neither
// feedback nor gain corrected.
[[gnu::always_inline]] inline LadderFilter::TableReading
readTable(float f, float fl, EmphasisBand b, float tableScale) noexcept
{
    if (fl < kLowestCutoffHz)
        return {f, 1.0f, 1.0f, 1.0};
    const TableColumn c = tableColumn(fl);
    // The two frequency rows that bracket the emphasis, weighted by its distance from each.
    const float hz = b.band == 8
                         ? tableValue(kCorrectionFrequencyRow + 8, c)
                         : b.w * tableValue(kCorrectionFrequencyRow + b.band, c) +
                               (1.0f - b.w) * tableValue(kCorrectionFrequencyRow + b.band + 1, c);
    return {hz, tableValue(kCorrectionFeedbackRow + b.band, c),
            tableValue(kCorrectionGainRow + b.band, c), static_cast<double>(tableScale)};
}

// The corner in radians per second of a table reading.
[[gnu::always_inline]] inline double cornerOf(float hz, double divisor) noexcept
{
    return kTwoPi * static_cast<double>(hz) / divisor;
}

// The ladder's coefficients at a corner omega: input gain g, feedback k at emphasis e, and the
// sections' pole p and scale q at eight times the sample rate.
struct Coefficients
{
    double g, k, p, q;
};

[[gnu::always_inline]] inline Coefficients coefficientsAt(double omega, float feedback, float gain,
                                                          float e, double rate8) noexcept
{
    const double g = gain;
    const double k = e > 0.0f ? feedback * e / g : 0.0;
    const double p = 1.0 - rate8 / omega;
    return {g, k, p, 1.0 / (2.0 - p)};
}

// Table readings of a run of samples in, their coefficients out. The run has a fixed length, a
// multiple of every vector width, so that its loop vectorises without a scalar remainder; a
// shorter one is padded with copies of its last reading.
constexpr int kCoefficientRun = 48;
struct CoefficientRun
{
    float hz[kCoefficientRun];
    float feedback[kCoefficientRun];
    float gain[kCoefficientRun];
    double divisor[kCoefficientRun];
};

// The divisions of a cutoff that moves sample by sample, side by side in vector registers.
// The coefficients go to g, k, p and q, kCoefficientRun of each. With `unitDivisors` every
// divisor of the run is 1 (the table's own rate), and the corner needs no division by it.
TESSAPHON_CLONES(avx512f)
void runCoefficients(const CoefficientRun& run, float e, double rate8, bool unitDivisors,
                     double* __restrict g, double* __restrict k, double* __restrict p,
                     double* __restrict q) noexcept
{
    // The emphasis and the divisors are tested outside the loops: a branch inside keeps them
    // from vectorising.
    if (unitDivisors)
    {
        for (int i = 0; i < kCoefficientRun; ++i)
        {
            g[i] = run.gain[i];
            p[i] = 1.0 - rate8 / (kTwoPi * static_cast<double>(run.hz[i]));
            q[i] = 1.0 / (2.0 - p[i]);
        }
    }
    else
    {
        for (int i = 0; i < kCoefficientRun; ++i)
        {
            g[i] = run.gain[i];
            p[i] = 1.0 - rate8 / cornerOf(run.hz[i], run.divisor[i]);
            q[i] = 1.0 / (2.0 - p[i]);
        }
    }
    if (e > 0.0f)
    {
        for (int i = 0; i < kCoefficientRun; ++i)
            k[i] = run.feedback[i] * e / g[i];
    }
    else
    {
        std::fill(k, k + kCoefficientRun, 0.0);
    }
}

#if defined(__x86_64__)
// Where eight indices read a table. A cutoff that moves smoothly keeps its eight indices within
// eight neighbouring entries, so they are had by one load of those eight and a permute; only
// indices spread wider (or out of order) are gathered. The branch goes the same way nearly
// always, which a test of each run for indices all the same (the gather's cheaper neighbour)
// did not.
struct TableIndex
{
    __m256i each;
    __m256i step; // each less the first of the eight entries loaded
    int base;     // the first of them, held so that all eight lie inside the table
    bool near;    // every index is among them
};

// `last` is the highest index the eight entries loaded may reach.
[[gnu::target("avx2"), gnu::always_inline]] inline TableIndex indexOf(__m256i c, int last) noexcept
{
    // In a run that rises or falls the lowest index is at one end.
    const int base =
        std::min(std::min(_mm256_cvtsi256_si32(c), _mm256_extract_epi32(c, 7)), last - 7);
    const __m256i step = _mm256_sub_epi32(c, _mm256_set1_epi32(base));
    const __m256i outside = _mm256_and_si256(step, _mm256_set1_epi32(~7));
    return {c, step, base,
            _mm256_movemask_epi8(_mm256_cmpeq_epi32(outside, _mm256_setzero_si256())) == -1};
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256 read(const float* table, TableIndex c,
                                                               int offset = 0) noexcept
{
    if (c.near)
        return _mm256_permutevar8x32_ps(_mm256_loadu_ps(table + c.base + offset), c.step);
    return _mm256_i32gather_ps(table + offset, c.each, 4);
}

// (1 - phi) v[c] + phi v[c + 1] of a row of the correction table, eight columns at once.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 value(const float* row, TableIndex c,
                                                                __m256 phi) noexcept
{
    const __m256 left = _mm256_mul_ps(_mm256_sub_ps(_mm256_set1_ps(1.0f), phi), read(row, c));
    return _mm256_add_ps(left, _mm256_mul_ps(phi, read(row, c, 1)));
}

// The table readings of a run whose cutoff offset moves, eight samples at a time with AVX2's
// gathers: the same operations as ratio and readTable, sample by sample, with the branches as
// selects (both sides computed, one kept). The run's spare entries read the last offset, which
// copies the last reading. Indices are held inside the tables, which changes no reading of an
// offset or cutoff in range; out of range (not a number) nothing reads outside a table.
[[gnu::target("avx2")]] void gatherReadings(const float* m, int count, float cutoff,
                                            float tableScale, const float* ratios, EmphasisBand b,
                                            CoefficientRun& run) noexcept
{
    // Whole vectors of offsets are read in place; the one that passes the run's end reads a
    // copy padded with the last offset, and any after it the last offset alone.
    const int inPlace = count / 8 * 8;
    float tail[8];
    for (int i = 0; i < 8; ++i)
        tail[i] = m[std::min(inPlace + i, count - 1)];
    const __m256 last = _mm256_set1_ps(m[count - 1]);

    const __m256 limit = _mm256_set1_ps(kModulationLimit);
    const __m256 negativeLimit = _mm256_set1_ps(-kModulationLimit);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    constexpr int kLastRatio = 2 * EngineTables::kPitchRatioCentre;
    const __m256i lastRatio = _mm256_set1_epi32(kLastRatio);
    const __m256i lastColumn = _mm256_set1_epi32(kCorrectionColumns - 2);
    const __m256i noIndex = _mm256_setzero_si256();
    const float* frequencyRow = kFilterCorrection[kCorrectionFrequencyRow + b.band];
    const float* feedbackRow = kFilterCorrection[kCorrectionFeedbackRow + b.band];
    const float* gainRow = kFilterCorrection[kCorrectionGainRow + b.band];
    const __m256 w = _mm256_set1_ps(b.w);
    const __m256 otherW = _mm256_set1_ps(1.0f - b.w);

    // Two passes, the cutoffs first and their readings then: each pass's chain of dependent
    // steps is half as long, so that more of its independent eights are in flight at once.
    alignas(32) float cutoffs[kCoefficientRun];
    for (int i = 0; i < kCoefficientRun; i += 8)
    {
        // The ratio: the offset held within the limits, its entries interpolated.
        __m256 st = i < inPlace    ? _mm256_loadu_ps(m + i)
                    : i == inPlace ? _mm256_loadu_ps(tail)
                                   : last;
        st = _mm256_blendv_ps(st, limit, _mm256_cmp_ps(limit, st, _CMP_LT_OQ));
        st = _mm256_blendv_ps(st, negativeLimit, _mm256_cmp_ps(st, negativeLimit, _CMP_LT_OQ));
        const __m256i wholeIndex = _mm256_cvttps_epi32(st);
        const __m256 whole = _mm256_cvtepi32_ps(wholeIndex);
        const __m256 u = _mm256_sub_ps(st, whole);
        const __m256i at = _mm256_min_epi32(
            _mm256_max_epi32(
                _mm256_add_epi32(wholeIndex, _mm256_set1_epi32(EngineTables::kPitchRatioCentre)),
                noIndex),
            lastRatio);
        // The neighbour counts only below the last entry (there the offset is whole and
        // `below` is kept), so it is the entry after `below`: read by the same index, whose
        // eight entries and their neighbours then all lie inside the table.
        const TableIndex ratioIndex = indexOf(at, kLastRatio - 1);
        const __m256 below = read(ratios, ratioIndex);
        const __m256 next =
            ratioIndex.near
                ? read(ratios, ratioIndex, 1)
                : _mm256_i32gather_ps(
                      ratios,
                      _mm256_min_epi32(_mm256_add_epi32(at, _mm256_set1_epi32(1)), lastRatio), 4);
        const __m256 between =
            _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(one, u), below), _mm256_mul_ps(u, next));
        const __m256 ratio = _mm256_blendv_ps(between, below, _mm256_cmp_ps(u, zero, _CMP_EQ_OQ));

        _mm256_store_ps(cutoffs + i, _mm256_mul_ps(_mm256_set1_ps(cutoff), ratio));
    }

    for (int i = 0; i < kCoefficientRun; i += 8)
    {
        const __m256 f = _mm256_load_ps(cutoffs + i);
        const __m256 fl = _mm256_mul_ps(f, _mm256_set1_ps(tableScale));

        // The column: the decade's divisor and first column, the last decade counted from 10.
        const __m256 highest = _mm256_set1_ps(kHighestLookupHz);
        const __m256 held = _mm256_blendv_ps(fl, highest, _mm256_cmp_ps(highest, fl, _CMP_LT_OQ));
        const __m256 under100 = _mm256_cmp_ps(held, _mm256_set1_ps(100.0f), _CMP_LT_OQ);
        const __m256 under1000 = _mm256_cmp_ps(held, _mm256_set1_ps(1000.0f), _CMP_LT_OQ);
        const __m256 under10000 = _mm256_cmp_ps(held, _mm256_set1_ps(10000.0f), _CMP_LT_OQ);
        const __m256 divisor = _mm256_blendv_ps(
            _mm256_blendv_ps(_mm256_set1_ps(1000.0f), _mm256_set1_ps(100.0f), under1000),
            _mm256_set1_ps(10.0f), under100);
        const __m256 first =
            _mm256_blendv_ps(_mm256_blendv_ps(_mm256_blendv_ps(_mm256_set1_ps(27.0f),
                                                               _mm256_set1_ps(17.0f), under10000),
                                              _mm256_set1_ps(8.0f), under1000),
                             _mm256_set1_ps(-1.0f), under100);
        const __m256 quotient = _mm256_div_ps(held, divisor);
        const __m256 position =
            _mm256_blendv_ps(_mm256_sub_ps(quotient, _mm256_set1_ps(10.0f)), quotient, under10000);
        const __m256i whole2 = _mm256_cvttps_epi32(position);
        const __m256 phi = _mm256_sub_ps(position, _mm256_cvtepi32_ps(whole2));
        const __m256i column = _mm256_min_epi32(
            _mm256_max_epi32(_mm256_add_epi32(whole2, _mm256_cvtps_epi32(first)), noIndex),
            lastColumn);
        // Each read reaches one past the column too, for its neighbour.
        const TableIndex columnIndex = indexOf(column, kCorrectionColumns - 2);

        const __m256 hz =
            b.band == 8
                ? value(frequencyRow, columnIndex, phi)
                : _mm256_add_ps(_mm256_mul_ps(w, value(frequencyRow, columnIndex, phi)),
                                _mm256_mul_ps(otherW, value(frequencyRow + kCorrectionColumns,
                                                            columnIndex, phi)));
        const __m256 feedback = value(feedbackRow, columnIndex, phi);
        const __m256 gain = value(gainRow, columnIndex, phi);

        // Below the table: the cutoff itself, nothing corrected.
        const __m256 outside = _mm256_cmp_ps(fl, _mm256_set1_ps(kLowestCutoffHz), _CMP_LT_OQ);
        _mm256_storeu_ps(run.hz + i, _mm256_blendv_ps(hz, f, outside));
        _mm256_storeu_ps(run.feedback + i, _mm256_blendv_ps(feedback, one, outside));
        _mm256_storeu_ps(run.gain + i, _mm256_blendv_ps(gain, one, outside));
        const __m256 scale = _mm256_blendv_ps(_mm256_set1_ps(tableScale), one, outside);
        _mm256_storeu_pd(run.divisor + i, _mm256_cvtps_pd(_mm256_castps256_ps128(scale)));
        _mm256_storeu_pd(run.divisor + i + 4, _mm256_cvtps_pd(_mm256_extractf128_ps(scale, 1)));
    }
}
#endif

using simd::flushed;

// Four lanes' outputs over four samples, from rows of [sample][lane] into each lane's own run
// of samples, as floats flushed: four conversions, a transpose and four stores in place of
// sixteen of each.
[[gnu::always_inline]] inline void handBackFour(const double* rows, float* const* out,
                                                int n) noexcept
{
    simd::Float4 v[4];
    for (int i = 0; i < 4; ++i)
    {
        simd::Double4 row;
        simd::load(row, rows + (n + i) * kNumVoices);
        v[i] = __builtin_convertvector(row, simd::Float4);
    }
    simd::transpose(v);
    for (int j = 0; j < 4; ++j)
        simd::store(out[j] + n, simd::flushed(v[j]));
}

#if defined(__x86_64__)
// Four lanes' coefficients over four samples, from each lane's own run (`stride` apart) into
// rows of [sample][lane]: four loads, a transpose and four stores in place of sixteen of each.
[[gnu::target("avx2")]] void handOverFour(const double* from, std::size_t stride, double* rows,
                                          int block) noexcept
{
    int n = 0;
    for (; n + 4 <= block; n += 4)
    {
        simd::Double4 r[4];
        for (int j = 0; j < 4; ++j)
            simd::load(r[j], from + j * stride + n);
        simd::transpose(r);
        double* row = rows + static_cast<std::size_t>(n) * kNumVoices;
        for (int i = 0; i < 4; ++i)
            simd::store(row + i * kNumVoices, r[i]);
    }
    for (; n < block; ++n)
        for (int j = 0; j < 4; ++j)
            rows[static_cast<std::size_t>(n) * kNumVoices + j] = from[j * stride + n];
}
#endif
} // namespace

LadderFilter::LadderFilter() = default;

int LadderFilter::init(const FilterSettings& s, int, int rate)
{
    release();
    block = s.block;
    voiceCount = kNumVoices;
    const std::size_t laneLength = static_cast<std::size_t>(block) * kNumVoices;
    if (!outputs.allocate(s.history, block, 0) ||
        !modulation.allocate(static_cast<std::size_t>(kModHistory + block) * kNumVoices) ||
        !laneStorage.allocate(kLaneArrays * laneLength) ||
        !stagedStorage.allocate(kStagedArrays * kNumVoices * stagedStride()))
    {
        release();
        return 1;
    }
    double* lane = laneStorage.data();
    signals = LaneSignals{lane,
                          lane + laneLength,
                          lane + 2 * laneLength,
                          lane + 3 * laneLength,
                          lane + 4 * laneLength,
                          lane + 5 * laneLength};
    canGather = simd::hasAvx2();
    gathers = canGather;
    vectorKernel = canGather;
    ratioTable = s.ratioTable;
    if (ratioTable == nullptr)
    {
        if (!buildPitchRatios(ownRatioTable))
        {
            release();
            return 1;
        }
        ratioTable = ownRatioTable.data();
    }

    monoHandling = false;
    driftCoefficient = 2e-6f;
    driftAmount = 1.0f;
    driftChaos = 0.1;
    drift = 0.0;
    noiseChaos = 0.1;
    clearMark = false;
    ladder = LadderLanes{};
    std::fill(std::begin(laneDirty), std::end(laneDirty), true);
    for (int v = 0; v < kNumVoices; ++v)
    {
        cutoffHz[v] = smoothedHz[v] = 1000.0f;
        emphasis[v] = 0.0f;
        contourAmount[v] = modDepth[v] = 0.0f;
        lastModulation[v] = 0.0f;
        state[v] = processedState[v] = kVoiceIdle;
        audioInput[v].clear();
        modSectionInput[v].clear();
        contourInput[v].clear();
        cutoffInputs[v].clear();
        emphasisInputs[v].clear();
    }
    setSampleRate(static_cast<float>(rate));
    return 0;
}

int LadderFilter::set(const FilterSettings& s, FilterCode code) noexcept
{
    const int v = clampVoice(s.voice);
    switch (code)
    {
    case fltSetCutoff:
        cutoffHz[v] = std::max(s.cutoffHz, kLowestCutoffHz);
        emphasis[v] = std::min(s.emphasis, kMaxEmphasis);
        break;
    case fltSetVoiceState:
        if (s.voiceState == kVoiceIdle && state[v] == kVoicePlaying)
            outputs[v].zero();
        state[v] = s.voiceState;
        break;
    case fltSetContourAmount:
        contourAmount[v] = s.contourAmount * kSlotSemitones;
        break;
    case fltSetModDepth:
        modDepth[v] = kWheelSemitones * s.modDepth;
        break;
    case fltSetVoiceCount:
        voiceCount = std::clamp<int>(s.voiceCount, 0, kNumVoices);
        break;
    case fltMonoHandling:
        monoHandling = true;
        break;
    case fltPolyHandling:
        monoHandling = false;
        break;
    case fltSetDrift:
        driftAmount = s.driftAmount;
        driftCoefficient = s.driftCoefficient;
        break;
    default:
        break;
    }
    return 0;
}

void LadderFilter::setSampleRate(float rate) noexcept
{
    sampleRate = rate;
    tableScale = kCorrectionTableRate / rate;
    smoothing = 1.0f - std::exp(-static_cast<float>(block) / kSmoothingBlocks);
}

void LadderFilter::release() noexcept
{
    outputs.free();
    modulation.free();
    laneStorage.free();
    stagedStorage.free();
    ownRatioTable.free();
    ratioTable = nullptr;
}

void LadderFilter::process() noexcept
{
    if (outputs.totalUses() == 0)
    {
        if (clearMark)
        {
            clearMark = false;
            outputs.zero();
        }
        return;
    }

    int laneCount = 0;
    for (int v = 0; v < voiceCount; ++v)
    {
        if (!monoHandling && state[v] != kVoicePlaying)
        {
            if (processedState[v] == kVoicePlaying)
                outputs[v].zero();
            processedState[v] = kVoiceIdle;
            continue;
        }
        if (audioInput[v].attached() && prepareLane(v, laneCount))
            ++laneCount;
        processedState[v] = kVoicePlaying;
    }
    if (laneCount == 0)
        return;

    // The spare lanes of the last group run on silence; a lane left over from a voice that
    // ran there before is cleaned once.
    const int groups = (laneCount + kLaneGroup - 1) / kLaneGroup;
    for (int l = laneCount; l < groups * kLaneGroup; ++l)
    {
        if (laneDirty[l])
            clearLane(l);
        laneDirty[l] = false;
    }
    for (int l = 0; l < laneCount; ++l)
        laneDirty[l] = true;
    // A group whose lanes all hold their coefficients reads them from the first row; any other
    // needs every row of every lane.
    for (int group = 0; group < groups; ++group)
    {
        bool steady = true;
        bool withoutFeedback = true;
        for (int l = group * kLaneGroup; l < std::min(laneCount, (group + 1) * kLaneGroup); ++l)
        {
            steady = steady && laneSteady[l];
            withoutFeedback = withoutFeedback && laneWithoutFeedback[l];
        }
        groupStride[group] = steady ? 0 : kNumVoices;
        groupWithoutFeedback[group] = withoutFeedback;
        if (!steady)
            fillSteadyLanes(group);
    }
    handOverStaged(laneCount);
    for (int l = 0; l < laneCount; ++l)
    {
        const int v = laneVoice[l];
        for (int j = 0; j < 4; ++j)
        {
            lanes.y[j * kNumVoices + l] = ladder.y[j * kNumVoices + v];
            lanes.u[j * kNumVoices + l] = ladder.u[j * kNumVoices + v];
        }
        for (int j = 0; j < 2; ++j)
            lanes.x[j * kNumVoices + l] = ladder.x[j * kNumVoices + v];
    }

    runLadderLanes(lanes, signals, groupStride, groupWithoutFeedback, groups, block, vectorKernel);

    for (int l = 0; l < laneCount; ++l)
    {
        const int v = laneVoice[l];
        for (int j = 0; j < 4; ++j)
        {
            ladder.y[j * kNumVoices + v] = flushedSection(lanes.y[j * kNumVoices + l]);
            ladder.u[j * kNumVoices + v] = lanes.u[j * kNumVoices + l];
        }
        for (int j = 0; j < 2; ++j)
            ladder.x[j * kNumVoices + v] = lanes.x[j * kNumVoices + l];
    }
    int l = 0;
#if defined(__x86_64__)
    if (block % 4 == 0)
    {
        for (; l + 4 <= laneCount; l += 4)
        {
            float* const out[4] = {outputs[laneVoice[l]].block(), outputs[laneVoice[l + 1]].block(),
                                   outputs[laneVoice[l + 2]].block(),
                                   outputs[laneVoice[l + 3]].block()};
            for (int n = 0; n < block; n += 4)
                handBackFour(signals.output + l, out, n);
        }
    }
#endif
    for (; l < laneCount; ++l)
    {
        float* out = outputs[laneVoice[l]].block();
        for (int n = 0; n < block; ++n)
            out[n] = flushed(static_cast<float>(signals.output[n * kNumVoices + l]));
    }
}

bool LadderFilter::prepareLane(int v, int l) noexcept
{
    // The drift generator is shared by the voices and advances once per voice block.
    driftChaos = logisticStep(driftChaos, 1.0);
    drift -= (drift - (1.0 - 2.0 * driftChaos)) * driftCoefficient;
    const float target = cutoffHz[v] * static_cast<float>(1.0 + driftAmount * drift);
    smoothedHz[v] -= kSmoothingShare * smoothing * (smoothedHz[v] - target);

    // A source common to all voices publishes its block on voice 0's record only.
    const SignalRecord* source = audioInput[v].record;
    const SignalRecord* first = audioInput[0].record;
    if (first != nullptr && first->common == 1)
        source = first;
    const float* in = source->data;
    outputs[v].shiftHistory();
    sumCutoffModulation(v);
    const float e = sumEmphasisModulation(v);
    const float* m = modulationOf(v);
    if (e == 0.0f && isSilent(v, in))
    {
        // Nothing to filter and no noise to inject: the output is exactly silence.
        fillBlock(outputs[v].block(), block, 0.0f);
        return false;
    }
    laneVoice[l] = v;

    // A trace of noise and of the cutoff control enters the input, growing with the emphasis.
    // The noise generator is shared too: it advances sample by sample, voice after voice.
    const float noiseLevel = 0.00005f * e * e * e * e;
    const float controlLevel = 0.00125f * e;
    const float cutoff = smoothedHz[v];
    const double rate8 = 8.0 * static_cast<double>(sampleRate);

    // The coefficients follow the cutoff offset. A block that holds it has them once, in the
    // first row; the others follow the offset sample by sample.
    int moves = 0;
    forEachSample(block, [&](int n) { moves += m[n] != m[0]; });
    moves -= m[0] != m[0]; // the first sample's own count (not a number differs from itself)
    const bool steady = moves == 0;
    laneSteady[l] = steady;
    laneStaged[l] = !steady;
    laneWithoutFeedback[l] = !(e > 0.0f);
    if (steady)
    {
        const Correction c = correction(cutoff * ratio(m[0]), e);
        const Coefficients k = coefficientsAt(c.omega, c.feedback, c.gain, e, rate8);
        signals.gain[l] = k.g;
        signals.feedback[l] = k.k;
        signals.pole[l] = k.p;
        signals.scale[l] = k.q;
    }
    else
    {
        followOffset(m, e, l);
    }
    double* input = signals.input + l;
    if (e > 0.0f)
    {
        // The generator's chain of steps runs in a register, not through the member.
        double chaos = noiseChaos;
        for (int n = 0; n < block; ++n)
        {
            chaos = logisticStep(chaos, 0.999);
            input[n * kNumVoices] =
                in[n] + (noiseLevel * (2.0 * chaos - 1.0) + controlLevel * m[n]);
        }
        noiseChaos = chaos;
    }
    else
    {
        for (int n = 0; n < block; ++n)
            input[n * kNumVoices] = in[n];
    }
    return true;
}

void LadderFilter::fillSteadyLanes(int group) noexcept
{
    for (int l = group * kLaneGroup; l < (group + 1) * kLaneGroup; ++l)
    {
        if (!laneSteady[l])
            continue;
        for (int n = 1; n < block; ++n)
        {
            const int at = n * kNumVoices + l;
            signals.gain[at] = signals.gain[l];
            signals.feedback[at] = signals.feedback[l];
            signals.pole[at] = signals.pole[l];
            signals.scale[at] = signals.scale[l];
        }
    }
}

bool LadderFilter::isSilent(int v, const float* in) const noexcept
{
    for (int n = 0; n < block; ++n)
        if (in[n] != 0.0f)
            return false;
    for (int j = 0; j < 4; ++j)
        if (ladder.y[j * kNumVoices + v] != 0.0 || ladder.u[j * kNumVoices + v] != 0.0)
            return false;
    return ladder.x[v] == 0.0 && ladder.x[kNumVoices + v] == 0.0;
}

void LadderFilter::clearLane(int l) noexcept
{
    laneSteady[l] = false; // every row is written here
    laneWithoutFeedback[l] = true;
    // A spare lane of the last group runs on silence with harmless coefficients.
    for (int j = 0; j < 4; ++j)
        lanes.y[j * kNumVoices + l] = lanes.u[j * kNumVoices + l] = 0.0;
    for (int j = 0; j < 2; ++j)
        lanes.x[j * kNumVoices + l] = 0.0;
    double* input = signals.input;
    double* gain = signals.gain;
    double* feedback = signals.feedback;
    double* pole = signals.pole;
    double* scale = signals.scale;
    for (int n = 0; n < block; ++n)
    {
        const int at = n * kNumVoices + l;
        input[at] = gain[at] = feedback[at] = pole[at] = 0.0;
        scale[at] = 0.5;
    }
}

float* LadderFilter::modulationOf(int v) noexcept
{
    return modulation.data() + static_cast<std::size_t>(v) * (kModHistory + block) + kModHistory;
}

const float* LadderFilter::modulationOf(int v) const noexcept
{
    return modulation.data() + static_cast<std::size_t>(v) * (kModHistory + block) + kModHistory;
}

// At -O2 GCC vectorises a loop only when it needs no check at run time; the offset's loops read
// records that might overlap the buffer, so this function lets it check.
#pragma GCC push_options
#pragma GCC optimize("vect-cost-model=cheap")
void LadderFilter::sumCutoffModulation(int v) noexcept
{
    float* m = modulationOf(v);
    bool varying = false;
    const SignalRecord* contour = contourInput[v].record;
    const SignalRecord* section = modSectionInput[v].record;
    const bool sectionMoves = section != nullptr && section->constantOverBlock == 0;
    if (contour != nullptr)
    {
        // The contour publishes every sample, whatever its record's flag says.
        const float amount = contourAmount[v];
        const int history = std::min(contour->history, kModHistory);
        for (int n = -kModHistory; n < 0; ++n)
            m[n] = contour->data[std::max(n, -history)] * amount;
        const float* data = contour->data;
        if (sectionMoves)
        {
            // Both move sample by sample: one pass sums them, and the offset varies whatever
            // the contour's steps.
            const float* moves = section->data;
            const float depth = modDepth[v];
            forEachSample(block, [&](int n) { m[n] = data[n] * amount + moves[n] * depth; });
            varying = true;
        }
        else
        {
            forEachSample(block, [&](int n) { m[n] = data[n] * amount; });
            // Whether any step is steep, counted without an early exit so that the loop
            // vectorises.
            int steep = 0;
            forEachSample(block,
                          [&](int n) { steep += std::fabs(m[n] - m[n - 1]) > kRampThreshold; });
            varying = steep != 0;
        }
    }
    else
    {
        std::fill(m - kModHistory, m + block, 0.0f);
    }

    float blockValue = kSlotSemitones * cutoffInputs[v].sumFirstSamples();
    if (section != nullptr)
    {
        const float depth = modDepth[v];
        if (!sectionMoves)
        {
            blockValue += depth * section->data[0];
        }
        else if (contour == nullptr) // with a contour, summed with it above
        {
            const float* data = section->data;
            forEachSample(block, [&](int n) { m[n] += data[n] * depth; });
            varying = true;
        }
    }

    if (varying)
    {
        forEachSample(block, [&](int n) { m[n] += blockValue; });
    }
    else
    {
        // A block-rate value: a jump of more than half a semitone is ramped across the block.
        const float value = m[0] + blockValue;
        const float previous = lastModulation[v];
        if (std::fabs(value - previous) > kRampThreshold)
        {
            m[-2] = m[-1] = previous;
            const float step = (value - previous) / static_cast<float>(block);
            for (int n = 0; n < block; ++n)
                m[n] = previous + step * static_cast<float>(n + 1);
            m[block - 1] = value;
        }
        else
        {
            fillBlock(m, block, value);
        }
    }
    lastModulation[v] = m[block - 1];
}
#pragma GCC pop_options

float LadderFilter::sumEmphasisModulation(int v) const noexcept
{
    const float sum = emphasisInputs[v].sumFirstSamples();
    const float e = sum == 0.0f ? emphasis[v] : emphasis[v] + 4.0f * sum;
    return std::clamp(e, 0.0f, kMaxEmphasis);
}

float LadderFilter::ratio(float semitones) const noexcept
{
    // fmin/fmax rather than clamp: a modulation that is not a number (from a host's input)
    // reads the table's edge instead of an index far outside it.
    return interpolatePitchRatio(
        ratioTable, std::fmax(std::fmin(semitones, kModulationLimit), -kModulationLimit));
}

float LadderFilter::lookupHz(float f) const noexcept
{
    // The table was measured at its own rate; the ladder depends on f only through f / R.
    return f * tableScale;
}

LadderFilter::TableReading LadderFilter::tableReading(float f, float e) const noexcept
{
    return readTable(f, lookupHz(f), bandOf(e), tableScale);
}

LadderFilter::Correction LadderFilter::correction(float f, float e) const noexcept
{
    const TableReading r = tableReading(f, e);
    return {cornerOf(r.hz, r.divisor), r.feedback, r.gain};
}

void LadderFilter::followOffset(const float* m, float e, int l) noexcept
{
    const float cutoff = smoothedHz[laneVoice[l]];
    const double rate8 = 8.0 * static_cast<double>(sampleRate);
    const EmphasisBand band = bandOf(e);
    // Readings below the table divide by 1, the others by the table's scale.
    const bool unitDivisors = tableScale == 1.0f;
    for (int start = 0; start < block; start += kCoefficientRun)
    {
        const int count = std::min(kCoefficientRun, block - start);
        CoefficientRun run;
#if defined(__x86_64__)
        if (gathers)
        {
            gatherReadings(m + start, count, cutoff, tableScale, ratioTable, band, run);
            runCoefficients(run, e, rate8, unitDivisors, staged(0, l) + start, staged(1, l) + start,
                            staged(2, l) + start, staged(3, l) + start);
            continue;
        }
#endif
        for (int i = 0; i < count; ++i)
        {
            const float f = cutoff * ratio(m[start + i]);
            const TableReading r = readTable(f, lookupHz(f), band, tableScale);
            run.hz[i] = r.hz;
            run.feedback[i] = r.feedback;
            run.gain[i] = r.gain;
            run.divisor[i] = r.divisor;
        }
        for (int i = count; i < kCoefficientRun; ++i)
        {
            run.hz[i] = run.hz[count - 1];
            run.feedback[i] = run.feedback[count - 1];
            run.gain[i] = run.gain[count - 1];
            run.divisor[i] = run.divisor[count - 1];
        }
        runCoefficients(run, e, rate8, unitDivisors, staged(0, l) + start, staged(1, l) + start,
                        staged(2, l) + start, staged(3, l) + start);
    }
}

std::size_t LadderFilter::stagedStride() const noexcept
{
    // Each run writes kCoefficientRun entries, the last one past the block too.
    return static_cast<std::size_t>((block + kCoefficientRun - 1) / kCoefficientRun) *
           kCoefficientRun;
}

double* LadderFilter::staged(int array, int l) noexcept
{
    return stagedStorage.data() +
           (static_cast<std::size_t>(array) * kNumVoices + static_cast<std::size_t>(l)) *
               stagedStride();
}

void LadderFilter::handOverStaged(int laneCount) noexcept
{
    double* const rows[kStagedArrays] = {signals.gain, signals.feedback, signals.pole,
                                         signals.scale};
    for (int l = 0; l < laneCount; l += 4)
    {
        const int end = std::min(l + 4, laneCount);
#if defined(__x86_64__)
        if (canGather && end == l + 4 && laneStaged[l] && laneStaged[l + 1] && laneStaged[l + 2] &&
            laneStaged[l + 3])
        {
            for (int a = 0; a < kStagedArrays; ++a)
                handOverFour(staged(a, l), stagedStride(), rows[a] + l, block);
            continue;
        }
#endif
        for (int j = l; j < end; ++j)
        {
            if (!laneStaged[j])
                continue;
            for (int a = 0; a < kStagedArrays; ++a)
            {
                const double* from = staged(a, j);
                for (int n = 0; n < block; ++n)
                    rows[a][static_cast<std::size_t>(n) * kNumVoices + j] = from[n];
            }
        }
    }
}

double LadderFilter::correctedOmega(float f, float e) const noexcept
{
    return correction(f, e).omega;
}

float LadderFilter::feedbackFactor(float f, float e) const noexcept
{
    return correction(f, e).feedback;
}

float LadderFilter::inputGain(float f, float e) const noexcept
{
    return correction(f, e).gain;
}

SignalRecord* LadderFilter::takeOutput(int voice) noexcept
{
    clearMark = true;
    return outputs.take(clampVoice(voice));
}

void LadderFilter::releaseOutput(int voice) noexcept
{
    outputs.release(clampVoice(voice));
}

int LadderFilter::attachInput(const SignalRecord* record, int voice) noexcept
{
    audioInput[clampVoice(voice)].attach(record, -1);
    return 0;
}

int LadderFilter::attachMod(int32_t kind, const SignalRecord* record, int voice,
                            int32_t key) noexcept
{
    const int v = clampVoice(voice);
    switch (kind)
    {
    case kFilterModSectionInput:
        modSectionInput[v].attach(record, key);
        return 0;
    case kFilterContourInput:
        contourInput[v].attach(record, key);
        return 0;
    case kFilterCutoffInput:
        return cutoffInputs[v].attach(record, key);
    case kFilterEmphasisInput:
        return emphasisInputs[v].attach(record, key);
    default:
        return 1;
    }
}

void LadderFilter::detachMod(int32_t kind, int voice, int32_t key) noexcept
{
    const int v = clampVoice(voice);
    switch (kind)
    {
    case kFilterModSectionInput:
        modSectionInput[v].clear();
        break;
    case kFilterContourInput:
        contourInput[v].clear();
        break;
    case kFilterCutoffInput:
        cutoffInputs[v].detach(key);
        break;
    case kFilterEmphasisInput:
        emphasisInputs[v].detach(key);
        break;
    case kFilterAudioInput:
        audioInput[v].clear();
        break;
    default:
        break;
    }
}

int LadderFilter::inputCount(int32_t kind, int voice) const noexcept
{
    const int v = clampVoice(voice);
    switch (kind)
    {
    case kFilterModSectionInput:
        return modSectionInput[v].attached() ? 1 : 0;
    case kFilterContourInput:
        return contourInput[v].attached() ? 1 : 0;
    case kFilterCutoffInput:
        return cutoffInputs[v].count();
    case kFilterEmphasisInput:
        return emphasisInputs[v].count();
    case kFilterAudioInput:
        return audioInput[v].attached() ? 1 : 0;
    default:
        return 0;
    }
}
