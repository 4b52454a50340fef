/*
 * Turns rendered samples into a windowed magnitude spectrum and reads frequencies, levels and band
 * powers off it. Everything rests on magnitudes(), which windows the samples, transforms them and
 * scales the result. Analysis keeps one such spectrum for repeated readings, and the free
 * peakFrequency and amplitudeAt build a temporary one for a single reading. Bins are turned into
 * Hz by sample rate over transform length, so the rate passed in must be the one the sound was
 * rendered at.
 */
#include "FrequencyAnalysis.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace spectrum
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

// An in-place radix-2 transform: the size must be a power of two, since both the reordering and
// the merging halve it down to 1.
void fft(std::vector<std::complex<double>>& a)
{
    const std::size_t n = a.size();
    // Puts the elements into bit-reversed order. j counts upwards with its bits mirrored: for n =
    // 8 it runs 4, 2, 6, 1, 5, 3, 7 as i runs 1 to 7. The test i < j swaps each pair once; without
    // it the second visit would undo the first.
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    // Each pass merges neighbouring transforms of length / 2 into one of the full length, w being
    // the rotation for element k.
    for (std::size_t length = 2; length <= n; length <<= 1)
    {
        const double angle = -2.0 * kPi / static_cast<double>(length);
        const std::complex<double> unit(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += length)
        {
            std::complex<double> w(1.0);
            for (std::size_t k = 0; k < length / 2; ++k)
            {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
                w *= unit;
            }
        }
    }
}

std::size_t largestPowerOfTwo(std::size_t n)
{
    // The samples beyond this length go unread: of 44100 samples, the first 32768 are analysed.
    std::size_t p = 1;
    while (p * 2 <= n)
        p *= 2;
    return p;
}
} // namespace

std::vector<double> magnitudes(const std::vector<float>& x, std::size_t n)
{
    std::vector<std::complex<double>> a(n);
    double windowSum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double t = 2.0 * kPi * static_cast<double>(i) / static_cast<double>(n);
        const double w =
            0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        a[i] = w * static_cast<double>(x[i]);
        windowSum += w;
    }
    fft(a);
    std::vector<double> m(n / 2 + 1);
    // Dividing by the window's sum undoes its attenuation. The factor 2 is there because a real
    // sine splits its amplitude between bin k and its mirror n - k, of which only the lower is
    // kept.
    for (std::size_t k = 0; k <= n / 2; ++k)
        m[k] = 2.0 * std::abs(a[k]) / windowSum;
    return m;
}

double worstAliasDb(const std::vector<float>& x, double f0, double sampleRate, double limitHz)
{
    const std::size_t n = largestPowerOfTwo(x.size());
    const std::vector<double> m = magnitudes(x, n);
    const double binHz = sampleRate / static_cast<double>(n);
    const auto bin = [&](double hz) { return static_cast<long>(std::lround(hz / binHz)); };
    double fundamental = 0.0;
    // The fundamental may fall between bins, so the largest of seven is taken. At 44100 Hz and n =
    // 32768 a bin is about 1.35 Hz wide, and 440 Hz searches bins 324 to 330. f0 must lie at least
    // three bins inside both ends of the spectrum.
    for (long k = bin(f0) - 3; k <= bin(f0) + 3; ++k)
        fundamental = std::max(fundamental, m[static_cast<std::size_t>(k)]);
    // The window's main lobe spreads a line over +-4 bins; keep clear of every harmonic's.
    constexpr long kGuard = 8;
    double worst = 0.0;
    const long last = std::min(static_cast<long>(m.size()) - 1, bin(limitHz));
    // Starting at kGuard passes over the lobe around DC.
    for (long k = kGuard; k <= last; ++k)
    {
        const double hz = static_cast<double>(k) * binHz;
        // The nearest harmonic decides. With f0 = 440, 1000 Hz is nearest to harmonic 2 at 880 Hz,
        // 120 Hz away and far outside the guard, so it counts as an alias. Bins that round to
        // harmonic 0 are kept, as there is no line there to avoid.
        const double harmonic = std::round(hz / f0);
        if (harmonic >= 1.0 && std::fabs(hz - harmonic * f0) <= kGuard * binHz)
            continue;
        worst = std::max(worst, m[static_cast<std::size_t>(k)]);
    }
    // The tiny lower bound keeps the logarithm finite when nothing is left between the harmonics.
    return 20.0 * std::log10(std::max(worst, 1e-30) / fundamental);
}

