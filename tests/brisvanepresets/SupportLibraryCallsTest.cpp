// Counts, listings, removal and dialogs through the support library: the real one beside the
// test program, one made missing or short of an export, and a fake one for the dialogs.

#include "CCPFileIO.h"
#include "HelperLibrary.h"
#include "InstalledProduct.h"
#include "MessageBox.h"
#include "MessageBoxRecorder.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// More rows than any folder listed here has entries, so a listing is cut short only where a test
// passes a smaller number.
constexpr int kTableSize = 8;

// Wraps the default loader: counts loads, and can make the library or one export missing.
struct LoaderFake
{
    bool libraryMissing = false;
    std::string missingExport;
    int loads = 0;

    // The lambdas capture nothing, as they serve as plain function pointers; they reach this
    // object through the user argument. The object must therefore stay at its address for as long
    // as the loader is in use.
    dolvect::Loader loader()
    {
        return dolvect::Loader{
            [](void* user, const char* name) -> void*
            {
                auto* fake = static_cast<LoaderFake*>(user);
                // Counted before the outcome is decided, so a load that fails counts too.
                ++fake->loads;
                return fake->libraryMissing ? nullptr
                                            : dolvect::defaultLoader().load(nullptr, name);
            },
            [](void* user, void* module, const char* name) -> void*
            {
                if (static_cast<LoaderFake*>(user)->missingExport == name)
                    return nullptr;
                return dolvect::defaultLoader().lookup(nullptr, module, name);
            },
            [](void*, void* module) { dolvect::defaultLoader().release(nullptr, module); }, this};
    }
};

class SupportLibraryCalls : public testing::Test
{
protected:
    void SetUp() override
    {
        // The loader is set before the file object is created, so that object works with the fake
        // from its first call.
        const dolvect::Loader installed = fake.loader();
        dolvect::setLoader(&installed);
        file.reset(createFileIO(&product.settings()));
    }
    // Runs before the members are destroyed, so the installed loader no longer refers to fake when
    // fake goes away.
    void TearDown() override { dolvect::setLoader(nullptr); }

    std::string installed(const std::string& relative) const
    {
        return product.installDir() + "/" + relative;
    }
    std::vector<std::string> names(int written) const
    {
        // An error code is negative, so the loop does not run and the result is empty; a failed
        // listing then shows as a mismatch, without reading the table.
        std::vector<std::string> result;
        for (int i = 0; i < written; ++i)
            result.emplace_back(table[i]);
        return result;
    }

    // Members are destroyed in reverse order, so file goes before the product whose settings it
    // was given.
    InstalledProduct product;
    MessageBoxRecorder boxes;
    LoaderFake fake;
    TempFolder outside;
    std::unique_ptr<CCPFileIO> file;
    char table[kTableSize][kListNameBytes] = {};
};

using Strings = std::vector<std::string>;
} // namespace

