#pragma once

#include <array>
#include <cstdint>

// Measures the tempo of a MIDI clock (24 clocks a quarter note) from the sample times of its
// clock events, averaged over the last quarter note, so it does not depend on the host's block
// size.
class MidiClock
{
public:
    static constexpr int kClocksPerBeat = 24;
    static constexpr double kSlowestBpm = 1.0;
    static constexpr double kFastestBpm = 350.0;

    void reset() noexcept { count = 0; }

    // A clock at sampleTime (frames since the instrument started). Returns the tempo in beats a
    // minute, limited to 1-350, or 0 while it cannot be measured yet (the first clock, a second
    // clock at the same frame, the first clock after the clock stopped).
    double clock(int64_t sampleTime, double sampleRate) noexcept;

private:
    std::array<int64_t, kClocksPerBeat + 1> times{}; // the last 25 clock times, oldest first
    int count = 0;
};
