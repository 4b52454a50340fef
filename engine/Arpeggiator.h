#pragma once

#include <cstdint>

// The arpeggiator's settings, as cmdArpeggiator leaves them: while it is on, held keys are
// played one at a time in one of five orders over a range of octaves.
struct ArpeggiatorSettings
{
    int32_t on = 0;
    int32_t hold = 0;        // 0 off, 1 hold, 2 hold until a new chord
    float periodMs = 500.0f;
    int32_t octaves = 0;     // octave range
    int32_t repeats = 0;     // passes per octave
    int32_t mode = 0;        // 0 up, 1 down, 2 up and down, 3 random, 4 as played
};

// Orders of the arpeggiator.
enum ArpeggiatorMode : int32_t
{
    kArpUp = 0,
    kArpDown = 1,
    kArpUpDown = 2,
    kArpRandom = 3,
    kArpAsPlayed = 4,
};
