#pragma once

// Parameter settings the instrument's tests share: ids and values, set in order.

#include <cstdint>
#include <utility>
#include <vector>

using ParameterSettings = std::vector<std::pair<int32_t, float>>;

// The default program cut down to one voice of oscillator 1, through a filter that its contour
// leaves at the cutoff, without chorus or delay: what a test of one parameter listens to.
ParameterSettings plainVoice();

// A voice with many parameters away from their defaults (three oscillators, the filter and its
// contour, the loudness contour, glide, detune and an LFO vibrato through a modulation slot):
// the sound a chunk has to carry.
ParameterSettings richVoice();
