// The word, line and number reads over small files.

#include "CCPFileIO.h"
#include "InstalledProduct.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Selects the reading method that a step calls.
enum class Read
{
    Token,
    Line,
    Int,
    Long,
    Float,
};

// One call and what it must give. The value is compared as text for all kinds of read, so one
// field serves words, lines and numbers.
struct Step
{
    Read read;
    int code;
    std::string value; // the word or line read, or the number as %g prints it in "C"
};

// The two sizes come last and have defaults, so a row names them only when it tests a small
// buffer.
struct Case
{
    const char* name;
    std::string bytes;
    std::vector<Step> steps;
    std::size_t tokenBytes = 64;
    // Handed to readLine as its maximum, which includes the terminating zero: with 5, a piece
    // holds at most four characters.
    int lineMax = 64;
};

// Start values that show whether a failed read touched its target. An integer read at the end of
// the file must turn 12345 into -1, while a float read must leave 999 as it was.
constexpr int kIntBefore = 12345;
constexpr float kFloatBefore = 999.0f;

// As %g prints it in the "C" locale, whatever the process's locale.
std::string printed(double number)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    // The stream's default precision gives six significant digits, so 0.1111111111f becomes
    // "0.111111".
    text << number;
    return text.str();
}

class FileReads : public testing::Test
{
protected:
    // All steps share one open file, so each read starts where the one before stopped. The order
    // of the steps is therefore part of the test.
    void run(const Case& c)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder / "words";
        writeTextFile(path, c.bytes);
        std::unique_ptr<CCPFileIO> file(createFileIO(&product.settings()));
        ASSERT_EQ(file->open(path, "rb"), kFileOk);
        int index = 0;
        for (const Step& step : c.steps)
        {
            SCOPED_TRACE(testing::Message() << "step " << index++);
            std::string value;
            int code = 0;
            // Large enough for either kind of read. The '#' filling tells an untouched buffer from
            // an empty text: a word read at the end of the file must still store a terminator to
            // match "".
            std::vector<char> text(std::max<std::size_t>(c.tokenBytes, c.lineMax), '#');
            int number = kIntBefore;
            float real = kFloatBefore;
            switch (step.read)
            {
            case Read::Token:
                code = file->readToken(text.data(), c.tokenBytes);
                value = text.data();
                break;
            case Read::Line:
                code = file->readLine(c.lineMax, text.data());
                value = text.data();
                break;
            case Read::Int:
                code = file->readInt(&number);
                value = std::to_string(number);
                break;
            case Read::Long:
                // Takes a pointer to int just as readInt does, so it saturates at the same limits.
                code = file->readLong(&number);
                value = std::to_string(number);
                break;
            case Read::Float:
                code = file->readFloat(&real);
                value = printed(real);
                break;
            }
            EXPECT_EQ(code, step.code);
            EXPECT_EQ(value, step.value);
        }
        EXPECT_EQ(file->close(), kFileOk);
    }

    InstalledProduct product;
    TempFolder folder;
};

using R = Read;
const std::string kEof = "end of file";
} // namespace

TEST_F(FileReads, WordsLinesAndIntegers)
{
    // With a 5-byte buffer "abcdefgh ij" gives "abcd", drops "efgh" and goes on with "ij", whereas
    // readLine loses nothing and delivers the rest of a long line in the next call. At the end of
    // the file readLine still answers 0, and only the empty text shows the end. An integer read
    // that meets "abc" also answers 0 and does not move on, so a caller must read the word away
    // before trying the next number.
    const Case cases[] = {
        {"words end at white space; the last one at the end of the file",
         "  Analog FACTORY\r\nB0\tx",
         {{R::Token, 0, "Analog"},
          {R::Token, 0, "FACTORY"},
          {R::Token, 0, "B0"},
          {R::Token, 0, "x"},
          {R::Token, kErrEndOfFile, ""}}},
        {"a word keeps high bytes and punctuation",
         "Caf\xC3\xA9{1}~|\x80 next",
         {{R::Token, 0, "Caf\xC3\xA9{1}~|\x80"}, {R::Token, 0, "next"}}},
        {"a word longer than its buffer is cut and its rest skipped",
         "abcdefgh ij",
         {{R::Token, 0, "abcd"}, {R::Token, 0, "ij"}},
         5},
        {"an empty file",
         "",
         {{R::Token, kErrEndOfFile, ""},
          {R::Int, kErrEndOfFile, "-1"},
          {R::Float, kErrEndOfFile, "999"},
          {R::Line, 0, ""}}},
        {"lines keep their line end; a word leaves its separator",
         "Nom first line\nsecond\r\nlast",
         {{R::Token, 0, "Nom"},
          {R::Line, 0, " first line\n"},
          {R::Line, 0, "second\r\n"},
          {R::Line, 0, "last"},
          {R::Line, 0, ""}}},
        {"a line longer than max comes in pieces",
         "abcdefg\nh",
         {{R::Line, 0, "abcd"}, {R::Line, 0, "efg\n"}, {R::Line, 0, "h"}},
         64,
         5},
        {"integers with signs saturate at the ends of int",
         "42 -7\n+3 2147483648 -99999999999 -2147483648",
         {{R::Int, 0, "42"},
          {R::Long, 0, "-7"},
          {R::Int, 0, "3"},
          {R::Int, 0, "2147483647"},
          {R::Long, 0, "-2147483648"},
          {R::Int, 0, "-2147483648"},
          {R::Int, kErrEndOfFile, "-1"}}},
        {"a word that is not a number answers 0, stores -1 and stays",
         "abc 5 12abc",
         {{R::Int, 0, "-1"},
          {R::Long, 0, "-1"},
          {R::Token, 0, "abc"},
          {R::Int, 0, "5"},
          {R::Int, 0, "12"},
          {R::Token, 0, "abc"}}},
    };
    for (const Case& c : cases)
        run(c);
}

