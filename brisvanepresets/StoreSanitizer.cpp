// The store sanitiser: brings the preset store into the shape the scan and the cache expect.
//
// The store folder, a bank folder and a sub-bank folder are treated alike, each with its own
// kept file, default name and child letter:
//   1. every file but the kept one is removed; when no file is left, the kept file is created
//      (with the level's default name);
//   2. when the folder held no sub-folder, its first child (letter and 0) is created;
//   3. sub-folders named like children (the letter, then an optional minus sign and digits) stay
//      with that number, the others are removed with everything in them;
//   4. the children are sorted by number and renamed, by the names listed, so that they run 0,
//      1, 2, ... (through bare numbers: P5 to 1, then 1 to P1);
//   5. every child is sanitised in turn.
// A preset folder loses its sub-folders and every file but its name file, its parameter text
// and those beginning with "Patch" (any case), and gets whichever of the first two is missing.
//
// Nothing of the user's is deleted: what it takes out of the store is moved, as it is, into a
// folder beside the store (save-removed/<date and time>/, keeping the entry's path in the
// store), and written to stderr. It never follows a link: a link is a file to the listings and
// is moved as one. A store folder that is a link, or holds no store, is never sanitised. A folder
// bearing a bare number is kept as a child: that is the name a renumbering gives a folder on its
// way, and it is all that holds that bank, sub-bank or preset when the renumbering was cut short.

#include "PresetTree.h"

#include "Bank.h"
#include "CCPFileIO.h"
#include "CWinFileIO.h"
#include "PluginSpecific.h"
#include "PresetStore.h"
#include "StoreListing.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

struct PresetTree::FolderLevel
{
    std::string keptFile;
    const char* defaultName; // written into the kept file when it is created; null: empty
    const char* childLetter;
};

namespace fs = std::filesystem;

