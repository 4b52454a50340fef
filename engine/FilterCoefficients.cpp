#include "FilterCoefficients.h"

#include "EngineTables.h"
#include "FilterCorrection.h"
#include "simd/InstructionSets.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr float kLowestCutoffHz = FilterCoefficients::kLowestCutoffHz;
constexpr float kHighestLookupHz = 19999.0f;
constexpr float kModulationLimit = 120.0f; // semitones either way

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
[[gnu::always_inline]] inline FilterTableReading readTable(float f, float fl, EmphasisBand b,
                                                           float tableScale) noexcept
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

// The ladder's coefficients at a corner omega and emphasis e.
[[gnu::always_inline]] inline LadderCoefficients
coefficientsAt(double omega, float feedback, float gain, float e, double rate8) noexcept
{
    const double g = gain;
    const double k = e > 0.0f ? feedback * e / g : 0.0;
    const double p = 1.0 - rate8 / omega;
    return {g, k, p, 1.0 / (2.0 - p)};
}

// Table readings of a run of samples in, their coefficients out. The run has a fixed length, a
// multiple of every vector width, so that its loop vectorises without a scalar remainder; a
// shorter one is padded with copies of its last reading.
constexpr int kCoefficientRun = FilterCoefficients::kRun;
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
} // namespace

void FilterCoefficients::setRate(float rate) noexcept
{
    sampleRate = rate;
    tableScale = kCorrectionTableRate / rate;
}

float FilterCoefficients::ratio(float semitones) const noexcept
{
    // fmin/fmax rather than clamp: a modulation that is not a number (from a host's input)
    // reads the table's edge instead of an index far outside it.
    return interpolatePitchRatio(
        ratioTable, std::fmax(std::fmin(semitones, kModulationLimit), -kModulationLimit));
}

FilterCoefficients::Correction FilterCoefficients::correction(float f, float e) const noexcept
{
    // The table was measured at its own rate; the ladder depends on f only through f / R.
    const FilterTableReading r = readTable(f, f * tableScale, bandOf(e), tableScale);
    return {cornerOf(r.hz, r.divisor), r.feedback, r.gain};
}

LadderCoefficients FilterCoefficients::at(float f, float e) const noexcept
{
    const Correction c = correction(f, e);
    return coefficientsAt(c.omega, c.feedback, c.gain, e, 8.0 * static_cast<double>(sampleRate));
}

void FilterCoefficients::follow(const float* m, int count, float cutoff, float e, double* g,
                                double* k, double* p, double* q) const noexcept
{
    const double rate8 = 8.0 * static_cast<double>(sampleRate);
    const EmphasisBand band = bandOf(e);
    // Readings below the table divide by 1, the others by the table's scale.
    const bool unitDivisors = tableScale == 1.0f;
    CoefficientRun run;
#if defined(__x86_64__)
    if (gathers)
    {
        gatherReadings(m, count, cutoff, tableScale, ratioTable, band, run);
        runCoefficients(run, e, rate8, unitDivisors, g, k, p, q);
        return;
    }
#endif
    for (int i = 0; i < count; ++i)
    {
        const float f = cutoff * ratio(m[i]);
        const FilterTableReading r = readTable(f, f * tableScale, band, tableScale);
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
    runCoefficients(run, e, rate8, unitDivisors, g, k, p, q);
}
