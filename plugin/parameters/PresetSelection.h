#pragma once

#include <cstddef>

// The values of the selection parameters (bank, sub-bank, preset) and the items they name.

// The value that selects item `index` of `count`: index / count, the last item's value for an
// index at or past the end, and 0 when there are no items. A negative index keeps its value,
// which selects the first item.
float selectionValue(int index, int count);

// An index wrapped against a count: count or more becomes 0, then a negative index count - 1.
int wrapIndex(int index, int count);

// The item a selection value names: the integer part of value * count + 0.5, limited to
// 0 ... count - 1 (0 when there are no items).
int selectionIndex(float value, int count);

// The names of a selection: bank, sub-bank and preset, each at most 23 characters.
constexpr int kSelectionNameLength = 24;

struct SelectionNames
{
    char bank[kSelectionNameLength];
    char subBank[kSelectionNameLength];
    char preset[kSelectionNameLength];
};

// A program's path from the names: bank/sub-bank/preset, cut to `capacity` - 1 characters.
void joinPresetPath(const SelectionNames& names, char* path, std::size_t capacity);

// The names from a program's path: the text before the first "/" names the bank, the text
// between the first and the second the sub-bank, and all the rest (further "/" included) the
// preset; each is cut to 23 characters, and the names a short path does not reach are empty.
SelectionNames splitPresetPath(const char* path);
