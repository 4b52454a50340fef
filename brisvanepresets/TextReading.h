#pragma once

// The word reads of the file access, on a standard buffered file. Each answers kFileOk or
// kErrEndOfFile and is bounded by its destination.

#include <cstddef>
#include <cstdio>

// A word ended by white space (space, tab, line ends, vertical tab, form feed), which stays in
// the file. Cut to size - 1 bytes; the rest of a longer word is skipped. size is at least 1.
int readWord(std::FILE* file, char* word, std::size_t size);

// A decimal integer with an optional sign after white space; values beyond int saturate. When
// no number follows, value becomes kNotANumber and the word stays in the file (but for a sign).
int readDecimal(std::FILE* file, int* value);

// A word of the float alphabet: bytes 33 to 122. The separator that ends it is consumed. Cut
// to 255 bytes; the rest of a longer word is skipped. Converted with "." as the decimal point
// in any locale; nothing is stored when the file ends before or inside the word.
int readFloatWord(std::FILE* file, float* value);

// A float word converted as readFloatWord converts it: "." as the decimal point in any locale,
// the standard conversion's answer otherwise (0 for a word that is no number). Allocates
// nothing once it has run one time.
float convertFloatWord(const char* word);

// The rest of the line, at most max - 1 bytes and its line end; an empty text at the end of
// the file. max is at least 1.
int readRestOfLine(std::FILE* file, int max, char* dest);
