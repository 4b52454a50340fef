/*
 * Turns a bank, sub-bank or preset into the text of a preset file and back. Writing descends from
 * bank to sub-bank to preset, with one helper forming the entry lines of all three levels; reading
 * descends the same way through a Reader, whose methods share one position in the bytes. A reading
 * method either consumes its part and answers true, or leaves a reason and answers false, and a
 * false ends the whole read. The caller therefore gets a complete BankFile, or an empty one and
 * the reason.
 */
#include "BankFile.h"

#include <algorithm>
#include <cstring>

namespace
{
// Counted in bytes, which equal characters here because isBankFileName admits ASCII only.
constexpr std::size_t kMaxNameBytes = 31;
// A name line may carry a long name, which is then replaced; a longer line is a fault.
constexpr std::size_t kMaxLineBytes = 4096;

// Keeps a reference to the bytes, so that string must outlive it. One object reads one file:
// neither the position nor the reason is ever reset.
class Reader
{
public:
    explicit Reader(const std::string& bytes) : bytes(bytes) {}

    // Keeps the first reason, because a caller may fail again on top of a deeper failure: when the
    // last line is missing, line() reports that the file ends before the END line, and the fail()
    // that follows in file() must not overwrite it.
    bool fail(const std::string& reason)
    {
        if (why.empty())
            why = reason;
        return false;
    }

    // The next line without its line end.
    bool line(std::string& text, const char* what)
    {
        const std::size_t end = bytes.find('\n', at);
        // A last line without a line end counts as missing, END included.
        if (end == std::string::npos)
            return fail(std::string("The file ends before ") + what);
        if (end - at > kMaxLineBytes)
            return fail(std::string("The line of ") + what + " is too long");
        text.assign(bytes, at, end - at);
        at = end + 1;
        return true;
    }

    // "WORD <count> <name>" with count from 0 to max.
    bool entry(const char* word, std::size_t max, std::size_t& count, std::string& name)
    {
        std::string text;
        if (!line(text, (std::string("a ") + word + " line").c_str()))
            return false;
        const std::size_t wordLength = std::strlen(word);
        // The space test keeps a longer word from passing for a shorter one: "PRESETS 3 x" begins
        // with PRESET but has an S where the space must be.
        if (text.compare(0, wordLength, word) != 0 || text.size() <= wordLength ||
            text[wordLength] != ' ')
            return fail(std::string("A ") + word + " line was expected");
        std::size_t i = wordLength + 1;
        const std::size_t digits = i;
        count = 0;
        // At most 8 digits are taken, so count cannot overflow; a ninth digit stands where the
        // space must be and the line is refused. "PRESET 1234 Soft" leaves count at 1234 and i on
        // the space before Soft.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - digits < 8)
            count = count * 10 + static_cast<std::size_t>(text[i++] - '0');
        if (i == digits || i >= text.size() || text[i] != ' ' || count > max)
            return fail(std::string("The count of a ") + word + " line is not a number from 0 to " +
                        std::to_string(max));
        name.assign(text, i + 1, std::string::npos);
        if (!isBankFileName(name))
            name.clear();
        return true;
    }

    bool preset(BankFilePreset& out)
    {
        std::size_t length = 0;
        if (!entry("PRESET", kMaxBankFileTextBytes, length, out.name))
            return false;
        // The position never passes the size, so the subtraction cannot wrap. The extra 1 is the
        // line end after the text, which keeps the index in the next test inside the bytes.
        if (bytes.size() - at < length + 1)
            return fail("The file ends inside a preset's text");
        if (bytes[at + length] != '\n')
            return fail("A preset's text is not followed by a line end");
        // Copied by length and not by line, so the text may itself hold line ends, or even a line
        // reading END. A length of 4 moves the position on by 5.
        out.text.assign(bytes, at, length);
        at += length + 1;
        return true;
    }

    bool subBank(BankFileSubBank& out)
    {
        std::size_t count = 0;
        if (!entry("SUBBANK", kMaxBankFileEntries, count, out.name))
            return false;
        if (count == 0)
            return fail("A sub-bank holds no preset");
        out.presets.resize(count);
        return std::all_of(out.presets.begin(), out.presets.end(),
                           [this](BankFilePreset& p) { return preset(p); });
    }