namespace
{
constexpr const char* kPatchPrefix = "PATCH";
// What the sanitiser takes out of the store goes beside it, into the folder of its name with
// this suffix: save-removed/<date and time of the run>/<the entry's path in the store>.
constexpr const char* kRemovedSuffix = "-removed";

struct Child
{
    std::string name; // as listed
    int number;
    bool canonical; // the letter and the number as the store writes it
    bool bare;      // a bare number
};

bool digitsOnly(const std::string& text, std::size_t from)
{
    return text.find_first_not_of("0123456789", from) == std::string::npos;
}

// The decimal value of an optional minus sign and digits ("-" alone is 0), held within int.
int decimalValue(const std::string& text)
{
    const bool negative = !text.empty() && text[0] == '-';
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i)
        magnitude = std::min(limit, magnitude * 10 + (text[i] - '0'));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

std::optional<Child> childNamed(const std::string& name, const std::string& letter)
{
    Child child{name, 0, false, false};
    if (name.size() > letter.size() && name.compare(0, letter.size(), letter) == 0)
    {
        const std::string number = name.substr(letter.size());
        if (!digitsOnly(number, number[0] == '-' ? 1 : 0))
            return std::nullopt;
        child.number = decimalValue(number);
    }
    else if (!name.empty() && digitsOnly(name, 0))
    {
        child.number = decimalValue(name);
        child.bare = true;
    }
    else
    {
        return std::nullopt;
    }
    child.canonical = name == letter + std::to_string(child.number);
    return child;
}

bool keptBesidePreset(const std::string& name)
{
    if (name == kPresetNameFile || name == kParametersFile)
        return true;
    if (name.size() < std::char_traits<char>::length(kPatchPrefix))
        return false;
    for (std::size_t i = 0; kPatchPrefix[i] != '\0'; ++i)
    {
        if (std::toupper(static_cast<unsigned char>(name[i])) != kPatchPrefix[i])
            return false;
    }
    return true;
}

bool holds(const std::vector<std::string>& names, const char* name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string joined(PluginSpecific* settings, const std::string& folder, const std::string& name)
{
    return folder + settings->getSeparator() + name;
}

// The renaming steps, in the parent folder: a child to its aside name, then on to its place.
void moveFolderAside(CCPFileIO& file, const std::string& parent, const std::string& from,
                     long long to)
{
    (void)file.renameFile(parent, from, std::to_string(to));
}

void settleFolder(CCPFileIO& file, const std::string& parent, long long from,
                  const std::string& letter, int to)
{
    (void)file.renameFile(parent, std::to_string(from), letter + std::to_string(to));
}

// Renames the children, sorted, so that child k bears the letter and k; how many were renamed.
int renumber(CCPFileIO& file, const std::string& folder, const std::string& letter,
             const std::vector<Child>& children)
{
    std::vector<int> misplaced;
    for (std::size_t k = 0; k < children.size(); ++k)
    {
        if (children[k].name != letter + std::to_string(k))
            misplaced.push_back(static_cast<int>(k));
    }
    // Aside names start past every bare number there, so that none of them is taken.
    long long aside = 0;
    for (const Child& child : children)
    {
        if (child.bare)
            aside = std::max(aside, child.number + 1LL);
    }
    for (int k : misplaced)
        moveFolderAside(file, folder, children[k].name, aside + k);
    for (int k : misplaced)
        settleFolder(file, folder, aside + k, letter, k);
    return static_cast<int>(misplaced.size());
}

// The kept file's name at the store level: the MIDI-learn map, the last part of its path.
std::string midiMapFileName(PluginSpecific* settings)
{
    const std::string path = settings->getSavePathMidiControl();
    const std::size_t separator = path.rfind(settings->getSeparator());
    return separator == std::string::npos
               ? path
               : path.substr(separator + settings->getSeparator().size());
}
} // namespace

int PresetTree::sanitizeStore()
{
    BankList banks;
    {
        const StoreLock::Hold hold = mStoreLock.hold();
        // Only while this process is the one that uses the store, and no other can start.
        if (!mStoreWritable || !mRunningMarker.held() || countRunningInstances() != 1)
            return 0;
        mSanitizerChanges = 0;
        mRemovedRun.clear();
        const FolderLevel store{midiMapFileName(mSettings), nullptr, kBankLetter};
        sanitizeFolder(mSettings->getSavePath(), store,
                       [this](int k) { (void)sanitizeBankFolder(k); });
        if (mSanitizerChanges == 0)
            return 0;
        // The banks were read before the store changed: they follow it again, as in a reload.
        if (rewriteCache(banks) != kFileOk)
            return 0;
    }
    replaceBanks(std::move(banks));
    return 0;
}

int PresetTree::sanitizeBankFolder(int bank)
{
    const FolderLevel level{kBankNameFile, kDefaultBankName, kSubBankLetter};
    sanitizeFolder(bankFolderPath(bank), level,
                   [this, bank](int k) { (void)sanitizeSubBankFolder(bank, k); });
    return 0;
}

int PresetTree::sanitizeSubBankFolder(int bank, int subBank)
{
    const FolderLevel level{kSubBankNameFile, kDefaultSubBankName, kPresetLetter};
    sanitizeFolder(subBankFolderPath(mSettings, bankFolderPath(bank), subBank), level,
                   [this, bank, subBank](int k) { (void)sanitizePresetFolder(bank, subBank, k); });
    return 0;
}

int PresetTree::sanitizePresetFolder(int bank, int subBank, int preset)
{
    const std::string folder = presetFolderPath(mSettings, bankFolderPath(bank), subBank, preset);
    std::unique_ptr<CCPFileIO> file(createFileIO(mSettings));
    std::vector<std::string> names;
    if (listNames(*file, folder, Listing::Folders, names))
    {
        for (const std::string& name : names)
            removeEntry(*file, folder, name, true);
    }
    if (listNames(*file, folder, Listing::Files, names))
    {
        for (const std::string& name : names)
        {
            if (!keptBesidePreset(name))
                removeEntry(*file, folder, name, false);
        }
    }
    // Only what is missing is made: a parameter text that is there is the preset's sound.
    if (!listNames(*file, folder, Listing::Files, names))
        return 0;
    if (!holds(names, kPresetNameFile))
        writeNewFile(*file, joined(mSettings, folder, kPresetNameFile), kDefaultPresetName);
    if (!holds(names, kParametersFile))
        writeNewFile(*file, joined(mSettings, folder, kParametersFile), "");
    return 0;
}

void PresetTree::sanitizeFolder(const std::string& folder, const FolderLevel& level,
                                const std::function<void(int)>& sanitizeChild)
{
    std::unique_ptr<CCPFileIO> file(createFileIO(mSettings));
    const int files = file->countFiles(folder);
    const int folders = file->countDirs(folder);
    std::vector<std::string> names;
    if (files > 0 && listNames(*file, folder, Listing::Files, names))
    {
        for (const std::string& name : names)
        {
            if (name != level.keptFile)
                removeEntry(*file, folder, name, false);
        }
    }
    if (file->countFiles(folder) == 0)
        writeNewFile(*file, joined(mSettings, folder, level.keptFile),
                     level.defaultName != nullptr ? level.defaultName : "");
    const std::string letter = level.childLetter;
    if (folders == 0)
    {
        (void)file->makeDir(folder, letter + "0");
        ++mSanitizerChanges;
    }

    bool complete = false;
    if (!listNames(*file, folder, Listing::Folders, names, &complete))
        return;
    std::vector<Child> children;
    for (const std::string& name : names)
    {
        if (const std::optional<Child> child = childNamed(name, letter))
            children.push_back(*child);
        else
            removeEntry(*file, folder, name, true);
    }
    // By number; of equal numbers the one named as the store names it first, so that a stray
    // P00 or P- never moves the real P0 away.
    std::stable_sort(children.begin(), children.end(),
                     [](const Child& a, const Child& b)
                     {
                         if (a.number != b.number)
                             return a.number < b.number;
                         return a.canonical && !b.canonical;
                     });
    // Renaming needs every child in view: one the listing left out could bear a name given.
    if (complete)
        mSanitizerChanges += renumber(*file, folder, letter, children);
    file.reset();
    for (std::size_t k = 0; k < children.size(); ++k)
        sanitizeChild(static_cast<int>(k));
}

void PresetTree::removeEntry(CCPFileIO&, const std::string& folder, const std::string& name,
                             bool isFolder)
{
    const std::string path = joined(mSettings, folder, name);
    const std::string kept = moveAside(path);
    const std::string why =
        std::string(isFolder ? "a folder the preset store does not hold"
                             : "a file the preset store does not hold") +
        (kept.empty() ? "; it could not be moved aside and stays" : "; moved to " + kept);
    logRemoval(path, why.c_str());
    ++mSanitizerChanges;
}

std::string PresetTree::moveAside(const std::string& path)
{
    // path is the store folder joined with the entry's path inside it: the entry goes to the
    // same place inside this run's folder beside the store, as it is (a link stays a link).
    std::string install;
    if (findInstallDir(mSettings, &install) != kFileOk)
        return "";
    const std::string separator = mSettings->getSeparator();
    const std::string store = mSettings->getSavePath();
    if (path.compare(0, store.size() + separator.size(), store + separator) != 0)
        return "";
    const std::string inside = path.substr(store.size() + separator.size());
    const fs::path aside = fs::path(install) / (store + kRemovedSuffix);
    std::error_code error;
    if (mRemovedRun.empty())
    {
        // One folder a run, named by its date and time, never one that is there already.
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
        std::string run = stamp;
        for (int n = 2; fs::exists(fs::symlink_status(aside / run, error)); ++n)
            run = std::string(stamp) + "_" + std::to_string(n);
        mRemovedRun = run;
    }
    // Nothing is moved into a link: the folder beside the store and the run's folder are
    // made here, and every folder on the way must be a real one.
    const fs::path target = aside / mRemovedRun / inside;
    fs::create_directories(target.parent_path(), error);
    for (fs::path at = target.parent_path();; at = at.parent_path())
    {
        if (!fs::is_directory(fs::symlink_status(at, error)))
            return "";
        if (at == aside)
            break;
    }
    if (fs::exists(fs::symlink_status(target, error)))
        return "";
    const fs::path from = fs::path(install) / path;
    if (std::rename(from.c_str(), target.c_str()) != 0)
        return "";
    return store + kRemovedSuffix + separator + mRemovedRun + separator + inside;
}

void PresetTree::writeNewFile(CCPFileIO& file, const std::string& path, const std::string& bytes)
{
    if (file.openInInstallDir(path, "wb") == kFileOk)
    {
        if (!bytes.empty())
            (void)file.write(bytes.data(), 1, bytes.size());
        (void)file.close();
    }
    ++mSanitizerChanges;
}
