#pragma once

#include <cstdint>

// The gate of one voice as voice allocation writes it and the contour generators read it
// through the voice's gate source. The engine clears the three event words after every block.
struct GateEvent
{
    int32_t gate;      // 1 while the key holds the voice, else 0
    int32_t retrigger; // the gate turned on while on, or after a release within this block
    int32_t steal;     // the voice was started without having come free
    int32_t reserved;
    int32_t released; // the gate turned off within this block
};
