#pragma once

#include <cstddef>
#include <vector>

// Measurements of rendered sound for tests.
namespace measure
{
double rms(const std::vector<float>& x);
double peak(const std::vector<float>& x);

// Frequency of a periodic signal in Hz, from the interpolated rising zero crossings.
double frequency(const std::vector<float>& x, double sampleRate);

// Amplitude of the component at `hz`: a Hann-windowed single-bin Fourier transform.
double toneAmplitude(const std::vector<float>& x, double hz, double sampleRate);

bool allFinite(const std::vector<float>& x);
} // namespace measure
