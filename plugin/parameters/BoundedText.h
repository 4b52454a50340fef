#pragma once

#include <cstddef>

// Texts written into fixed buffers (a host's, the editor's, a record's field). Each function
// writes at most `capacity` bytes, the terminator included, and always terminates the text;
// with a capacity of 0 it writes nothing.

// Copies `text`, cut to capacity - 1 characters.
void copyText(char* destination, std::size_t capacity, const char* text);

// Formats like snprintf for the conversions the instrument's texts use: %s, %d with an optional
// precision (at least that many digits, as in "%.2d"), %f with an optional precision (6 without
// one) and %%; %d and %f also take a least field width ("%1d"), padded with blanks. Numbers are
// written with "." as the decimal point whatever the process locale, so a host running under a
// decimal-comma locale shows the same texts as any other.
void formatText(char* destination, std::size_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
