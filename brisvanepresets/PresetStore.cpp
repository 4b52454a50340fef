/*
 * Maps element numbers to folders and reaches the small files inside them. The path functions
 * nest, each adding a letter and a number to its parent's path. Existence checks open the name
 * file at the end of such a path, counts repeat those checks, and the name readers take words from
 * the same file. Nothing is remembered between calls and no lock is taken here, so an answer holds
 * only while the store is left alone.
 */
#include "PresetStore.h"

#include "CCPFileIO.h"
#include "PluginSpecific.h"

#include <memory>

namespace
{
struct LevelNames
{
    const char* letter;
    const char* nameFile;
};

LevelNames namesOf(StoreLevel level)
{
    switch (level)
    {
    case StoreLevel::Bank:
        return {kBankLetter, kBankNameFile};
    case StoreLevel::SubBank:
        return {kSubBankLetter, kSubBankNameFile};
    case StoreLevel::Preset:
        break;
    }
    // Preset breaks out of the switch to this return, so the function ends in a value whatever
    // level holds.
    return {kPresetLetter, kPresetNameFile};
}

std::string joined(PluginSpecific* settings, const std::string& folder, const std::string& entry)
{
    return folder + settings->getSeparator() + entry;
}

std::string numbered(const char* letter, int number)
{
    return letter + std::to_string(number);
}

std::unique_ptr<CCPFileIO> makeFile(PluginSpecific* settings)
{
    return std::unique_ptr<CCPFileIO>(createFileIO(settings));
}

// Only the open's code counts: the file is closed again unread, and the result of that close is
// dropped.
int nameFileOpens(PluginSpecific* settings, const std::string& path)
{
    auto file = makeFile(settings);
    const int opened = file->openInInstallDir(path, "rb");
    if (opened == kFileOk)
        (void)file->close();
    return opened;
}

template <typename Exists> int countWhile(Exists exists)
{
    int count = 0;
    // Any code but kFileOk ends the count, not just that of an absent file. With folders 0, 1 and
    // 3 present, exists(2) fails and the count is 2.
    while (exists(count) == kFileOk)
        ++count;
    return count;
}

// The first word of the name file at path, and the second one (empty when there is none).
int readNameWords(PluginSpecific* settings, const std::string& path, std::string& first,
                  std::string* second)
{
    auto file = makeFile(settings);
    // When the open fails, first and second keep what the caller had in them.
    if (const int opened = file->openInInstallDir(path, "rb"); opened != kFileOk)
        return opened;
    char word[kNameWordBytes];
    // Both reads share one buffer, so each word is copied into its string before the next
    // overwrites it. A file holding "Rock FACTORY" gives "Rock", then "FACTORY".
    first = file->readToken(word, sizeof word) == kFileOk ? word : "";
    if (second != nullptr)
        *second = file->readToken(word, sizeof word) == kFileOk ? word : "";
    (void)file->close();
    return kFileOk;
}

// Creates path (mode "w") holding exactly bytes.
int writeWholeFile(PluginSpecific* settings, const std::string& path, const std::string& bytes)
{
    auto file = makeFile(settings);
    if (const int opened = file->openInInstallDir(path, "w"); opened != kFileOk)
        return opened;
    const int written = file->write(bytes.data(), 1, bytes.size());
    const int closed = file->close();
    // The close runs even after a failed write. Of two failures the write's code is returned, and
    // a failed close alone still fails the call.
    return written != kFileOk ? written : closed;
}
} // namespace

std::string bankFolderPath(PluginSpecific* settings, int i)
{
    return joined(settings, settings->getSavePath(), numbered(kBankLetter, i));
}

std::string subBankFolderPath(PluginSpecific* settings, const std::string& bankFolder, int j)
{
    return joined(settings, bankFolder, numbered(kSubBankLetter, j));
}

std::string presetFolderPath(PluginSpecific* settings, const std::string& bankFolder, int j, int k)
{
    // With separator "/", bankFolder save/P2, j 0 and k 5 give save/P2/B0/I5.
    return joined(settings, subBankFolderPath(settings, bankFolder, j), numbered(kPresetLetter, k));
}

std::string presetParametersPath(PluginSpecific* settings, const std::string& bankFolder, int j,
                                 int k)
{
    return joined(settings, presetFolderPath(settings, bankFolder, j, k), kParametersFile);
}

int bankFolderExists(PluginSpecific* settings, int i)
{
    return nameFileOpens(settings, joined(settings, bankFolderPath(settings, i), kBankNameFile));
}

int subBankFolderExists(PluginSpecific* settings, const std::string& bankFolder, int j)
{
    return nameFileOpens(
        settings, joined(settings, subBankFolderPath(settings, bankFolder, j), kSubBankNameFile));
}

int presetFolderExists(PluginSpecific* settings, const std::string& bankFolder, int j, int k)
{
    return nameFileOpens(
        settings, joined(settings, presetFolderPath(settings, bankFolder, j, k), kPresetNameFile));
}

int countBankFolders(PluginSpecific* settings)
{
    return countWhile([&](int i) { return bankFolderExists(settings, i); });
}

int countSubBankFolders(PluginSpecific* settings, const std::string& bankFolder)
{
    return countWhile([&](int j) { return subBankFolderExists(settings, bankFolder, j); });
}

int countPresetFolders(PluginSpecific* settings, const std::string& bankFolder, int j)
{
    return countWhile([&](int k) { return presetFolderExists(settings, bankFolder, j, k); });
}

int readBankName(PluginSpecific* settings, int i, std::string& name, bool& factory)
{
    std::string second;
    const int read = readNameWords(
        settings, joined(settings, bankFolderPath(settings, i), kBankNameFile), name, &second);
    // Set only after a successful read; otherwise factory keeps the caller's value, as name does.
    if (read == kFileOk)
        factory = second == kFactoryMark;
    return read;
}

int readSubBankName(PluginSpecific* settings, const std::string& bankFolder, int j,
                    std::string& name)
{
    return readNameWords(
        settings, joined(settings, subBankFolderPath(settings, bankFolder, j), kSubBankNameFile),
        name, nullptr);
}

int readPresetName(PluginSpecific* settings, const std::string& bankFolder, int j, int k,
                   std::string& name)
{
    return readNameWords(
        settings, joined(settings, presetFolderPath(settings, bankFolder, j, k), kPresetNameFile),
        name, nullptr);
}

int createStoreFolder(PluginSpecific* settings, const std::string& parentFolder, StoreLevel level,
                      int number, const std::string& name)
{
    const LevelNames names = namesOf(level);
    const std::string folderName = numbered(names.letter, number);
    {
        // The braces end this file object's life before writeWholeFile makes its own for the files
        // inside the folder.
        auto file = makeFile(settings);
        if (const int made = file->makeDir(parentFolder, folderName); made != kFileOk)
            return made;
    }
    const std::string folder = joined(settings, parentFolder, folderName);
    if (const int written =
            writeWholeFile(settings, joined(settings, folder, names.nameFile), name);
        written != kFileOk)
        return written;
    // The name file was written first, so the preset already counts as existing if this second
    // write fails; nothing made so far is undone.
    if (level == StoreLevel::Preset)
        return writeWholeFile(settings, joined(settings, folder, kParametersFile), "");
    return kFileOk;
}
