/*
 * Measures level, pitch and spectrum of rendered samples. The pitch functions rest on the
 * interpolated rising zero crossings: frequency averages over all of them, while pitchTrack makes
 * a point from each three in a row, which msUntilPitchAbove and swingRate then search. Positions
 * are in samples, fractions included, and become time only through the sample rate passed in.
 */
#include "SignalMeasure.h"

#include <cmath>
#include <complex>
#include <cstddef>

namespace measure
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
}

double rms(const std::vector<float>& x)
{
    if (x.empty())
        return 0.0;
    double sum = 0.0;
    for (float v : x)
        sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(x.size()));
}

double peak(const std::vector<float>& x)
{
    double p = 0.0;
    for (float v : x)
        p = std::max(p, std::fabs(static_cast<double>(v)));
    return p;
}

std::vector<double> risingCrossings(const std::vector<float>& x)
{
    std::vector<double> at;
    // A sample of exactly zero counts as the arrival, not the start, so a touch of zero is not
    // counted twice. The fraction comes from a straight line: from -1 at sample 9 to 3 at sample
    // 10 gives 9 + 1/4 = 9.25.
    for (std::size_t n = 1; n < x.size(); ++n)
        if (x[n - 1] < 0.0f && x[n] >= 0.0f)
            at.push_back(static_cast<double>(n - 1) + x[n - 1] / (x[n - 1] - x[n]));
    return at;
}

double frequency(const std::vector<float>& x, double sampleRate)
{
    const std::vector<double> at = risingCrossings(x);
    if (at.size() < 2)
        return 0.0;
    // N crossings enclose N - 1 periods: crossings at 10, 110 and 210 at 44100 Hz give 2 * 44100 /
    // 200 = 441 Hz.
    return static_cast<double>(at.size() - 1) * sampleRate / (at.back() - at.front());
}

double toneAmplitude(const std::vector<float>& x, double hz, double sampleRate)
{
    const std::size_t n = x.size();
    if (n < 2)
        return 0.0;
    std::complex<double> sum = 0.0;
    double windowSum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / (n - 1));
        const double phase = -2.0 * kPi * hz * static_cast<double>(i) / sampleRate;
        sum += w * x[i] * std::complex<double>(std::cos(phase), std::sin(phase));
        windowSum += w;
    }
    // Dividing by the window's sum undoes its gain, and the 2 restores the half of a real tone
    // that lies at the negative frequency, so a sine of amplitude 0.5 reads about 0.5.
    return 2.0 * std::abs(sum) / windowSum;
}

double harmonicRatio(const std::vector<float>& x, double f0, int n, double sampleRate)
{
    return toneAmplitude(x, n * f0, sampleRate) / toneAmplitude(x, f0, sampleRate);
}

bool allFinite(const std::vector<float>& x)
{
    for (float v : x)
        if (!std::isfinite(v))
            return false;
    return true;
}

std::vector<double> windowRms(const std::vector<float>& x, std::size_t window)
{
    std::vector<double> levels;
    // 1000 samples in windows of 300 give three levels. The window must be above zero, since it is
    // also the loop's step.
    for (std::size_t at = 0; at + window <= x.size(); at += window)
        levels.push_back(rms(slice(x, at, window)));
    return levels;
}

std::vector<PitchPoint> pitchTrack(const std::vector<float>& x, double sampleRate)
{
    const std::vector<double> at = risingCrossings(x);
    std::vector<PitchPoint> track;
    // Crossings at 0, 90 and 200 at 44100 Hz give 2 * 44100 / 200 = 441 Hz, placed at 90.
    for (std::size_t i = 2; i < at.size(); ++i)
        track.push_back(PitchPoint{at[i - 1], 2.0 * sampleRate / (at[i] - at[i - 2])});
    return track;
}

double msUntilPitchAbove(const std::vector<float>& x, double sampleRate, double hz)
{
    for (const PitchPoint& point : pitchTrack(x, sampleRate))
        if (point.hz > hz)
            return 1000.0 * point.at / sampleRate;
    return -1.0;
}

double swingRate(const std::vector<PitchPoint>& track, double centreHz, double sampleRate)
{
    std::vector<double> at;
    for (std::size_t i = 1; i < track.size(); ++i)
    {
        const PitchPoint& a = track[i - 1];
        const PitchPoint& b = track[i];
        // The moment is interpolated between the two points: 438 Hz at 100 and 442 Hz at 200 cross
        // a centre of 440 Hz at 150.
        if (a.hz < centreHz && b.hz >= centreHz)
            at.push_back(a.at + (b.at - a.at) * (centreHz - a.hz) / (b.hz - a.hz));
    }
    if (at.size() < 2)
        return 0.0;
    return static_cast<double>(at.size() - 1) * sampleRate / (at.back() - at.front());
}

// The caller keeps from + length within x; nothing is clipped here.
std::vector<float> slice(const std::vector<float>& x, std::size_t from, std::size_t length)
{
    return std::vector<float>(x.begin() + static_cast<std::ptrdiff_t>(from),
                              x.begin() + static_cast<std::ptrdiff_t>(from + length));
}

// For amplitude ratios, hence the 20: a ratio of 2 is about 6.02 dB.
double decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

double cents(double toHz, double fromHz)
{
    return 1200.0 * std::log2(toHz / fromHz);
}
} // namespace measure
