/*
 * Reads words, integers, floats and line rests from a buffered file, storing no more than the
 * destination holds. Characters are taken one at a time, and readWord and readDecimal push back
 * the one that ended them, so the next read starts there. Floats go through a fixed buffer and
 * then convertFloatWord.
 */
#include "TextReading.h"

#include "CCPFileIO.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr std::size_t kFloatWordBytes = 256;

bool isWhiteSpace(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

// Bytes 0-32 and 123-255: white space, control characters, "{|}~" and everything from 128.
bool endsFloatWord(int c)
{
    return c <= 32 || c >= 123;
}

// The character returned is already consumed, so a caller that does not use it has to push it
// back.
int skipWhiteSpace(std::FILE* file)
{
    int c = std::getc(file);
    while (c != EOF && isWhiteSpace(c))
        c = std::getc(file);
    return c;
}

// The "C" locale, made once: conversions with it need no switch of the process's locale, which
// belongs to the host.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

float toFloat(double number)
{
    // Casting a finite double beyond float's range is undefined, so 1e39 becomes infinity here.
    // NaN fails the comparison and infinities are excluded; both take the plain cast.
    if (std::fabs(number) > FLT_MAX && !std::isinf(number))
        return number > 0 ? HUGE_VALF : -HUGE_VALF; // what the conversion would round to
    return static_cast<float>(number);
}
} // namespace

int readWord(std::FILE* file, char* word, std::size_t size)
{
    std::size_t length = 0;
    int c = skipWhiteSpace(file);
    if (c == EOF)
    {
        word[0] = '\0';
        return kErrEndOfFile;
    }
    while (c != EOF && !isWhiteSpace(c))
    {
        // Keeps one byte for the terminator: with size 4, "abcdef" is stored as "abc" while the
        // loop reads on to the word's end.
        if (length + 1 < size)
            word[length++] = static_cast<char>(c);
        c = std::getc(file);
    }
    if (c != EOF)
        std::ungetc(c, file);
    word[length] = '\0';
    return kFileOk;
}

int readDecimal(std::FILE* file, int* value)
{
    int c = skipWhiteSpace(file);
    bool negative = false;
    if (c == '+' || c == '-')
    {
        negative = c == '-';
        c = std::getc(file);
    }
    // A lone sign at the end of the file also lands here.
    if (c == EOF)
    {
        *value = kNotANumber;
        return kErrEndOfFile;
    }
    if (!isDigit(c))
    {
        // Only one pushed-back character is guaranteed, so the sign is lost: "-x" leaves "x".
        std::ungetc(c, file);
        *value = kNotANumber;
        return kFileOk;
    }
    // The negative limit is one larger, so that INT_MIN itself can be reached.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    while (isDigit(c))
    {
        // Clamping at each digit keeps the product far inside long long; once at the limit,
        // further digits are read but ignored.
        if (magnitude < limit)
            magnitude = std::min(limit, magnitude * 10 + (c - '0'));
        c = std::getc(file);
    }
    if (c != EOF)
        std::ungetc(c, file);
    *value = static_cast<int>(negative ? -magnitude : magnitude);
    return kFileOk;
}

int readFloatWord(std::FILE* file, float* value)
{
    char word[kFloatWordBytes];
    std::size_t length = 0;
    int c = std::getc(file);
    while (c != EOF && endsFloatWord(c))
        c = std::getc(file);
    while (c != EOF && !endsFloatWord(c))
    {
        if (length + 1 < sizeof word)
            word[length++] = static_cast<char>(c);
        c = std::getc(file);
    }
    word[length] = '\0';
    // The last word of a file without a separator after it is not delivered either.
    if (c == EOF)
        return kErrEndOfFile;
    *value = convertFloatWord(word);
    return kFileOk;
}

float convertFloatWord(const char* word)
{
    // Should the "C" locale not have been created, the conversion falls back to the process's
    // current locale.
    const locale_t locale = cLocale();
    return toFloat(locale != nullptr ? strtod_l(word, nullptr, locale)
                                     : std::strtod(word, nullptr));
}

int readRestOfLine(std::FILE* file, int max, char* dest)
{
    if (std::fgets(dest, max, file) == nullptr)
        dest[0] = '\0';
    return kFileOk;
}