TEST_F(SupportLibraryCalls, CountAndListTheInstallFolderWithLinksAsFiles)
{
    writeTextFile(installed("running1"), "");
    writeTextFile(installed("running2"), "");
    writeTextFile(installed("ptcf.dat"), "TESS");
    writeTextFile(installed("save/controlMidi"), "");
    // A link to a folder counts as a file: with running1, running2 and ptcf.dat that makes four
    // files, and save is left as the one folder.
    fs::create_directory_symlink(outside.path(), installed("shared"));

    EXPECT_EQ(file->countFiles("."), 4);
    EXPECT_EQ(file->countDirs("."), 1);
    // Relative names are taken from the install folder, not from the working folder of the test
    // program.
    EXPECT_EQ(file->countFiles("save"), 1);
    EXPECT_EQ(names(file->fileList(".", kTableSize, table)),
              (Strings{"ptcf.dat", "running1", "running2", "shared"}));
    EXPECT_EQ(names(file->dirList(".", kTableSize, table)), Strings{"save"});
    // With room for two rows the listing stops there and answers 2; it does not fail because more
    // entries exist.
    EXPECT_EQ(names(file->allList(".", 2, table)), (Strings{"ptcf.dat", "running1"}));
    EXPECT_EQ(file->countFiles("missing"), kErrNotOpen) << "a failed listing";
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(SupportLibraryCalls, RemoveDirTakesTheTreeAndLeavesWhatALinkReaches)
{
    writeTextFile(outside / "sentinel", "keep");
    writeTextFile(installed("save/P0/B0/I0/Parametres"), "CUT_OFF 0.5\n");
    // The link sits inside the tree to be removed. A removal that went through it would delete the
    // sentinel.
    fs::create_directory_symlink(outside.path(), installed("save/P0/B0/linked"));

    EXPECT_EQ(file->removeDir("save/P0"), kFileOk);
    EXPECT_FALSE(fileExists(installed("save/P0")));
    EXPECT_TRUE(fs::is_directory(installed("save")));
    EXPECT_EQ(readTextFile(outside / "sentinel"), "keep");
    // The folder is gone by now, so a second removal answers an error and not success.
    EXPECT_EQ(file->removeDir("save/P0"), kErrNotOpen);
}

TEST_F(SupportLibraryCalls, AListingWithoutATableLoadsNothing)
{
    // With the library missing, an attempt to load it would be counted and announced. No load and
    // no box show that the null table is refused first.
    fake.libraryMissing = true;
    EXPECT_EQ(file->fileList(".", kTableSize, nullptr), kErrMissingArgument);
    EXPECT_EQ(file->dirList(".", kTableSize, nullptr), kErrMissingArgument);
    EXPECT_EQ(file->allList(".", kTableSize, nullptr), kErrMissingArgument);
    EXPECT_EQ(fake.loads, 0);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(SupportLibraryCalls, AMissingLibraryIsAnnouncedOnceAndEveryCallAnswersNotOpen)
{
    fake.libraryMissing = true;
    const std::function<int()> calls[] = {
        [&] { return file->countFiles("."); },
        [&] { return file->countDirs("."); },
        [&] { return file->fileList(".", kTableSize, table); },
        [&] { return file->dirList(".", kTableSize, table); },
        [&] { return file->allList(".", kTableSize, table); },
        [&] { return file->removeDir("save"); },
        [&] { return file->openWithDialog(0, nullptr, nullptr, nullptr); },
        [&] { return file->saveWithDialog(0, nullptr, nullptr); },
    };
    for (const auto& call : calls)
        EXPECT_EQ(call(), kErrNotOpen);
    // Eight failed calls share a single box. ASSERT is used because the lines below read the first
    // element.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Alert !");
    EXPECT_EQ(boxes.boxes()[0].text, "Impossible to find Dolvect.dll");
    EXPECT_EQ(boxes.boxes()[0].buttons, platform::kMessageBoxOkCancel);

    // Once the library is there again, the calls work.
    fake.libraryMissing = false;
    // The failure is not remembered: the next call loads the library again and counts the empty
    // install folder as 0, with no further box.
    EXPECT_EQ(file->countFiles("."), 0);
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST_F(SupportLibraryCalls, AMissingExportFailsOnlyItsOwnCall)
{
    // Gives the folder count and the folder list something to find once their exports are back.
    fs::create_directory(installed("save"));
    const struct
    {
        const char* exportName;
        std::function<int()> call;
    } rows[] = {
        {"GetNbFiles", [&] { return file->countFiles("."); }},
        {"GetNbDir", [&] { return file->countDirs("."); }},
        {"GetFileList", [&] { return file->fileList(".", kTableSize, table); }},
        {"GetDirList", [&] { return file->dirList(".", kTableSize, table); }},
        {"GetAllList", [&] { return file->allList(".", kTableSize, table); }},
        {"RemoveDir", [&] { return file->removeDir("missing"); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.exportName);
        fake.missingExport = row.exportName;
        EXPECT_EQ(row.call(), kErrNotOpen);
        fake.missingExport.clear();
        // Five rows must now answer something other than kErrNotOpen. RemoveDir is asked for a
        // folder that does not exist, so kErrNotOpen is its proper answer even with the export
        // present.
        EXPECT_EQ(row.call() == kErrNotOpen, row.exportName == std::string("RemoveDir"))
            << "with the export back the call answers the library's result";
    }
    // Unlike a missing library, a missing export is reported by the result alone.
    EXPECT_TRUE(boxes.boxes().empty());
}

namespace
{
// A support library of dialogs only: answers with the file a test chose, or cancels.
struct FakeDialogs
{
    std::string folder;
    std::string path; // empty: cancelled
    std::vector<std::string> asked;
    // Kept in the object because showDialog returns its address, which must stay valid after the
    // function has returned.
    DolvectDialogAnswer answer{};
};
// showDialog gets no user argument, so it finds the running test's object through this pointer. It
// is set in SetUp and cleared in TearDown.
FakeDialogs* gDialogs = nullptr;

const DolvectDialogAnswer* showDialog(const char* extension, const char* filter)
{
    // Recorded before the check for a cancel, so cancelled dialogs are listed as well.
    gDialogs->asked.push_back(std::string(extension) + " " + filter);
    if (gDialogs->path.empty())
        return nullptr;
    // The answer points into the two strings of the test, so it holds only until a test changes
    // them.
    gDialogs->answer = {gDialogs->folder.c_str(), gDialogs->path.c_str()};
    return &gDialogs->answer;
}

class FileDialogs : public testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before the loader is used: the pointer also serves as the module handle, and
        // null would mean that loading failed.
        gDialogs = &dialogs;
        const dolvect::Loader loader{
            [](void*, const char*) -> void* { return gDialogs; },
            [](void*, void*, const char* name) -> void*
            {
                const bool dialog = std::strcmp(name, "ShowOpenDialogEx") == 0 ||
                                    std::strcmp(name, "ShowSaveDialogEx") == 0;
                // Both dialogs share one function. Any other export is absent, so only the dialog
                // calls can work with this library.
                return dialog ? reinterpret_cast<void*>(&showDialog) : nullptr;
            },
            [](void*, void*) {}, nullptr};
        dolvect::setLoader(&loader);
        file.reset(createFileIO(&product.settings()));
    }
    void TearDown() override
    {
        dolvect::setLoader(nullptr);
        gDialogs = nullptr;
    }

    InstalledProduct product;
    TempFolder chosen;
    FakeDialogs dialogs;
    std::unique_ptr<CCPFileIO> file;
};
} // namespace

TEST_F(FileDialogs, OpenReadsTheChosenFileAndNamesIt)
{
    writeTextFile(chosen / "Bank.tessbank", "Analog FACTORY");
    dialogs.folder = chosen.path();
    dialogs.path = chosen / "Bank.tessbank";
    std::string path;
    ASSERT_EQ(file->openWithDialog(0, nullptr, nullptr, &path), kFileOk);
    EXPECT_EQ(path, chosen / "Bank.tessbank");
    char word[16];
    EXPECT_EQ(file->readToken(word, sizeof word), kFileOk);
    EXPECT_STREQ(word, "Analog");
    EXPECT_EQ(file->close(), kFileOk);

    // A path relative to the answer's folder is opened there, not in the working folder.
    dialogs.path = "Bank.tessbank";
    // The same path variable is passed again, and must come back as the full path although the
    // dialog answered a bare file name.
    ASSERT_EQ(file->openWithDialog(0, ".other", "Other|*.other||", &path), kFileOk);
    EXPECT_EQ(path, chosen / "Bank.tessbank");
    EXPECT_EQ(file->close(), kFileOk);
    // The first call passed null for extension and filter and so shows the defaults; the second
    // shows that given values reach the dialog unchanged.
    EXPECT_EQ(dialogs.asked, (Strings{".tessbank Tessaphon Preset File (*.tessbank)|*.tessbank||",
                                      ".other Other|*.other||"}));
}

TEST_F(FileDialogs, SaveWritesTheChosenFileAndCancelOpensNothing)
{
    dialogs.folder = chosen.path();
    dialogs.path = chosen / "New.tessbank";
    ASSERT_EQ(file->saveWithDialog(0, nullptr, nullptr), kFileOk);
    EXPECT_EQ(file->write("Lead", 1, 4), kFileOk);
    EXPECT_EQ(file->close(), kFileOk);
    // Read after close, when everything written has reached the file.
    EXPECT_EQ(readTextFile(chosen / "New.tessbank"), "Lead");

    dialogs.path.clear();
    EXPECT_EQ(file->saveWithDialog(0, nullptr, nullptr), kErrNotOpen);
    std::string path = "untouched";
    // A cancel must leave the caller's string alone, which is why it holds a known text
    // beforehand.
    EXPECT_EQ(file->openWithDialog(0, nullptr, nullptr, &path), kErrNotOpen);
    EXPECT_EQ(path, "untouched");
    EXPECT_EQ(file->getState(), kFileStateClosed);

    // The folder does not exist, so the dialog succeeds and the opening fails. That has its own
    // code, kErrOpenFailed, which callers can tell from a cancel.
    dialogs.path = chosen / "missing/New.tessbank";
    EXPECT_EQ(file->saveWithDialog(0, nullptr, nullptr), kErrOpenFailed);
    EXPECT_EQ(file->getState(), kFileStateClosed);
}
