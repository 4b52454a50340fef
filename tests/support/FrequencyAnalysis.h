#pragma once

#include <vector>

// Spectra of rendered sound for tests: a Blackman-Harris-windowed FFT and what is read off it.
namespace spectrum
{
// Magnitudes of bins 0 ... N/2 of the first N samples (N a power of two, at most x.size()),
// scaled so that a sine of amplitude A peaks near A.
std::vector<double> magnitudes(const std::vector<float>& x, std::size_t n);

// The strongest component that is not a harmonic of f0 (nor DC), below `limitHz`, in dB
// relative to the fundamental.
double worstAliasDb(const std::vector<float>& x, double f0, double sampleRate, double limitHz);

// The frequency of the strongest peak near `guessHz`, refined by parabolic interpolation.
double peakFrequency(const std::vector<float>& x, double guessHz, double sampleRate);

// Power per bin (bins 0 ... segment/2) averaged over consecutive windowed segments.
std::vector<double> averagePower(const std::vector<float>& x, std::size_t segment);

// The mean power per bin between two frequencies, from averagePower's bins.
double bandPower(const std::vector<double>& power, double lowHz, double highHz, double sampleRate,
                 std::size_t segment);

// The amplitude of the component at hz (the largest bin within two of it).
double amplitudeAt(const std::vector<float>& x, double hz, double sampleRate);

// One spectrum of the largest power-of-two start of x, read for many components (the notes of
// a chord): the two readings above without a transform each.
class Analysis
{
public:
    Analysis(const std::vector<float>& x, double sampleRate);

    // The strongest peak within `searchBins` of guessHz, refined by parabolic interpolation.
    double peakFrequency(double guessHz, long searchBins = 20) const;
    double amplitudeAt(double hz) const;
    // The frequencies of the local peaks between two frequencies that reach `floor` times the
    // strongest of them, each refined by parabolic interpolation, rising.
    std::vector<double> peaks(double lowHz, double highHz, double floor) const;

private:
    double refined(long bin) const;

    std::vector<double> m;
    double binHz;
};
} // namespace spectrum
