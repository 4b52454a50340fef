// preset_store_builder SOURCES STORE
//
// Lays out the preset store that the install ships, from the readable sources in SOURCES
// (resources/presets): store.txt names the banks, their sub-banks and their presets in order,
// <Bank>/<Sub>/<Preset>.txt holds each preset's parameter text, controlMidi the MIDI-learn map a
// new install starts with. STORE (the store folder, "save" once installed) is made anew:
//
//     STORE/controlMidi
//     STORE/P<i>/NomPreset                  "<Bank>" or "<Bank> FACTORY"
//     STORE/P<i>/B<j>/NomBanque             "<Sub>"
//     STORE/P<i>/B<j>/I<k>/NomInstrument    "<Preset>"
//     STORE/P<i>/B<j>/I<k>/Parametres       the parameter text, byte for byte
//
// Name files hold the name alone, without a line end, as the store's own creators write them.
// Every text is checked first, so that a slip fails the build instead of shipping a preset the
// instrument reads differently: a parameter text must open with its "Nom" line, keep comments
// and attributes in its header, and give each parameter key of the table at most once with a
// number written with "."; the map must pair MIDI-learn keys with controllers. A parameter text
// that store.txt does not list is an error too. Errors go to stderr as "file:line: message" and
// the answer is 1; nothing is written then.

#include "parameters/ParameterTable.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr std::size_t kMaxNameLength = 23; // what the preset bar shows of a name
constexpr std::size_t kMaxWordLength = 31; // the longest word the instrument reads
constexpr std::size_t kMaxHeaderRest = 99; // of a header line, after its first word
constexpr const char* kFactoryMark = "FACTORY";
constexpr const char* kHostKeyPrefix = "AUTO_"; // before the keys of the host parameters
constexpr int32_t kHostParameters = 42;         // ids 0-41

struct PresetSource
{
    std::string name;
    std::string text; // the parameter text
};

struct SubBankSource
{
    std::string name;
    std::vector<PresetSource> presets;
};

struct BankSource
{
    std::string name;
    bool factory = false;
    std::vector<SubBankSource> subBanks;
};

class Errors
{
public:
    void add(const fs::path& file, int line, const std::string& message)
    {
        std::fprintf(stderr, "%s:%d: %s\n", file.string().c_str(), line, message.c_str());
        ++count;
    }
    bool any() const { return count > 0; }

private:
    int count = 0;
};

bool isName(const std::string& word)
{
    if (word.empty() || word.size() > kMaxNameLength)
        return false;
    for (char c : word)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

bool readWhole(const fs::path& file, std::string& text)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::vector<std::string> wordsOf(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Calls visit(line number, line, its words) for every line of text that holds a word.
template <typename Visit> void forEachLine(const std::string& text, Visit visit)
{
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);)
    {
        ++number;
        const std::vector<std::string> words = wordsOf(line);
        if (!words.empty())
            visit(number, line, words);
    }
}

// A whole word that is a decimal number with "." as its point (the "C" locale's: this program
// never changes it).
bool isNumber(const std::string& word)
{
    if (word.empty() || word.find_first_not_of("0123456789.+-eE") != std::string::npos)
        return false;
    char* end = nullptr;
    errno = 0;
    (void)std::strtod(word.c_str(), &end);
    return end == word.c_str() + word.size() && errno == 0;
}

// A key the preset reader stores: a parameter of the table with a slot (the selection
// parameters excepted), or a modulation triplet's field.
bool isPresetKey(const std::string& key)
{
    if (modulationKeySlot(key.c_str()) >= 0)
        return true;
    const ParameterInfo* info = findParameterWithKey(key.c_str());
    return info != nullptr && info->slot >= 0 &&
           !(info->id >= Param::FICHIER_MENU && info->id <= Param::INSTRUMENT_MENU);
}

