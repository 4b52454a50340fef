#pragma once

// The spectra of ideal waveforms and of the ideal four-pole low-pass: what the tests expect the
// rendered ones to come close to.
namespace ideal
{
// Harmonic n relative to the fundamental: a pulse high for w of its period, a triangle that
// rises for w of its period, a saw (whose duty is not read).
double pulseHarmonic(double w, int n);
double triangleHarmonic(double w, int n);
double sawHarmonic(double w, int n);

// The gain of four one-pole low-passes at fc: 1 / (1 + (f / fc)^2)^2.
double fourPoleGain(double hz, double cutoffHz);
} // namespace ideal
