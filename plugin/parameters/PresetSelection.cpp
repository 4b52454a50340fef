/*
 * Converts between list positions and the normalised values of the selection parameters, and
 * between three names and a path. selectionIndex undoes selectionValue for valid positions, and
 * splitPresetPath undoes joinPresetPath while the bank and sub-bank contain no slash and the path
 * was not cut.
 */
#include "PresetSelection.h"

#include "BoundedText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

float selectionValue(int index, int count)
{
    if (count <= 0)
        return 0.0f;
    if (index >= count)
        return static_cast<float>(count - 1) / static_cast<float>(count);
    return static_cast<float>(index) / static_cast<float>(count);
}

int wrapIndex(int index, int count)
{
    if (index >= count)
        index = 0;
    // Overshoot lands on an end rather than wrapping by remainder: with 5 items, 12 gives 0 and -3
    // gives 4.
    if (index < 0)
        index = count - 1;
    return index;
}

int selectionIndex(float value, int count)
{
    if (count <= 0 || !std::isfinite(value))
        return 0;
    // The half absorbs float rounding: item 3 of 7 comes back as about 3.5 and truncates to 3.
    const double scaled = static_cast<double>(value) * count + 0.5;
    const int index = scaled >= count ? count : static_cast<int>(scaled);
    return std::clamp(index, 0, count - 1);
}

void joinPresetPath(const SelectionNames& names, char* path, std::size_t capacity)
{
    formatText(path, capacity, "%s/%s/%s", names.bank, names.subBank, names.preset);
}

SelectionNames splitPresetPath(const char* path)
{
    // Zero-filling supplies the terminators, since at most 23 characters are copied below.
    SelectionNames names{};
    char* fields[] = {names.bank, names.subBank, names.preset};
    const char* start = path;
    for (int field = 0; field < 3; ++field)
    {
        // The preset name takes the rest of the path.
        const char* end = field < 2 ? std::strchr(start, '/') : nullptr;
        const std::size_t length =
            end != nullptr ? static_cast<std::size_t>(end - start) : std::strlen(start);
        std::memcpy(fields[field], start, std::min<std::size_t>(length, kSelectionNameLength - 1));
        if (end == nullptr)
            break;
        start = end + 1;
    }
    return names;
}