TEST_F(FileReads, Floats)
{
    // 302 bytes, more than the 255 that are kept. If the rest were not skipped, its ones would
    // come back as the next number instead of 2.
    const std::string longWord = "0." + std::string(300, '1');
    // A float counts only once a separator follows it, so "1.0" at the very end is lost and a
    // parameter text has to end with one, such as its last line end. In the row with high bytes
    // the literal is split because a hex escape takes in every hex digit after it: "\xA9" followed
    // directly by "7" would be read as one escape.
    const Case cases[] = {
        {"a float and its line end",
         "0.5\n",
         {{R::Float, 0, "0.5"}, {R::Float, kErrEndOfFile, "999"}}},
        {"the last float of a file without a separator after it is not delivered",
         "2.5 1.0",
         {{R::Float, 0, "2.5"}, {R::Float, kErrEndOfFile, "999"}}},
        {"braces, bars, tildes, control and high bytes separate floats",
         "{0.25}|-3e2~\xC3\xA9"
         "7.5\x01"
         "8\xFF",
         {{R::Float, 0, "0.25"}, {R::Float, 0, "-300"}, {R::Float, 0, "7.5"}, {R::Float, 0, "8"}}},
        {"a comma is no decimal point", "0,5 ", {{R::Float, 0, "0"}}},
        {"a float word longer than 255 bytes is cut and its rest skipped",
         longWord + " 2.0 ",
         {{R::Float, 0, printed(0.1111111111f)}, {R::Float, 0, "2"}}},
        {"keys and values of a parameter text",
         "CUT_OFF 0.75\r\nEMPHASIS 1\n",
         {{R::Token, 0, "CUT_OFF"},
          {R::Float, 0, "0.75"},
          {R::Token, 0, "EMPHASIS"},
          {R::Float, 0, "1"}}},
    };
    for (const Case& c : cases)
        run(c);
}

TEST_F(FileReads, FloatsUseADecimalPointUnderADecimalCommaLocale)
{
    TempFolder locales;
    // Builds the locale in a temporary folder, so the test does not depend on which locales the
    // system has installed.
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (locales / "de_DE.UTF-8") + "' >/dev/null 2>&1";
    const int made = std::system(command.c_str());
    // LOCPATH must be set before setlocale is called, since that is when the C library looks for
    // the locale.
    ScopedEnvironment localePath("LOCPATH", locales.path());
    // The condition also switches the locale when it succeeds. If localedef failed, setlocale is
    // not called at all, so a skipped test leaves the locale as it was.
    if (made != 0 || std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no decimal-comma locale: localedef could not make de_DE.UTF-8 (its "
                        "sources come with the locales package)";
    // Puts the "C" locale back on every way out of the test, including a failed ASSERT, so that
    // later tests in this process do not run with a decimal comma.
    struct RestoreC
    {
        ~RestoreC() { std::setlocale(LC_ALL, "C"); }
    } restore;
    // Without a comma in force the reads below would prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    // "0.5" is read whole although the locale's decimal sign is a comma, and "1,5" stops at the
    // comma and gives 1.
    run({"under de_DE", "0.5\n1,5 ", {{R::Float, 0, "0.5"}, {R::Float, 0, "1"}}});

    // A null pointer only asks for the current locale. The reads must not have switched it, even
    // for a moment that they failed to undo.
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "de_DE.UTF-8");
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}
