#pragma once

// Value curves: the conversions from a parameter's normalised value (0 to 1) to the quantity the
// engine takes (hertz, milliseconds, ratios, levels) and, for the two-output curves, to the
// figure the editor shows beside it. Parameter dispatch sends the first output in the engine
// command fields named at each curve; the display texts print the second.
//
// Every curve is a pure function, safe on any thread. A value that is not finite counts as 0,
// so nothing a host or a chunk sends can index outside a table.

#include <array>
#include <cstdint>

// Table curves: breakpoints at equal spacing over 0 to 1, read by linear interpolation; a value
// at or above 1 gives the last point, below 0 the first.

float lfoRateCurve(float value);                   // cmdLfo rate, Hz
float levelCurve(float value, float selector);     // cmdVolume / cmdMixerLevel amount
float cutoffCurve(float value);                    // cmdFilterCutoff cutoff, Hz
float cutoffCurve(float value, float& display);    // display -5 to 5
float sustainCurve(float value);                   // cmdContour sustainLevel, 0 to 1
float sustainCurve(float value, float& display);   // display 0 to 10
float emphasisCurve(float value);                  // cmdFilterCutoff emphasis
float glideCurve(float value);                     // cmdGlideTime glideMs
float glideCurve(float value, float& display);     // display 0 to 10
float vcaAttackCurve(float value);                 // cmdContour attackMs, loudness contour
float vcaAttackCurve(float value, float& display); // display in ms on the time scale
float vcaDecayCurve(float value);                  // cmdContour decayMs, loudness contour
float vcaDecayCurve(float value, float& display);
float vcfAttackCurve(float value); // cmdContour attackMs, filter contour
float vcfAttackCurve(float value, float& display);
float vcfDecayCurve(float value); // cmdContour decayMs and releaseMs, filter
float vcfDecayCurve(float value, float& display);
float modAmountCurve(float amount); // cmdModSlotAmount amount, -1 to 1

// Two-sided tuning ratios, 1 at 0.5.
float masterTuneCurve(float value); // cmdMasterTune fineRatio
float fineTuneCurve(float value);   // cmdOsc2Fine / cmdOsc3Fine fineRatio

// Piecewise-linear curves.
float delayTimeCurve(float value);  // cmdDelayLeft / cmdDelayRight / cmdArpeggiator timeMs
float chorusRateCurve(float value); // cmdChorus rate, Hz

// Tempo multipliers by seventeenths of the value (noteValue); a negative item divides the
// tempo by its magnitude.
float tempoRatioCurve(float value);         // -8 ... -2, 1, 1.5 ... 8
float tempoRatioReversedCurve(float value); // 8 ... 1.5, 1, -2 ... -8

// Detune: the voice spread and the drift (cmdVoiceSpread, cmdDrift, each with fineRatio), in
// the order and with the offsets the voice mode wants: polyphonic first, then unison, else mono.
enum class DetuneTarget : int
{
    VoiceSpread,
    Drift
};
struct DetuneStep
{
    DetuneTarget target;
    float fineRatio;
};
std::array<DetuneStep, 2> detuneSteps(float detune, float poly, float unison);

// The item of `count` equal steps that a value selects: k for k/count <= value < (k+1)/count,
// 0 below 0 (and for a value that is not finite), count - 1 at or above (count-1)/count.
int stepIndex(float value, int count);

// A coarse tuning value as semitones: scale * coarse - centre to the nearest integer, halves
// away from zero. (24, 12) spans -12 to 12, (96, 48) spans -48 to 48 (cmd...Range coarseIndex).
int32_t coarseOffset(float coarse, int scale, int centre);

// The integer part of a value, toward zero; a value that is not finite gives 0, and one beyond
// the range of int32_t its nearest end.
int32_t truncateToInt(float value);
