#pragma once

// The values of the selection parameters (bank, sub-bank, preset) and the items they name.

// The value that selects item `index` of `count`: index / count, the last item's value for an
// index at or past the end, and 0 when there are no items. A negative index keeps its value,
// which selects the first item.
float selectionValue(int index, int count);

// The item a selection value names: the integer part of value * count + 0.5, limited to
// 0 ... count - 1 (0 when there are no items).
int selectionIndex(float value, int count);
