// Result codes, the install folder and the operations in it.

#include "CCPFileIO.h"
#include "InstalledProduct.h"
#include "MessageBox.h"
#include "MessageBoxRecorder.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace
{
// A new fixture object is built for each test, so no test sees another's install folder or
// recorded boxes.
class FileAccess : public testing::Test
{
protected:
    // The raw pointer from createFileIO goes straight into a unique_ptr, so the object is deleted
    // at the end of the caller's scope, also when an ASSERT leaves the test early. The object is
    // built on a pointer to the fixture's settings and must not outlive the fixture.
    std::unique_ptr<CCPFileIO> makeFile()
    {
        return std::unique_ptr<CCPFileIO>(createFileIO(&product.settings()));
    }
    // Gives the absolute path of something in the install folder, so that a test can look at the
    // disk without going through the class it tests.
    std::string installed(const std::string& relative) const
    {
        return product.installDir() + "/" + relative;
    }

    InstalledProduct product;
    MessageBoxRecorder boxes;
};

// Counts the entries of /proc/self/fd, which exists on Linux only. The iterator holds a descriptor
// on that folder while it runs and so counts itself. Each result is one too high for that reason,
// which does no harm as long as two results are only compared with each other.
int openFileCount()
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd"))
    {
        (void)entry;
        ++count;
    }
    return count;
}
} // namespace

