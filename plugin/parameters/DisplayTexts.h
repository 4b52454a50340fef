#pragma once

// The value texts the editor's pop-ups show: one text per parameter, made from the values of a
// program through the value curves, with units ("Hz", "ms", "dB", "semi-tone") and the tempo
// multipliers as "Tempo/%.1f", "Tempo" or "Tempo*%.1f". Parameters without a text give an empty
// one.

#include "ProgramRecord.h"

#include <cstddef>
#include <cstdint>

// Writes the text of parameter `id` of `program` into `text` (at most `capacity` bytes, the
// terminator included). Like a change of waveform, showing a waveform or a width of a sawtooth
// stores that sawtooth's fixed width in the program (0.5 for oscillators 1 and 2, 0 for the
// saws of oscillator 3). Any thread: it touches nothing but the program and the text.
void formatDisplayText(ProgramRecord& program, int32_t id, char* text, std::size_t capacity);
