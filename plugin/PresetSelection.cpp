/*
 * Maps item indexes to fractions of the item count and back by rounding.
 */
#include "PresetSelection.h"

#include <algorithm>
#include <cmath>

float selectionValue(int index, int count)
{
    if (count <= 0)
        return 0.0f;
    if (index >= count)
        return static_cast<float>(count - 1) / static_cast<float>(count);
    return static_cast<float>(index) / static_cast<float>(count);
}

int selectionIndex(float value, int count)
{
    if (count <= 0 || !std::isfinite(value))
        return 0;
    // Item 2 of 3 becomes 0.6667, then 2.5 here, and truncates to 2.
    const double scaled = static_cast<double>(value) * count + 0.5;
    const int index = scaled >= count ? count : static_cast<int>(scaled);
    return std::clamp(index, 0, count - 1);
}
