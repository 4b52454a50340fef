#pragma once

// The clock every timing of the user interface reads: hover hints, value pop-ups, lamps, double
// clicks, the pitch wheel's spring-back and the fold between the pages.
//
// Readers only ever subtract two readings, so the origin is never seen. The clock is monotonic:
// a wall clock set back would turn a fold round on the wrong page and throw a spring-back far
// outside 0 to 1. Its first reading in a process is 2^31 ms, so that readers keeping only the low
// 32 bits, which compare with `elapsedLowMs`, never take a reference time of 0 for a recent one
// (a knob's first press is never a double click) for the first 24 days of a process.

#include <cstdint>

// Milliseconds, monotonic, from the source set for tests or else the steady clock. Any thread.
int64_t currentTimeMs();

// A replacement clock for tests; a null source restores the steady clock. UI thread, before the
// readers run.
using ClockSource = int64_t (*)(void* user);
void setClockSource(ClockSource source, void* user);

// How long ago `then` was, for readers that keep the low 32 bits of readings: the unsigned
// difference modulo 2^32.
inline uint32_t elapsedLowMs(uint32_t now, uint32_t then)
{
    return now - then;
}
