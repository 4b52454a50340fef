/*
 * Keeps the current program within its rules whichever way values come in: defaults, a host's
 * chunk or preset keys. Chunk and key values are checked for being finite and held to the range of
 * their slot before they are stored. Parameter 112 is the exception: its counter lives outside the
 * record, so the key functions treat it separately and a chunk does not carry it.
 */
#include "ProgramStore.h"

#include "parameters/BoundedText.h"
#include "parameters/DefaultProgram.h"
#include "parameters/ParameterTable.h"
#include "parameters/ValueCurves.h"
#include "parameters/ValueRanges.h"
#include "platform/vst/AudioEffectX.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// A program name handed to a host: the interface's 24 bytes.
constexpr std::size_t kHostProgramNameCapacity = kVstMaxProgNameLen;

bool isSelectionParameter(int32_t id)
{
    // One comparison covers all the selection parameters because their ids are consecutive; a new
    // id placed between the two ends would count as one too.
    return id >= Param::FICHIER_MENU && id <= Param::INSTRUMENT_MENU;
}

void copyNameForHost(const ProgramRecord& program, char* hostText)
{
    // Works on a local copy with its last byte forced to 0, because the stored field may be full
    // with no terminator and the copy to the host needs one to stop at.
    char name[kProgramNameLength];
    copyTextField(name, program.name, sizeof name);
    name[sizeof name - 1] = 0;
    copyText(hostText, kHostProgramNameCapacity, name);
}
} // namespace

// The empty parentheses zero the records; without them their bytes would be indeterminate.
ProgramStore::ProgramStore() : programs(new ProgramRecord[kPrograms]()) {}

void ProgramStore::setDefaultProgram()
{
    writeDefaultProgram(current());
    freqEcoutCounter = 0;
}

void ProgramStore::setDefaultModulationSlot(int triplet)
{
    writeDefaultModulationSlot(current(), triplet);
}

void ProgramStore::setName(const char* name)
{
    // Zero-filled so that the whole 50-byte field is replaced: after a shorter name, nothing of
    // the old one remains behind the terminator.
    char text[kProgramNameLength] = {};
    copyText(text, sizeof text, name);
    copyTextField(current().name, text, sizeof text);
}

void ProgramStore::getName(char* hostText) const
{
    copyNameForHost(current(), hostText);
}

bool ProgramStore::getNameIndexed(int32_t index, char* hostText) const
{
    if (!holds(index))
        return false;
    copyNameForHost(programs[index], hostText);
    return true;
}

bool ProgramStore::copyTo(int32_t destination)
{
    if (!holds(destination))
        return false;
    // The table holds one program: the only destination is the current program itself.
    if (&programs[destination] != &current())
        copyRecord(current(), programs[destination]);
    return true;
}

const ProgramRecord& ProgramStore::chunk()
{
    // The host reads a copy, so it never reads a record that another thread is writing.
    copyRecord(current(), chunkCopy);
    return chunkCopy;
}

void ProgramStore::restore(const void* data, std::size_t byteSize)
{
    // Also sets the counter of parameter 112 back to 0, which no chunk could restore.
    setDefaultProgram();
    ProgramRecord incoming{};
    copyRecord(current(), incoming);
    // Overlays only the bytes supplied: a chunk of 8 bytes replaces slots 0 and 1, and the other
    // 146 slots, the path and the name keep the defaults copied just before.
    std::memcpy(&incoming, data, std::min(byteSize, sizeof incoming));
    terminateTexts(incoming);
    for (int slot = 0; slot < kProgramValues; ++slot)
    {
        const float value = incoming.values[slot];
        // Infinities as well as NaN take the default; the finite test comes first so that the
        // range function sees only real numbers.
        incoming.values[slot] =
            std::isfinite(value) ? holdToRange(slot, value) : defaultSlotValue(slot);
    }
    // Published only after texts and values are put right in the local record, so other threads
    // never read the raw chunk.
    copyRecord(incoming, current());
}

void ProgramStore::joinPresetPath(const SelectionNames& names)
{
    // The leading :: on the next call picks the free function; the member of the same name would
    // otherwise hide it.
    ProgramRecord& program = current();
    ::joinPresetPath(names, program.path, sizeof program.path);
}

SelectionNames ProgramStore::splitPresetPath() const
{
    return ::splitPresetPath(current().path);
}
void ProgramStore::setValueByKey(const char* key, float value)
{
    // A key in the table is settled in this branch even when its value is dropped, so it never
    // goes on to the triplet lookup. The counter is tested first because its value belongs in the
    // atomic member, not in a slot.
    if (const ParameterInfo* row = findParameterWithKey(key))
    {
        // The selection keys serve only the MIDI-learn map.
        if (row->id == Param::PARAM_FREQ_ECOUT)
            freqEcoutCounter = truncateToInt(value);
        else if (row->slot >= 0 && !isSelectionParameter(row->id) && std::isfinite(value))
            storeValue(current(), row->slot, holdToRange(row->slot, value));
        return;
    }
    // Triplets 7 to 20 have no parameter: only their key form reaches them. A value that is no
    // number leaves the default there.
    const int slot = modulationKeySlot(key);
    if (slot >= 0 && std::isfinite(value))
        storeValue(current(), slot, holdToRange(slot, value));
}

int ProgramStore::getParameterKey(int index, bool isHostParameter, char* key,
                                  std::size_t keyCapacity, float& value, char* label,
                                  std::size_t labelCapacity) const
{
    // Written before the checks, so the caller gets a label even for an index out of range.
    copyText(label, labelCapacity, "None");
    // Internal ids run from the first to the last inclusive, hence the + 1.
    const int count =
        isHostParameter ? kNumParameters : kLastParameter - kFirstInternalParameter + 1;
    if (index < 0 || index >= count)
        return 0;
    const int32_t id = isHostParameter ? index : index + kFirstInternalParameter;
    const ParameterInfo* row = findParameter(id);
    if (row == nullptr || row->key == nullptr)
        return 0;
    // A selection parameter gets an empty key but still its value, unlike a parameter without a
    // key, which returned above with both untouched.
    copyText(key, keyCapacity, isSelectionParameter(id) ? "" : row->key);
    value = id == Param::PARAM_FREQ_ECOUT ? static_cast<float>(freqEcoutCounter.load())
                                          : loadValue(current(), row->slot);
    return 0;
}
