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

// Values are written and read from several threads (host automation, the editor, the audio
// thread); each slot is one 32-bit word accessed atomically, so no reader sees a torn or raced
// value.
inline float loadValue(const ProgramRecord& program, int slot)
{
    float value;
    __atomic_load(&program.values[slot], &value, __ATOMIC_RELAXED);
    return value;
}

inline void storeValue(ProgramRecord& program, int slot, float value)
{
    __atomic_store(&program.values[slot], &value, __ATOMIC_RELAXED);
}
