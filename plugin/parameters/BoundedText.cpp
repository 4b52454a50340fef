/*
 * Builds texts in a caller's buffer through one small appender that does the cutting and
 * terminating, so copyText and formatText need no length arithmetic on the destination. formatText
 * walks the format once: plain characters and strings go straight out, while numbers first go into
 * a local field, so that their length is known before the padding is written. Digits come from
 * std::to_chars, which ignores the locale.
 */
#include "BoundedText.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstring>

namespace
{
// Room for any double in fixed notation with the largest precision taken.
constexpr int kMaxPrecision = 20;
constexpr std::size_t kNumberRoom = 400;

// Appends into a fixed buffer, cutting what does not fit and keeping the text terminated.
class Appender
{
public:
    Appender(char* destination, std::size_t capacity) : text(destination), room(capacity)
    {
        if (room > 0)
            text[0] = 0;
    }

    void append(const char* from, std::size_t length)
    {
        if (room == 0)
            return;
        // Invariant: used never exceeds room - 1, which keeps a byte for the terminator and stops
        // this unsigned subtraction from wrapping; a room of 0 must be turned away first for the
        // same reason. With room 4 and two characters held, appending four copies one.
        const std::size_t n = std::min(length, room - 1 - used);
        std::memcpy(text + used, from, n);
        used += n;
        text[used] = 0;
    }

    void append(char c) { append(&c, 1); }

private:
    char* text;
    std::size_t room;
    std::size_t used = 0;
};

// An integer with at least `digits` digits after its sign, as printf's "%.Nd" writes it.
void appendInteger(Appender& out, long long value, int digits)
{
    char number[32];
    const std::to_chars_result result = std::to_chars(number, number + sizeof number, value);
    const char* first = number;
    if (*first == '-')
    {
        out.append('-');
        ++first;
    }
    // The sign is not counted as a digit: -5 with digits 2 gives "-05".
    for (long long missing = digits - (result.ptr - first); missing > 0; --missing)
        out.append('0');
    out.append(first, static_cast<std::size_t>(result.ptr - first));
}

void appendFixed(Appender& out, double value, int precision)
{
    char number[kNumberRoom];
    const std::to_chars_result result =
        std::to_chars(number, number + sizeof number, value, std::chars_format::fixed,
                      std::min(precision, kMaxPrecision));
    if (result.ec == std::errc())
        out.append(number, static_cast<std::size_t>(result.ptr - number));
}
} // namespace

void copyText(char* destination, std::size_t capacity, const char* text)
{
    Appender out(destination, capacity);
    out.append(text, std::strlen(text));
}

void formatText(char* destination, std::size_t capacity, const char* format, ...)
{
    Appender out(destination, capacity);
    va_list arguments;
    va_start(arguments, format);
    for (const char* p = format; *p != 0; ++p)
    {
        if (*p != '%')
        {
            out.append(*p);
            continue;
        }
        const char* conversion = p++;
        int width = 0; // the least number of characters, padded with blanks on the left
        // Clamping at every digit keeps a long run of digits from overflowing the int.
        while (*p >= '0' && *p <= '9')
            width = std::min(width * 10 + (*p++ - '0'), kMaxPrecision);
        int precision = -1;
        if (*p == '.')
        {
            precision = 0;
            while (*++p >= '0' && *p <= '9')
                precision = std::min(precision * 10 + (*p - '0'), kMaxPrecision);
        }
        char field[kNumberRoom];
        Appender converted(field, sizeof field);
        switch (*p)
        {
        case '%':
            converted.append('%');
            break;
        case 's':
        {
            const char* text = va_arg(arguments, const char*);
            // Strings bypass the field, whose fixed size would cut long ones; a width or precision
            // given with %s therefore has no effect.
            out.append(text, std::strlen(text));
            continue;
        }
        case 'd':
            appendInteger(converted, va_arg(arguments, int), std::max(precision, 1));
            break;
        case 'f':
            appendFixed(converted, va_arg(arguments, double), precision < 0 ? 6 : precision);
            break;
        default:
            // Not one of the conversions above: written as it stands.
            if (*p == 0)
                --p;
            // No argument is consumed here. For a format ending in a lone "%", p has stepped back
            // onto it, so the loop's increment lands on the terminator and not past it.
            out.append(conversion, static_cast<std::size_t>(p - conversion + 1));
            continue;
        }
        // The sign and point count towards the width: "%5.1f" of 2.5 gets two blanks.
        for (int pad = width - static_cast<int>(std::strlen(field)); pad > 0; --pad)
            out.append(' ');
        out.append(field, std::strlen(field));
    }
    va_end(arguments);
}
