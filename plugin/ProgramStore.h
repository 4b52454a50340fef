#pragma once

// ProgramStore: the instrument's programs (a table of one) and what hosts and presets read and
// write of them: the default program, the program names, the copy handed out as the chunk, the
// restoring of a chunk, the path of the preset a program came from, and the preset keys.
//
// Threads: any. Each value slot and each text byte is read and written atomically (see
// ProgramRecord.h), so automation, the editor and the audio thread may meet in a program; the
// chunk copy belongs to the host thread that asked for it.

#include "parameters/PresetSelection.h"
#include "parameters/ProgramRecord.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class ProgramStore
{
public:
    static constexpr int kPrograms = 1;

    ProgramStore(); // every byte of every program 0
    ProgramStore(const ProgramStore&) = delete;
    ProgramStore& operator=(const ProgramStore&) = delete;

    // The table holds one program, so the current program is always program 0.
    ProgramRecord& current() { return programs[0]; }
    const ProgramRecord& current() const { return programs[0]; }
    static bool holds(int32_t index) { return index >= 0 && index < kPrograms; }

    // The default program into the current one; the counter of parameter 112 back to 0.
    void setDefaultProgram();
    void setDefaultModulationSlot(int triplet);

    // Names: 49 characters kept; a host is handed 23 and a terminator.
    void setName(const char* name);
    void getName(char* hostText) const;
    bool getNameIndexed(int32_t index, char* hostText) const; // false outside the table
    bool copyTo(int32_t destination);                         // false outside the table

    // The chunk: a copy of the current program that stays valid until the next call.
    const ProgramRecord& chunk();
    // The current program from `byteSize` bytes of `data`: the defaults first, so a short chunk
    // leaves the rest at them; a longer one gives only its record. Each slot is held to its
    // range, and one that holds no number takes its default.
    void restore(const void* data, std::size_t byteSize);

    // The path of the preset the current program came from, as bank/sub-bank/preset.
    void joinPresetPath(const SelectionNames& names);
    SelectionNames splitPresetPath() const;

    // Preset keys (the preset reader): stores a value read under `key`; a key that names
    // nothing (or a selection parameter) changes nothing. Nothing is sent.
    void setValueByKey(const char* key, float value);
    // The MIDI-learn map writer's question: for a host parameter `index` is the id (0-41),
    // otherwise the id minus 100. Writes the key (empty for 120-122) and the current value, and
    // "None" as the label; for an id without a key, key and value are left as they are.
    // Returns 0.
    int getParameterKey(int index, bool isHostParameter, char* key, std::size_t keyCapacity,
                        float& value, char* label, std::size_t labelCapacity) const;

private:
    std::unique_ptr<ProgramRecord[]> programs;
    ProgramRecord chunkCopy{};                // what the last chunk() handed out
    std::atomic<int32_t> freqEcoutCounter{0}; // parameter 112, kept beside the program
};