double peakFrequency(const std::vector<float>& x, double guessHz, double sampleRate)
{
    return Analysis(x, sampleRate).peakFrequency(guessHz);
}

std::vector<double> averagePower(const std::vector<float>& x, std::size_t segment)
{
    std::vector<double> sum(segment / 2 + 1, 0.0);
    std::size_t segments = 0;
    // Only whole segments count: 10000 samples in segments of 4096 give two, and the last 1808 are
    // dropped.
    for (std::size_t start = 0; start + segment <= x.size(); start += segment)
    {
        const std::vector<float> part(x.begin() + static_cast<long>(start),
                                      x.begin() + static_cast<long>(start + segment));
        const std::vector<double> m = magnitudes(part, segment);
        for (std::size_t k = 0; k < m.size(); ++k)
            sum[k] += m[k] * m[k];
        ++segments;
    }
    // With x shorter than one segment the divisor becomes 1, and the answer is all zeros.
    for (double& p : sum)
        p /= static_cast<double>(std::max<std::size_t>(segments, 1));
    return sum;
}

double bandPower(const std::vector<double>& power, double lowHz, double highHz, double sampleRate,
                 std::size_t segment)
{
    const double binHz = sampleRate / static_cast<double>(segment);
    // The low edge rounds up and the high edge down, so only bins inside the band are summed. With
    // bins of 10.77 Hz, 100 to 200 Hz takes bins 10 to 18 and divides by 9. The band must hold at
    // least one bin.
    const auto first = static_cast<std::size_t>(std::ceil(lowHz / binHz));
    const auto last = std::min(power.size() - 1, static_cast<std::size_t>(highHz / binHz));
    double sum = 0.0;
    for (std::size_t k = first; k <= last; ++k)
        sum += power[k];
    return sum / static_cast<double>(last - first + 1);
}

double amplitudeAt(const std::vector<float>& x, double hz, double sampleRate)
{
    return Analysis(x, sampleRate).amplitudeAt(hz);
}

Analysis::Analysis(const std::vector<float>& x, double sampleRate)
{
    const std::size_t n = largestPowerOfTwo(x.size());
    m = magnitudes(x, n);
    binHz = sampleRate / static_cast<double>(n);
}

double Analysis::peakFrequency(double guessHz, long searchBins) const
{
    const long centre = std::lround(guessHz / binHz);
    long best = centre;
    // Bin 0 is left out because refined() reads the bin below the one it is given.
    for (long k = std::max(1L, centre - searchBins); k <= centre + searchBins; ++k)
        if (m[static_cast<std::size_t>(k)] > m[static_cast<std::size_t>(best)])
            best = k;
    return refined(best);
}

double Analysis::refined(long bin) const
{
    // Fits a parabola through the logarithms of three neighbouring bins and takes its top.
    // Logarithms of -1, 0 and -0.5 give an offset of 0.5 * -0.5 / -1.5, a sixth of a bin towards
    // the upper neighbour.
    const double a = std::log(m[static_cast<std::size_t>(bin - 1)]);
    const double b = std::log(m[static_cast<std::size_t>(bin)]);
    const double c = std::log(m[static_cast<std::size_t>(bin + 1)]);
    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    return (static_cast<double>(bin) + offset) * binHz;
}

std::vector<double> Analysis::peaks(double lowHz, double highHz, double floor) const
{
    // Staying one bin away from both ends gives every candidate two neighbours to compare with.
    const auto first = static_cast<std::size_t>(std::max(1L, std::lround(lowHz / binHz)));
    const auto last = std::min(m.size() - 2, static_cast<std::size_t>(std::lround(highHz / binHz)));
    double strongest = 0.0;
    for (std::size_t k = first; k <= last; ++k)
        strongest = std::max(strongest, m[k]);
    std::vector<double> found;
    // Greater than the left but only at least the right: two equal bins at a top are then reported
    // once, at the lower one. The strongest bin had to be found in a pass of its own, as the floor
    // is relative to it.
    for (std::size_t k = first; k <= last; ++k)
        if (m[k] >= floor * strongest && m[k] > m[k - 1] && m[k] >= m[k + 1])
            found.push_back(refined(static_cast<long>(k)));
    return found;
}

double Analysis::amplitudeAt(double hz) const
{
    const long centre = std::lround(hz / binHz);
    double best = 0.0;
    for (long k = std::max(0L, centre - 2); k <= centre + 2; ++k)
        best = std::max(best, m[static_cast<std::size_t>(k)]);
    return best;
}
} // namespace spectrum