// The parameter text of a preset: its "Nom" line first, then comment ("#...") and "@ATTR" lines,
// then key and value pairs to the end.
void checkParameterText(const fs::path& file, const std::string& name, const std::string& text,
                        Errors& errors)
{
    bool header = true;
    bool named = false;
    std::set<std::string> keys;
    forEachLine(
        text,
        [&](int number, const std::string& line, const std::vector<std::string>& words)
        {
            if (!named)
            {
                if (words[0] != "Nom" || words.size() != 2 || words[1] != name)
                    errors.add(file, number,
                               "the text must open with the line \"Nom " + name + "\"");
                named = true;
                return;
            }
            if (header && (words[0][0] == '#' || words[0] == "@ATTR"))
            {
                // The instrument reads the rest of a header line with a limit; what lies past it
                // would be read as words, and the values would start there.
                const std::size_t rest = line.size() - (line.find(words[0]) + words[0].size());
                if (rest > kMaxHeaderRest)
                    errors.add(file, number,
                               "a header line holds at most " + std::to_string(kMaxHeaderRest) +
                                   " characters after its first word");
                if (words[0] == "@ATTR" &&
                    (words.size() != 2 || words[1].find('=') == std::string::npos))
                    errors.add(file, number, "an attribute is one word key=value");
                return;
            }
            header = false;
            if (words[0][0] == '#' || words[0] == "@ATTR" || words[0] == "Nom")
                errors.add(file, number, "comments and attributes belong above the values");
            else if (words.size() != 2)
                errors.add(file, number, "expected one key and one value");
            else
            {
                const std::string& key = words[0];
                if (key.size() > kMaxWordLength || !isPresetKey(key))
                    errors.add(file, number,
                               "\"" + key + "\" is not a parameter key a preset can set");
                else if (!keys.insert(key).second)
                    errors.add(file, number, "\"" + key + "\" is set twice");
                if (!isNumber(words[1]))
                    errors.add(file, number,
                               "\"" + words[1] + "\" is not a number written with \".\"");
            }
        });
    if (!named)
        errors.add(file, 1, "the text is empty");
}

// The MIDI-learn map: key and controller pairs, host parameters with "AUTO_" before their key.
void checkMidiMap(const fs::path& file, const std::string& text, Errors& errors)
{
    forEachLine(
        text,
        [&](int number, const std::string&, const std::vector<std::string>& words)
        {
            if (words.size() != 2)
            {
                errors.add(file, number, "expected one key and one controller");
                return;
            }
            const bool prefixed = words[0].rfind(kHostKeyPrefix, 0) == 0;
            const std::string key =
                prefixed ? words[0].substr(std::strlen(kHostKeyPrefix)) : words[0];
            int32_t id = -1;
            findParameterByKey(key.c_str(), id);
            if (id < 0 || prefixed != (id < kHostParameters))
                errors.add(file, number, "\"" + words[0] + "\" is not a MIDI-learn key");
            char* end = nullptr;
            const long controller = std::strtol(words[1].c_str(), &end, 10);
            if (end != words[1].c_str() + words[1].size() || controller < 0 || controller > 127)
                errors.add(file, number, "\"" + words[1] + "\" is not a controller number 0-127");
        });
}

std::vector<BankSource> readStore(const fs::path& sources, Errors& errors)
{
    const fs::path manifest = sources / "store.txt";
    std::string text;
    if (!readWhole(manifest, text))
    {
        errors.add(manifest, 0, "cannot be read");
        return {};
    }
    std::vector<BankSource> banks;
    forEachLine(text,
                [&](int number, const std::string&, const std::vector<std::string>& words)
                {
                    if (words[0][0] == '#')
                        return;
                    if (words[0] == "bank")
                    {
                        const bool factory = words.size() == 3 && words[2] == kFactoryMark;
                        if ((words.size() != 2 && !factory) || !isName(words[1]))
                            errors.add(manifest, number, "expected: bank <Name> [FACTORY]");
                        else
                            banks.push_back({words[1], factory, {}});
                    }
                    else if (words[0] != "sub")
                        errors.add(manifest, number, "expected a bank or a sub line");
                    else if (banks.empty())
                        errors.add(manifest, number, "a sub-bank before any bank");
                    else if (words.size() < 3 || !isName(words[1]))
                        errors.add(manifest, number, "expected: sub <Name> <Preset> ...");
                    else
                    {
                        SubBankSource subBank{words[1], {}};
                        for (std::size_t w = 2; w < words.size(); ++w)
                        {
                            const fs::path file =
                                sources / banks.back().name / words[1] / (words[w] + ".txt");
                            PresetSource preset{words[w], {}};
                            if (!isName(words[w]))
                                errors.add(manifest, number, "\"" + words[w] + "\" is not a name");
                            else if (!readWhole(file, preset.text))
                                errors.add(file, 0, "cannot be read");
                            else
                                checkParameterText(file, preset.name, preset.text, errors);
                            subBank.presets.push_back(std::move(preset));
                        }
                        banks.back().subBanks.push_back(std::move(subBank));
                    }
                });
    for (const BankSource& bank : banks)
        if (bank.subBanks.empty())
            errors.add(manifest, 0, "bank " + bank.name + " has no sub-bank");
    if (banks.empty())
        errors.add(manifest, 0, "names no bank");
    return banks;
}

