#pragma once

// Band-limited unit steps for the oscillators: each table samples a step whose slope is a
// Kaiser-windowed sinc at F points per output sample, rising from exactly 0 to exactly 1 with
// its 50 % point at the table's centre. An oscillator replaces every discontinuity of its naive
// waveform by such a step, read at the nearest point (no interpolation).

#include <cstdint>

struct StepTable
{
    const float* values;
    int32_t length;       // L points, even
    int32_t oversampling; // F points per output sample
    int32_t centre;       // C = L / 2: the moment of the step
    int32_t span;         // T = L / F output samples covered
    int32_t lookahead;    // K = (T / 2) / 2 samples
    float cutoff;         // the slope's band limit, in cycles per output sample

    // The same points regrouped by tick offset, so that the points one step adds to successive
    // samples lie side by side: row r holds values[r + m F] for m = 0, 1, ... while below L,
    // padded to rowLength. One step reads one row, a few cache lines.
    const float* rows;
    int32_t rowLength; // ceil(L / F)
};

// The table for a sample rate: 16384 points at F = 512 up to 44100 Hz, 34950 at F = 1024 up to
// 48000 Hz, 40400 at F = 2048 above. Built once per process on first use; thread-safe.
const StepTable& stepTableFor(float sampleRate);

// The three tables, index 0 to 2, for tests.
const StepTable& stepTable(int index);
