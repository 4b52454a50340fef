#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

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
// Floats and bytes only, no pointer and no padding: the chunk has the same bytes in a 32-bit and
// a 64-bit build, and a chunk from either loads in the other.
static_assert(std::is_trivially_copyable_v<ProgramRecord> &&
              std::is_standard_layout_v<ProgramRecord>);
static_assert(sizeof(float) == 4 && alignof(ProgramRecord) == 4);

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

// The texts follow the same rule, byte by byte: a reader may see a name half replaced by
// another, always terminated within its field, never a raced byte.
inline void copyTextField(char* to, const char* from, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        __atomic_store_n(&to[i], __atomic_load_n(&from[i], __ATOMIC_RELAXED), __ATOMIC_RELAXED);
}

// Copies a whole record, each value slot and each text byte read and written atomically.
inline void copyRecord(const ProgramRecord& from, ProgramRecord& to)
{
    for (int slot = 0; slot < kProgramValues; ++slot)
        storeValue(to, slot, loadValue(from, slot));
    copyTextField(to.path, from.path, sizeof to.path);
    copyTextField(to.name, from.name, sizeof to.name);
}

// A record from outside (a chunk) may lack a terminator in its texts: the last byte of each
// field becomes one.
inline void terminateTexts(ProgramRecord& program)
{
    program.path[kProgramPathLength - 1] = 0;
    program.name[kProgramNameLength - 1] = 0;
}