TEST_F(FileAccess, MisuseAnswersItsCode)
{
    // The state a row's object is brought into before its call. The loop below turns each value
    // into the opens and closes it needs.
    enum Setup
    {
        Fresh,      // never opened
        FailedOpen, // an open that did not succeed
        Closed,     // opened and closed again
        Reading,    // open for reading, three bytes
    };
    // These are shared by the rows, whose lambdas capture them by reference. Their contents are
    // not checked here, only the codes.
    char buffer[8] = {};
    char* none = nullptr;
    int number = 0;
    float real = 0;
    const struct
    {
        const char* what;
        Setup setup;
        std::function<int(CCPFileIO&)> call;
        // The code depends on the method more than on the mistake. For read and readLine both a
        // file that is not open and a null buffer give kErrMissingArgument; for readToken and
        // readInt both give kErrNotOpen. So kErrNotOpen can come back from a file that is open. A
        // good read answers the number of elements: size 1, count 3 on three bytes gives 3, while
        // size 2, count 2 finds only one whole element and gives kErrEndOfFile.
        int expected;
    } rows[] = {
        {"close without a file", Fresh, [](CCPFileIO& f) { return f.close(); }, kErrNoFileToClose},
        {"read when not open", Fresh, [&](CCPFileIO& f) { return f.read(buffer, 1, 1); },
         kErrMissingArgument},
        {"write when not open", Fresh, [&](CCPFileIO& f) { return f.write("x", 1, 1); },
         kErrNotOpen},
        {"readLine when not open", Fresh, [&](CCPFileIO& f) { return f.readLine(8, buffer); },
         kErrMissingArgument},
        {"readToken when not open", Fresh, [&](CCPFileIO& f) { return f.readToken(buffer, 8); },
         kErrNotOpen},
        {"readInt when not open", Fresh, [&](CCPFileIO& f) { return f.readInt(&number); },
         kErrNotOpen},
        {"readLong when not open", Fresh, [&](CCPFileIO& f) { return f.readLong(&number); },
         kErrNotOpen},
        {"readFloat when not open", Fresh, [&](CCPFileIO& f) { return f.readFloat(&real); },
         kErrNotOpen},
        {"tell when not open", Fresh, [&](CCPFileIO& f) { return f.tell(&number); }, kErrNotOpen},
        {"seek when not open", Fresh, [](CCPFileIO& f) { return f.seek(0); }, kErrNotOpen},
        {"state when not open", Fresh, [](CCPFileIO& f) { return f.getState(); }, kFileStateClosed},
        {"end of file when not open", Fresh, [](CCPFileIO& f) { return f.isEof(); }, 1},
        {"close after a failed open", FailedOpen, [](CCPFileIO& f) { return f.close(); },
         kErrNoFileToClose},
        {"read after a failed open", FailedOpen, [&](CCPFileIO& f) { return f.read(buffer, 1, 1); },
         kErrMissingArgument},
        {"state after a failed open", FailedOpen, [](CCPFileIO& f) { return f.getState(); },
         kFileStateClosed},
        {"write on a closed object", Closed, [&](CCPFileIO& f) { return f.write("x", 1, 1); },
         kErrNotOpen},
        {"readToken on a closed object", Closed,
         [&](CCPFileIO& f) { return f.readToken(buffer, 8); }, kErrNotOpen},
        {"close twice", Closed, [](CCPFileIO& f) { return f.close(); }, kErrNoFileToClose},
        {"a zero-byte read", Reading, [&](CCPFileIO& f) { return f.read(buffer, 0, 1); },
         kErrEndOfFile},
        {"a read past the end", Reading, [&](CCPFileIO& f) { return f.read(buffer, 2, 2); },
         kErrEndOfFile},
        {"a whole read", Reading, [&](CCPFileIO& f) { return f.read(buffer, 1, 3); }, 3},
        {"read into nothing", Reading, [&](CCPFileIO& f) { return f.read(none, 1, 1); },
         kErrMissingArgument},
        {"readLine into nothing", Reading, [&](CCPFileIO& f) { return f.readLine(8, none); },
         kErrMissingArgument},
        {"readLine without room", Reading, [&](CCPFileIO& f) { return f.readLine(0, buffer); },
         kErrMissingArgument},
        {"readToken into nothing", Reading, [&](CCPFileIO& f) { return f.readToken(none, 8); },
         kErrNotOpen},
        {"readToken without room", Reading, [&](CCPFileIO& f) { return f.readToken(buffer, 0); },
         kErrNotOpen},
        {"readInt into nothing", Reading, [](CCPFileIO& f) { return f.readInt(nullptr); },
         kErrNotOpen},
        {"readFloat into nothing", Reading, [](CCPFileIO& f) { return f.readFloat(nullptr); },
         kErrNotOpen},
        {"write to a file open for reading", Reading,
         [](CCPFileIO& f) { return f.write("x", 1, 1); }, kErrShortWrite},
        {"state when open", Reading, [](CCPFileIO& f) { return f.getState(); }, kFileStateOpen},
        {"end of file not yet", Reading, [](CCPFileIO& f) { return f.isEof(); }, 0},
    };
    // Three bytes are written once for all rows. This holds because the rows open the file with
    // "rb" only, and the one row that tries to write expects to fail.
    writeTextFile(installed("three"), "abc");
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        // A new object for each row keeps the state left by one call out of the next row.
        auto file = makeFile();
        if (row.setup == FailedOpen)
        {
            // A setup step that goes wrong ends the test, since the row's code would then say
            // nothing about the intended state.
            ASSERT_EQ(file->openInInstallDir("missing", "rb"), kErrOpenFailed);
        }
        // Closed needs the successful open as well; the step after this one then closes the file
        // again.
        if (row.setup == Closed || row.setup == Reading)
        {
            ASSERT_EQ(file->openInInstallDir("three", "rb"), kFileOk);
        }
        if (row.setup == Closed)
        {
            ASSERT_EQ(file->close(), kFileOk);
        }
        // EXPECT lets the remaining rows run after a mismatch. In the Reading rows the file is
        // still open here and is left to the destructor at the end of the round.
        EXPECT_EQ(row.call(*file), row.expected);
    }
    // Misuse is reported by the code alone; the user sees no message box.
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(FileAccess, WritesReadBackThroughTheSameObject)
{
    fs::create_directory(installed("save"));
    auto file = makeFile();
    ASSERT_EQ(file->openInInstallDir("save/ptcf.dat", "wb"), kFileOk);
    // Six bytes go out as two elements of three. Unlike read, write answers kFileOk and not the
    // number of elements. The zero byte in the middle shows that the length comes from the
    // arguments and not from the text.
    EXPECT_EQ(file->write("TESS\0\x04", 3, 2), kFileOk);
    ASSERT_EQ(file->close(), kFileOk);
    // The length 6 is needed here: without it the expected string would end at the zero byte,
    // after "TESS".
    EXPECT_EQ(readTextFile(installed("save/ptcf.dat")), std::string("TESS\0\x04", 6));

    ASSERT_EQ(file->openInInstallDir("save/ptcf.dat", "rb"), kFileOk);
    char tag[4] = {};
    // One element of four bytes is asked for, so the answer is 1 and not 4.
    EXPECT_EQ(file->read(tag, 4, 1), 1);
    // The four bytes fill the array and leave no room for a terminating zero, hence the explicit
    // length.
    EXPECT_EQ(std::string(tag, 4), "TESS");
    int position = -1;
    EXPECT_EQ(file->tell(&position), kFileOk);
    EXPECT_EQ(position, 4);
    // The offset counts from the start of the file. The position was 4, and after seek(1) the next
    // three bytes are "ESS".
    EXPECT_EQ(file->seek(1), kFileOk);
    EXPECT_EQ(file->read(tag, 1, 3), 3);
    EXPECT_EQ(std::string(tag, 3), "ESS");
    // The position is 4 again and two bytes are left. Three single bytes cannot be delivered, so
    // the short read answers an error and not 2.
    EXPECT_EQ(file->read(tag, 1, 3), kErrEndOfFile);
    EXPECT_NE(file->isEof(), 0);
    EXPECT_EQ(file->close(), kFileOk);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(FileAccess, TheDestructorClosesAFileLeftOpenAndKeepsItsData)
{
    // Taken before the object exists, so that the count after the block shows whether a descriptor
    // stayed open.
    const int before = openFileCount();
    {
        auto file = makeFile();
        ASSERT_EQ(file->openInInstallDir("running1", "w"), kFileOk);
        ASSERT_EQ(file->write("abc", 1, 3), kFileOk);
        // The object holds one file at a time. Opening the second without a close must still bring
        // the first one's "abc" to the disk, which is checked after the block.
        ASSERT_EQ(file->openInInstallDir("running2", "w"), kFileOk); // drops the first file
        // There is no close here on purpose: the end of the block has to write out what is still
        // buffered.
        ASSERT_EQ(file->write("de", 1, 2), kFileOk);
    }
    EXPECT_EQ(openFileCount(), before);
    EXPECT_EQ(readTextFile(installed("running1")), "abc");
    EXPECT_EQ(readTextFile(installed("running2")), "de");
}

TEST_F(FileAccess, OperationsInTheInstallFolderUseAbsolutePaths)
{
    // Remembered to prove at the end that no operation changed the process's working folder or
    // left a "save" folder in it.
    const fs::path workingFolder = fs::current_path();
    fs::create_directory(installed("save"));
    // Takes the name P9, which a rename further down tries to use.
    writeTextFile(installed("save/P9"), "a file in the way");
    auto file = makeFile();

    EXPECT_EQ(file->makeDir("save", "P0"), kFileOk);
    EXPECT_TRUE(fs::is_directory(installed("save/P0")));
    ASSERT_EQ(file->openInInstallDir("save/P0/NomPreset", "w"), kFileOk);
    EXPECT_EQ(file->write("Analog", 1, 6), kFileOk);
    EXPECT_EQ(file->close(), kFileOk);
    EXPECT_EQ(readTextFile(installed("save/P0/NomPreset")), "Analog");

    // The preset folder moves from P0 by way of "1" to P1, and the name file inside moves along
    // with it.
    EXPECT_EQ(file->renameFile("save", "P0", "1"), kFileOk);
    EXPECT_EQ(file->renameFile("save", "1", "P1"), kFileOk);
    EXPECT_EQ(readTextFile(installed("save/P1/NomPreset")), "Analog");
    EXPECT_FALSE(fileExists(installed("save/P0")));

    // A renaming never replaces what already bears the new name.
    EXPECT_EQ(file->renameFile("save", "P1", "P9"), kFileOk);
    // The answer was kFileOk although nothing moved. A caller cannot tell from the code whether a
    // rename took place, so both the target and the source are checked on disk.
    EXPECT_EQ(readTextFile(installed("save/P9")), "a file in the way");
    EXPECT_TRUE(fileExists(installed("save/P1/NomPreset")));

    // Deleting a folder this way also answers kFileOk and leaves it in place; only the disk shows
    // the difference.
    EXPECT_EQ(file->deleteFile("save/P1"), kFileOk);
    EXPECT_TRUE(fs::is_directory(installed("save/P1"))) << "a folder is not deleted as a file";
    EXPECT_EQ(file->deleteFile("save/P1/NomPreset"), kFileOk);
    EXPECT_FALSE(fileExists(installed("save/P1/NomPreset")));
    EXPECT_EQ(file->deleteFile("save/P1/NomPreset"), kFileOk) << "a missing file is no error";

    EXPECT_EQ(fs::current_path(), workingFolder);
    EXPECT_FALSE(fileExists((workingFolder / "save").string()));
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(FileAccess, AnUnreadableInstallFolderGivesOneAlertBoxPerOperation)
{
    const fs::path workingFolder = fs::current_path();
    const std::string file = installed("plain-file");
    writeTextFile(file, "");
    const struct
    {
        const char* what;
        // Damages the registration or the folder it points to. The overlong case registers 260
        // characters, a slash and 259 letters.
        std::function<void()> breakIt;
    } cases[] = {
        {"missing key", [&] { product.unregisterKey(); }},
        {"missing value", [&] { product.unregisterValue(); }},
        {"value too long", [&] { product.registerInstallDir("/" + std::string(259, 'x')); }},
        {"empty value", [&] { product.registerInstallDir(""); }},
        {"relative folder", [&] { product.registerInstallDir("."); }},
        {"missing folder", [&] { product.registerInstallDir(product.installDir() + "/gone"); }},
        {"a file, not a folder", [&] { product.registerInstallDir(file); }},
    };
    // Room for the four names that the fileList row allows as its maximum.
    char names[4][kListNameBytes];
    const struct
    {
        const char* what;
        std::function<int(CCPFileIO&)> call;
    } operations[] = {
        {"openInInstallDir", [](CCPFileIO& f) { return f.openInInstallDir("ptcf.dat", "wb"); }},
        {"deleteFile", [](CCPFileIO& f) { return f.deleteFile("ptcf.dat"); }},
        {"makeDir", [](CCPFileIO& f) { return f.makeDir("save", "P0"); }},
        {"renameFile", [](CCPFileIO& f) { return f.renameFile("save", "P0", "P1"); }},
        {"countFiles", [](CCPFileIO& f) { return f.countFiles("."); }},
        {"fileList", [&](CCPFileIO& f) { return f.fileList(".", 4, names); }},
        {"removeDir", [](CCPFileIO& f) { return f.removeDir("save"); }},
    };
    // Seven ways to break the installation times seven operations give 49 rounds, each with its
    // own object.
    for (const auto& c : cases)
    {
        for (const auto& operation : operations)
        {
            SCOPED_TRACE(testing::Message() << c.what << ", " << operation.what);
            // Registering the real folder again undoes the damage of the round before, so that
            // each round has exactly one cause of failure.
            product.registerInstallDir(product.installDir());
            c.breakIt();
            // The box count below is for one operation, so earlier boxes have to go first.
            boxes.clear();
            auto io = makeFile();
            EXPECT_EQ(operation.call(*io), kErrInstallFolderMissing);
            // An ASSERT, because the next lines index the first box.
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].caption, "Alert");
            EXPECT_EQ(boxes.boxes()[0].text, kTestInstallError);
            EXPECT_EQ(boxes.boxes()[0].buttons, platform::kMessageBoxOk);
            EXPECT_EQ(io->getState(), kFileStateClosed);
        }
    }
    EXPECT_EQ(fs::current_path(), workingFolder);
    // With the registered folder "." an open that accepted relative paths would have created
    // ptcf.dat here.
    EXPECT_FALSE(fileExists((workingFolder / "ptcf.dat").string()));

    // Nothing is remembered between operations: repaired, the next one works without a box.
    product.registerInstallDir(product.installDir());
    boxes.clear();
    auto io = makeFile();
    EXPECT_EQ(io->openInInstallDir("ptcf.dat", "wb"), kFileOk);
    EXPECT_EQ(io->close(), kFileOk);
    EXPECT_TRUE(boxes.boxes().empty());
}
