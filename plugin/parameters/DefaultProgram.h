#pragma once

// The default program: what a program holds before a preset or a chunk fills it.

#include "ProgramRecord.h"

// Writes the default program into `program`: the name "defaut", every parameter's default and
// the twenty modulation triplets' defaults. The MIDI channel, the selection (parameters
// 120-122), slot 30 and the path keep what they hold.
void writeDefaultProgram(ProgramRecord& program);

// One modulation triplet (1 to 20) at its defaults: destination 38 (outside the list: Off),
// source 12 (Off), amount 0.5.
void writeDefaultModulationSlot(ProgramRecord& program, int triplet);

// What slot `slot` holds in the default program (0 for the slots it does not write).
float defaultSlotValue(int slot);
