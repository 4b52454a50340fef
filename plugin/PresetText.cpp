#include "PresetText.h"

#include "brisvanepresets/TextReading.h"

#include <cstring>

namespace
{
constexpr int kHeaderLineBytes = 100; // the rest of a header line: 99 characters at most
constexpr std::size_t kValueWordBytes = 256;

bool isWhiteSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Bytes 0-32 and 123-255 end a value: white space, control characters, "{|}~" and every byte
// from 128.
bool endsValue(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 32 || byte >= 123;
}

class TextCursor
{
public:
    TextCursor(const char* text, std::size_t length) : at(text), end(text + length) {}

    // The next word, cut to the buffer; false at the end of the text.
    bool word(char (&out)[kPresetWordBytes])
    {
        while (at < end && isWhiteSpace(*at))
            ++at;
        if (at == end)
            return false;
        std::size_t length = 0;
        for (; at < end && !isWhiteSpace(*at); ++at)
            if (length + 1 < sizeof out)
                out[length++] = *at;
        out[length] = '\0';
        return true;
    }

    // The next value and the separator after it; false when the text holds no more.
    bool value(float& out)
    {
        while (at < end && endsValue(*at))
            ++at;
        if (at == end)
            return false;
        char number[kValueWordBytes];
        std::size_t length = 0;
        for (; at < end && !endsValue(*at); ++at)
            if (length + 1 < sizeof number)
                number[length++] = *at;
        number[length] = '\0';
        if (at < end)
            ++at;
        out = convertFloatWord(number);
        return true;
    }

    // Skips the rest of the line as a reader of at most kHeaderLineBytes - 1 characters does:
    // up to and with the line end, or that many characters.
    void skipLine()
    {
        for (int taken = 0; at < end && taken < kHeaderLineBytes - 1; ++taken)
            if (*at++ == '\n')
                return;
    }

private:
    const char* at;
    const char* end;
};
} // namespace

void readPresetText(const char* text, std::size_t length, PresetTextHandler& handler)
{
    TextCursor cursor(text, length);
    char key[kPresetWordBytes];
    bool haveKey = false;
    // The header, up to the first word that is none of its items.
    while (!haveKey)
    {
        if (!cursor.word(key))
            return;
        if (std::strcmp(key, "Nom") == 0 || key[0] == '#')
            cursor.skipLine();
        else if (std::strcmp(key, "@ATTR") == 0)
        {
            if (!cursor.word(key))
                return;
            haveKey = !handler.attribute(key);
        }
        else
            haveKey = true;
    }
    // The body.
    for (;;)
    {
        float value = 0.0f;
        if (!cursor.value(value))
            return;
        handler.value(key, value);
        if (!cursor.word(key))
            return;
    }
}