    bool file(BankFile& out)
    {
        std::string text;
        if (!line(text, "the header"))
            return false;
        const std::string magic = std::string(kBankFileMagic) + " ";
        if (text.compare(0, magic.size(), magic) != 0)
            return fail("This is not a Tessaphon preset file");
        // Compared as text, so the version must be exactly the digits the writer puts out: "01",
        // or a carriage return after the 1, is refused.
        if (text.substr(magic.size()) != std::to_string(kBankFileVersion))
            return fail("The file's version is not one this Tessaphon reads");
        // The first word decides the level, but entry() must still parse that same line in full,
        // so the position is put back after the look ahead.
        const std::size_t mark = at;
        if (!line(text, "the first entry"))
            return false;
        at = mark;
        const std::string word = text.substr(0, text.find(' '));
        if (word == "BANK")
        {
            out.level = BankFileLevel::Bank;
            std::size_t count = 0;
            if (!entry("BANK", kMaxBankFileEntries, count, out.bankName))
                return false;
            if (count == 0)
                return fail("A bank holds no sub-bank");
            out.subBanks.resize(count);
        }
        else if (word == "SUBBANK" || word == "PRESET")
        {
            out.level = word == "PRESET" ? BankFileLevel::Preset : BankFileLevel::SubBank;
            out.subBanks.resize(1);
        }
        else
        {
            return fail("The file holds no bank, sub-bank or preset");
        }
        // A preset file has no SUBBANK line: its preset goes straight into a sub-bank that stays
        // without a name. The other two levels go through subBank(), once for a sub-bank file.
        if (out.level == BankFileLevel::Preset)
        {
            out.subBanks[0].presets.resize(1);
            if (!preset(out.subBanks[0].presets[0]))
                return false;
        }
        else if (!std::all_of(out.subBanks.begin(), out.subBanks.end(),
                              [this](BankFileSubBank& s) { return subBank(s); }))
        {
            return false;
        }
        if (!line(text, "the END line") || text != "END")
            return fail("The file does not end with END");
        if (at != bytes.size())
            return fail("Something follows the END line");
        return true;
    }

    std::string why;

private:
    const std::string& bytes;
    std::size_t at = 0;
};

// The layout must match what entry() parses: single spaces, a decimal count, then the name up to
// the line end. The name goes out unchecked, so it must hold no line end.
void writeEntry(std::string& out, const char* word, std::size_t count, const std::string& name)
{
    out += word;
    out += ' ';
    out += std::to_string(count);
    out += ' ';
    out += name;
    out += '\n';
}

void writePreset(std::string& out, const BankFilePreset& preset)
{
    writeEntry(out, "PRESET", preset.text.size(), preset.name);
    out += preset.text;
    out += '\n';
}

void writeSubBank(std::string& out, const BankFileSubBank& subBank)
{
    writeEntry(out, "SUBBANK", subBank.presets.size(), subBank.name);
    for (const BankFilePreset& preset : subBank.presets)
        writePreset(out, preset);
}
} // namespace

bool isBankFileName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxNameBytes)
        return false;
    // "." and ".." would pass the character test below.
    if (name.find_first_not_of('.') == std::string::npos)
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c)
                       {
                           // strchr also finds the terminator of its set, so without the zero test
                           // a zero byte would count as allowed.
                           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                  (c >= '0' && c <= '9') ||
                                  (c != '\0' && std::strchr("_()+-.&", c) != nullptr);
                       });
}

// A sub-bank or preset level with nothing to write gives only the header and END, which
// readBankFile refuses.
std::string writeBankFile(const BankFile& file)
{
    std::string out = std::string(kBankFileMagic) + " " + std::to_string(kBankFileVersion) + "\n";
    if (file.level == BankFileLevel::Bank)
    {
        writeEntry(out, "BANK", file.subBanks.size(), file.bankName);
        for (const BankFileSubBank& subBank : file.subBanks)
            writeSubBank(out, subBank);
    }
    else if (file.level == BankFileLevel::SubBank && !file.subBanks.empty())
    {
        writeSubBank(out, file.subBanks[0]);
    }
    else if (!file.subBanks.empty() && !file.subBanks[0].presets.empty())
    {
        writePreset(out, file.subBanks[0].presets[0]);
    }
    out += "END\n";
    return out;
}

bool readBankFile(const std::string& bytes, BankFile& out, std::string& why)
{
    out = BankFile{};
    if (bytes.size() > kMaxBankFileBytes)
    {
        why = "The file is too large";
        return false;
    }
    Reader reader(bytes);
    if (reader.file(out))
    {
        why.clear();
        return true;
    }
    // The failed read may have filled some entries already; they are dropped.
    out = BankFile{};
    why = reader.why;
    return false;
}
