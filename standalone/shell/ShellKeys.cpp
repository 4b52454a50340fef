/*
 * Translates keys in two table-driven steps: a Qt key to a virtual-key number, then that number to
 * a VST key code. Contiguous ranges are computed by offset and the rest is searched in small
 * tables. Zero means "no key" or "no code" throughout, so no table may map to 0. keyDownIndex and
 * keyUpIndex build on the second step and give the index to send for keys without a code.
 */
#include "ShellKeys.h"

#include <Qt>
#include <iterator>

namespace shell
{
namespace
{
struct KeyPair
{
    int from;
    int to;
};

// Virtual keys to VST codes; the numeric pad to F12 (96 to 123) follow in order from 24.
constexpr KeyPair kVstCodes[] = {
    {8, 1},   {9, 2},   {12, 3},  {13, 4},  {16, 54}, {17, 55}, {19, 5},   {27, 6},
    {32, 7},  {34, 8},  {35, 9},  {36, 10}, {37, 11}, {38, 12}, {39, 13},  {40, 14},
    {41, 17}, {42, 18}, {44, 20}, {45, 21}, {46, 22}, {47, 23}, {144, 52}, {145, 53},
};

// Qt keys that are not letters, digits or function keys.
constexpr KeyPair kVirtualKeys[] = {
    {Qt::Key_Backspace, 8},    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},      {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},      {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},       {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},         {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},       {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},        {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},          {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},        {Qt::Key_Select, 41},
    {Qt::Key_Print, 42},       {Qt::Key_Execute, 43},
    {Qt::Key_Insert, 45},      {Qt::Key_Delete, 46},
    {Qt::Key_Help, 47},        {Qt::Key_Meta, 91},
    {Qt::Key_Menu, 93},        {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145}, {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},      {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},       {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},       {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189}, {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},    {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},   {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192}, {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},  {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},        {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221}, {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
};

// The numeric pad's operators.
constexpr KeyPair kPadKeys[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},   {Qt::Key_Comma, 108},
    {Qt::Key_Minus, 109},    {Qt::Key_Period, 110}, {Qt::Key_Slash, 111},
};

int lookUp(const KeyPair* table, int count, int from)
{
    for (int i = 0; i < count; ++i)
    {
        if (table[i].from == from)
            return table[i].to;
    }
    return 0;
}
} // namespace

int virtualKeyOf(int qtKey, bool keypad)
{
    // The pad comes first because Qt uses one key for both places: plus is 107 from the pad but
    // 187 elsewhere, and the digit 5 is 101 rather than 53. Pad keys missing from kPadKeys, such
    // as Enter, go on to the general tables.
    if (keypad)
    {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return 96 + (qtKey - Qt::Key_0);
        if (const int pad = lookUp(kPadKeys, int(std::size(kPadKeys)), qtKey))
            return pad;
    }
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey; // Qt numbers them as their upper-case characters, as virtual keys are
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    // Qt reports the shifted character as a key of its own, so the table gives both of a pair one
    // number: semicolon and colon are both 186.
    return lookUp(kVirtualKeys, int(std::size(kVirtualKeys)), qtKey);
}

int mapVirtualKey(int virtualKey)
{
    // 96 gives 24, F1 (112) gives 40 and F12 (123) gives 51, just below the table's 52 for 144.
    // F13 and above have no code.
    if (virtualKey >= 96 && virtualKey <= 123)
        return 24 + (virtualKey - 96);
    return lookUp(kVstCodes, int(std::size(kVstCodes)), virtualKey);
}

int keyDownIndex(int virtualKey)
{
    // For letters the added 32 turns upper case into lower case: A (65) goes down as 97 and comes
    // up as 65. Return (13) has the code 4, so its index is 0 both ways.
    return mapVirtualKey(virtualKey) != 0 ? 0 : virtualKey + 32;
}

int keyUpIndex(int virtualKey)
{
    return mapVirtualKey(virtualKey) != 0 ? 0 : virtualKey;
}
} // namespace shell
