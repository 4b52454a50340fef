#pragma once

#include <cstddef>
#include <vector>

// Measurements of rendered sound for tests.
namespace measure
{
double rms(const std::vector<float>& x);
double peak(const std::vector<float>& x);

// The sample positions, interpolated, where x crosses zero upwards.
std::vector<double> risingCrossings(const std::vector<float>& x);

// Frequency of a periodic signal in Hz, from the interpolated rising zero crossings.
double frequency(const std::vector<float>& x, double sampleRate);

// Amplitude of the component at `hz`: a Hann-windowed single-bin Fourier transform.
double toneAmplitude(const std::vector<float>& x, double hz, double sampleRate);

// The amplitude of harmonic n of f0 relative to that of f0.
double harmonicRatio(const std::vector<float>& x, double f0, int n, double sampleRate);

bool allFinite(const std::vector<float>& x);

// RMS of consecutive windows of `window` samples; a last, shorter window is left out.
std::vector<double> windowRms(const std::vector<float>& x, std::size_t window);

// The pitch over time, one point for each rising zero crossing from the third on: the mean
// frequency of the two periods before it, which cancels an oscillator's alternately long and
// short cycles. `at` is the sample position of the middle crossing.
struct PitchPoint
{
    double at;
    double hz;
};
std::vector<PitchPoint> pitchTrack(const std::vector<float>& x, double sampleRate);

// Milliseconds from the start of x until its pitch first rises above `hz`; -1 when it never does.
double msUntilPitchAbove(const std::vector<float>& x, double sampleRate, double hz);

// The rate in Hz at which a pitch swings about `centreHz` (a vibrato's), from the times it
// crosses it upwards.
double swingRate(const std::vector<PitchPoint>& track, double centreHz, double sampleRate);

// `length` samples of x from `from` on.
std::vector<float> slice(const std::vector<float>& x, std::size_t from, std::size_t length);

double decibels(double ratio);
double cents(double toHz, double fromHz);
} // namespace measure
