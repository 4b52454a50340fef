#pragma once

// The preset parameter text: a header, then pairs of a key and a value.
//
//     Nom Fat                  the preset's name line, skipped
//     # made for the demo      a comment: a first word beginning with "#" skips its line
//     @ATTR style=lead         an attribute, key=value, for the preset
//     CUT_OFF 0.25             from here on: a key and its value, "." as the decimal point
//     EMPHASIS 0.5
//
// Words are runs of characters between white space and hold at most 31 characters (the rest of
// a longer one is dropped). The header items are recognised only before the first key; in the
// body "Nom", "#..." and "@ATTR" are keys like any other. A header line is skipped for at most
// 99 characters after its first word; a longer remainder goes on as words. A value is the
// characters 33 to 122 after the key, converted as the standard conversion does. Reading ends at
// the end of the text, or where a key has no value; the last value counts also when the text
// ends right after it, with no line end.
//
// The text is read from memory: reading allocates nothing and touches no file.

#include <cstddef>

constexpr std::size_t kPresetWordBytes = 32; // 31 characters and the terminator

class PresetTextHandler
{
public:
    // The word after "@ATTR": true when it was taken as an attribute; otherwise it becomes the
    // first key of the body.
    virtual bool attribute(const char* text) = 0;
    virtual void value(const char* key, float value) = 0;

protected:
    ~PresetTextHandler() = default;
};

void readPresetText(const char* text, std::size_t length, PresetTextHandler& handler);
