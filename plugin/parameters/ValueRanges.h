#pragma once

// The range each program slot holds. Values are held to it where they enter the program (a
// parameter change, a chunk, a preset text), so that nothing downstream meets a value far from
// what a knob can give: normalised values lie in 0 to 1, item choices inside their item list.

// The value slot `slot` of the program holds for `value`, which must be finite: a normalised
// value clamped to 0 to 1, an item count or channel clamped to its items, and a modulation
// slot's destination or source outside its list turned into Off.
float holdToRange(int slot, float value);
