#pragma once

#include <cstddef>

constexpr int kProgramValues = 148;
constexpr int kProgramPathLength = 98;
constexpr int kProgramNameLength = 50;

// The current sound: one value per parameter slot, the bank/sub-bank/preset path of the preset
// it came from and its name. It is the unit of the host's chunk, so its layout is fixed.
struct ProgramRecord
{
    float values[kProgramValues]; // normalised values; slot choices as item indexes
    char path[kProgramPathLength];
    char name[kProgramNameLength];
};

static_assert(sizeof(ProgramRecord) == 740, "the chunk is 740 bytes");
static_assert(offsetof(ProgramRecord, path) == 592);
static_assert(offsetof(ProgramRecord, name) == 690);
