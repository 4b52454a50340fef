#pragma once

// The instrument windows' keys as instruments expect them: a key of the toolkit becomes the
// classic virtual-key number (letters and digits their upper-case character, F1 112, the
// numeric pad 96 to 111), which the table of VST key codes turns into the instrument's code.

namespace shell
{
constexpr int kModifierShift = 1; // the modifier bits of a key-down
constexpr int kModifierAlt = 2;
constexpr int kModifierControl = 8;

// The virtual-key number of a Qt key (keypad: it came from the numeric pad), or 0.
int virtualKeyOf(int qtKey, bool keypad);

// The VST key code of a virtual key (VKEY_BACK 1 ... VKEY_SCROLL 53, VKEY_SHIFT 54,
// VKEY_CONTROL 55), or 0 when it has none.
int mapVirtualKey(int virtualKey);

// The index of effEditKeyDown and effEditKeyUp: 0 for a key with a code; without one, the
// virtual key plus 32 going down and the virtual key itself going up.
int keyDownIndex(int virtualKey);
int keyUpIndex(int virtualKey);
} // namespace shell