// Every parameter text in the sources must be one that store.txt lists.
void checkNothingUnlisted(const fs::path& sources, const std::vector<BankSource>& banks,
                          Errors& errors)
{
    std::set<fs::path> listed;
    for (const BankSource& bank : banks)
        for (const SubBankSource& subBank : bank.subBanks)
            for (const PresetSource& preset : subBank.presets)
                listed.insert(sources / bank.name / subBank.name / (preset.name + ".txt"));
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sources))
        if (entry.is_regular_file() && entry.path().extension() == ".txt" &&
            entry.path().parent_path() != sources && listed.count(entry.path()) == 0)
            errors.add(entry.path(), 0, "is not listed in store.txt");
}

bool writeFile(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out)
        std::fprintf(stderr, "%s: cannot be written\n", file.string().c_str());
    return static_cast<bool>(out);
}

bool writeStore(const fs::path& store, const std::vector<BankSource>& banks,
                const std::string& midiMap)
{
    std::error_code error;
    fs::remove_all(store, error);
    fs::create_directories(store, error);
    bool ok = !error && writeFile(store / "controlMidi", midiMap);
    for (std::size_t i = 0; ok && i < banks.size(); ++i)
    {
        const BankSource& bank = banks[i];
        const fs::path bankFolder = store / ("P" + std::to_string(i));
        ok = fs::create_directory(bankFolder, error) &&
             writeFile(bankFolder / "NomPreset",
                       bank.factory ? bank.name + " " + kFactoryMark : bank.name);
        for (std::size_t j = 0; ok && j < bank.subBanks.size(); ++j)
        {
            const SubBankSource& subBank = bank.subBanks[j];
            const fs::path subBankFolder = bankFolder / ("B" + std::to_string(j));
            ok = fs::create_directory(subBankFolder, error) &&
                 writeFile(subBankFolder / "NomBanque", subBank.name);
            for (std::size_t k = 0; ok && k < subBank.presets.size(); ++k)
            {
                const fs::path presetFolder = subBankFolder / ("I" + std::to_string(k));
                ok = fs::create_directory(presetFolder, error) &&
                     writeFile(presetFolder / "NomInstrument", subBank.presets[k].name) &&
                     writeFile(presetFolder / "Parametres", subBank.presets[k].text);
            }
        }
    }
    if (!ok)
        std::fprintf(stderr, "%s: the store could not be written\n", store.string().c_str());
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s SOURCES STORE\n", argv[0]);
        return 2;
    }
    const fs::path sources = argv[1];
    const fs::path store = argv[2];
    Errors errors;
    const std::vector<BankSource> banks = readStore(sources, errors);
    checkNothingUnlisted(sources, banks, errors);
    std::string midiMap;
    if (!readWhole(sources / "controlMidi", midiMap))
        errors.add(sources / "controlMidi", 0, "cannot be read");
    else
        checkMidiMap(sources / "controlMidi", midiMap, errors);
    if (errors.any())
        return 1;
    return writeStore(store, banks, midiMap) ? 0 : 1;
}
