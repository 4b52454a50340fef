/*
 * Keeps a sliding window of clock times and takes the tempo from its whole span; a clock no later
 * than the last one is not stored.
 */
#include "MidiClock.h"

#include <algorithm>

double MidiClock::clock(int64_t sampleTime, double sampleRate) noexcept
{
    if (count > 0)
    {
        const int64_t interval = sampleTime - times[count - 1];
        if (interval <= 0)
            return 0.0;
        // Slower than the slowest tempo: the clock had stopped; start measuring again.
        const double longest = sampleRate * 60.0 / (kSlowestBpm * kClocksPerBeat);
        // At 1 beat a minute a clock lasts 60 / 24 = 2.5 seconds.
        if (static_cast<double>(interval) > longest)
            count = 0;
    }
    if (count == static_cast<int>(times.size()))
    {
        std::copy(times.begin() + 1, times.end(), times.begin());
        --count;
    }
    times[count++] = sampleTime;
    if (count < 2)
        return 0.0;

    const int intervals = count - 1;
    const double span = static_cast<double>(sampleTime - times[0]);
    // At 44100 Hz, 24 intervals spanning 22050 frames give 120.
    const double bpm = 60.0 * sampleRate * intervals / (kClocksPerBeat * span);
    return std::clamp(bpm, kSlowestBpm, kFastestBpm);
}
