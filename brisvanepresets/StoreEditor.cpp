/*
 * Adds, removes and overwrites elements of the preset store on disk by preparing each change under
 * a side name and putting it in place with a rename. Paths stay relative to the install folder and
 * are made absolute just before a system call, while the support library's calls get them
 * relative. Adding and removing both go through the same rename, which refuses a taken name, and
 * both first clear what an interrupted run left under their side name. A failing step records its
 * reason and returns false, which the callers pass on.
 */
#include "StoreEditor.h"

#include "CCPFileIO.h"
#include "CWinFileIO.h"
#include "PluginSpecific.h"
#include "SafeFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Names beside the numbered folders that no scan reads: an element being built, and one being
// removed.
constexpr const char* kBuildingSuffix = ".new";
constexpr const char* kRemovingSuffix = ".old";

const char* letterOf(StoreLevel level)
{
    // Preset leaves by the break, so that every path ends in a return.
    switch (level)
    {
    case StoreLevel::Bank:
        return kBankLetter;
    case StoreLevel::SubBank:
        return kSubBankLetter;
    case StoreLevel::Preset:
        break;
    }
    return kPresetLetter;
}

std::string numbered(StoreLevel level, int number)
{
    return letterOf(level) + std::to_string(number);
}

// Looks at the entry itself and not through a link, so a link whose target is gone still counts as
// being there.
bool isThere(const std::string& path, struct stat* status = nullptr)
{
    struct stat own;
    return lstat(path.c_str(), status != nullptr ? status : &own) == 0;
}
} // namespace

StoreEditor::StoreEditor(PluginSpecific* settings)
    : mSettings(settings), mSeparator(settings->getSeparator())
{
    // ready() tests for an empty string, so a failed lookup must leave nothing here.
    if (findInstallDir(settings, &mInstall) != kFileOk)
        mInstall.clear();
}

bool StoreEditor::fail(const std::string& why)
{
    mReason = why;
    return false;
}

std::string StoreEditor::storeFolder() const
{
    return mSettings->getSavePath();
}

std::string StoreEditor::bankFolder(int bank) const
{
    return bankFolderPath(mSettings, bank);
}

std::string StoreEditor::subBankFolder(int bank, int subBank) const
{
    return subBankFolderPath(mSettings, bankFolder(bank), subBank);
}

std::string StoreEditor::presetFolder(int bank, int subBank, int preset) const
{
    return presetFolderPath(mSettings, bankFolder(bank), subBank, preset);
}

std::string StoreEditor::join(const std::string& folder, const std::string& name) const
{
    return folder + mSeparator + name;
}

std::string StoreEditor::absolute(const std::string& relative) const
{
    return mInstall + mSeparator + relative;
}

bool StoreEditor::writeFile(const std::string& relative, const std::string& bytes)
{
    if (!ready())
        return fail("The install folder cannot be found");
    std::string why;
    // fail runs only when the replacement did not succeed; a success leaves an earlier reason
    // standing.
    return platform::replaceFileAtomically(absolute(relative), bytes, why) || fail(why);
}

bool StoreEditor::move(const std::string& from, const std::string& to)
{
    const std::string source = absolute(from);
    const std::string target = absolute(to);
    // A folder renamed over an empty one would replace it: nothing that is there is replaced.
    if (isThere(target))
        return fail("Cannot rename " + source + ": " + target + " is in the way");
    // The test above and this rename are two steps; the store lock held around the change keeps
    // other holders from taking the target in between.
    if (std::rename(source.c_str(), target.c_str()) != 0)
        return fail("Cannot rename " + source + " to " + target + ": " + std::strerror(errno));
    return true;
}

void StoreEditor::clearLeftover(const std::string& relative)
{
    struct stat status;
    if (!isThere(absolute(relative), &status))
        return;
    // The status describes the entry itself, so a link to a folder takes the other branch and only
    // the link goes.
    if (S_ISDIR(status.st_mode))
    {
        std::unique_ptr<CCPFileIO> file(createFileIO(mSettings));
        (void)file->removeDir(relative);
    }
    else
    {
        (void)unlink(absolute(relative).c_str());
    }
}

bool StoreEditor::addElement(const std::string& parent, StoreLevel level, int number,
                             const std::function<bool(const std::string& folder)>& fill)
{
    if (!ready())
        return fail("The install folder cannot be found");
    const std::string element = join(parent, numbered(level, number));
    const std::string building = element + kBuildingSuffix;
    if (isThere(absolute(element)))
        return fail("Cannot create " + absolute(element) + ": something is already there");
    // Without this, a folder left by an interrupted run would make mkdir fail.
    clearLeftover(building);
    if (mkdir(absolute(building).c_str(), 0755) != 0)
        return fail("Cannot create " + absolute(building) + ": " + std::strerror(errno));
    // A fill that answers false should have called fail itself, since no reason is set for it
    // here.
    if (fill(building) && move(building, element))
        return true;
    clearLeftover(building);
    return false;
}

// count is the number of elements before the removal. With number 1 and count 4, element 1 goes
// aside, then 2 becomes 1 and 3 becomes 2.
bool StoreEditor::removeElement(const std::string& parent, StoreLevel level, int number, int count)
{
    if (!ready())
        return fail("The install folder cannot be found");
    const auto element = [&](int n) { return join(parent, numbered(level, n)); };
    const std::string removing = element(number) + kRemovingSuffix;
    clearLeftover(removing);
    // This comes first because it frees the name that the next element moves down to.
    if (!move(element(number), removing))
        return false;
    for (int n = number + 1; n < count; ++n)
    {
        if (move(element(n), element(n - 1)))
            continue;
        // Everything back where it was, in reverse order; the first failure's reason stays.
        const std::string why = mReason;
        // With number 1 and a failure at n = 4, 2 goes back to 3, then 1 to 2, and last the one
        // set aside to 1; each target is free by then.
        for (int back = n - 1; back > number; --back)
            (void)move(element(back - 1), element(back));
        (void)move(removing, element(number));
        return fail(why);
    }
    std::unique_ptr<CCPFileIO> file(createFileIO(mSettings));
    if (file->removeDir(removing) != kFileOk)
    {
        // The store holds the element no more; what is left beside it is no element, and the
        // sanitiser moves it out of the store at its next run.
        std::fprintf(stderr, "tessaphon: %s could not be removed whole\n",
                     absolute(removing).c_str());
    }
    return true;
}
