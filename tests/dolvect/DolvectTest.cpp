// The support library as the instrument reaches it: loaded by the default loader from the
// folder of the program that holds the loader.

#include "HelperLibrary.h"

#include "CloseRequest.h"
#include "InstalledProduct.h"
#include "TempFolder.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using dolvect::HelperLibrary;

namespace
{
// Rows in the table, and the default max passed to a listing. It must stay at or above the 8
// direct entries SetUp makes, or the full listings would come back cut.
constexpr int kTableSize = 16;
// 255 bytes is the longest name common Linux file systems take, so this is the longest row a
// listing has to hold. It sorts last, since 'n' follows the 'l' of linkfile.
const std::string kLongName = std::string(255, 'n');

// Everything a listing can meet: files, folders, links to a folder, to a file and to nothing.
class SupportLibrary : public testing::Test
{
protected:
    // Leaves 8 direct entries in folder: three regular files, three links and two folders. The
    // expected lists and counts in the tests rest on these numbers. A fatal failure here keeps the
    // test body from running, so no test calls into a library that did not load.
    void SetUp() override
    {
        ASSERT_TRUE(library.loaded()) << "libDolvect.so is not beside the test program";
        // This file lies outside the listed folder and is reached from it only through links.
        // Reading "keep" back after a removal shows that no link was followed.
        writeTextFile(outside / "sentinel", "keep");
        writeTextFile(folder / "b.txt", "b");
        writeTextFile(folder / "a.txt", "a");
        writeTextFile(folder / kLongName, "long");
        fs::create_directories(folder / "P0");
        // B0 makes P1 a folder with contents, which RemoveDir must refuse when not asked for the
        // whole tree. It also shows that listings stay on one level, as B0 is in none of the
        // expected lists.
        fs::create_directories(folder / "P1/B0");
        fs::create_directory_symlink(outside.path(), folder / "linkdir");
        fs::create_symlink(outside / "sentinel", folder / "linkfile");
        fs::create_symlink(folder / "nowhere", folder / "dangling");
    }

    // Calls the named export on the shared table and copies out as many rows as it reports. A
    // negative result runs the loop zero times and looks like an empty folder, so tests that care
    // about the difference call the export directly.
    std::vector<std::string> list(const char* exportName, const std::string& path,
                                  int max = kTableSize)
    {
        // Rows the library leaves alone keep their '#', which is how a test can tell that nothing
        // was written past max.
        std::memset(table, '#', sizeof table);
        const auto listing = library.find<DolvectList>(exportName);
        const int written = listing(path.c_str(), max, table);
        std::vector<std::string> names;
        for (int i = 0; i < written; ++i)
            names.emplace_back(table[i]);
        return names;
    }

    HelperLibrary library = dolvect::loadHelperLibrary();
    TempFolder folder;
    TempFolder outside;
    // A member rather than a local of list(), so that a test can still look at the raw rows after
    // the call.
    char table[kTableSize][kDolvectNameBytes];
};
} // namespace

TEST_F(SupportLibrary, ListsAndCountsDirectEntriesWithLinksAsFiles)
{
    // Vectors compare in order, so the exports have to return sorted names, whatever order the
    // file system gives. Capitals come first, as in byte order: P1 stands before a.txt.
    const std::vector<std::string> files = {"a.txt",   "b.txt",    "dangling",
                                            "linkdir", "linkfile", kLongName};
    const std::vector<std::string> folders = {"P0", "P1"};
    const std::vector<std::string> all = {"P0",       "P1",      "a.txt",    "b.txt",
                                          "dangling", "linkdir", "linkfile", kLongName};
    EXPECT_EQ(list("GetFileList", folder.path()), files);
    EXPECT_EQ(list("GetDirList", folder.path()), folders);
    EXPECT_EQ(list("GetAllList", folder.path()), all);
    // Three regular files and three links make 6. A link to a folder counts here and not in
    // GetNbDir, which finds only P0 and P1.
    EXPECT_EQ(library.find<DolvectCount>("GetNbFiles")(folder.path().c_str()), 6);
    EXPECT_EQ(library.find<DolvectCount>("GetNbDir")(folder.path().c_str()), 2);
    EXPECT_EQ(library.find<DolvectCount>("GetNbDir")((folder / "P0").c_str()), 0);
    EXPECT_EQ(list("GetAllList", folder / "P0"), std::vector<std::string>{});
}

TEST_F(SupportLibrary, ListingsWriteAtMostMaxNamesAndNothingForNone)
{
    // b.txt was created before a.txt, and six names compete for two rows. Getting a.txt and b.txt
    // means the names are sorted before the list is cut.
    EXPECT_EQ(list("GetFileList", folder.path(), 2), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(table[2][0], '#') << "the third buffer is not written";
    for (int max : {0, -21})
    {
        SCOPED_TRACE(testing::Message() << "max " << max);
        EXPECT_TRUE(list("GetAllList", folder.path(), max).empty());
        EXPECT_EQ(table[0][0], '#');
        // With no row to fill, a null table is accepted. The answer is 0, the number of names
        // written, not the 6 that exist and not kDolvectFailed.
        EXPECT_EQ(library.find<DolvectList>("GetFileList")(folder.path().c_str(), max, nullptr), 0);
    }
}

TEST_F(SupportLibrary, EveryListingAndCountFailsWithAllBitsSetOnANonFolder)
{
    // Both paths are kept in named strings because the loop below holds only pointers into them.
    const std::string missing = folder / "missing";
    const std::string file = folder / "a.txt";
    // The cast gives all three elements one type; a bare nullptr would stop the list's type from
    // being deduced.
    for (const char* path : {missing.c_str(), file.c_str(), static_cast<const char*>(nullptr)})
    {
        SCOPED_TRACE(path != nullptr ? path : "(null)");
        for (const char* count : {"GetNbFiles", "GetNbDir"})
            EXPECT_EQ(library.find<DolvectCount>(count)(path), kDolvectFailed) << count;
        for (const char* listing : {"GetFileList", "GetDirList", "GetAllList"})
            EXPECT_EQ(library.find<DolvectList>(listing)(path, kTableSize, table), kDolvectFailed)
                << listing;
    }
}

TEST_F(SupportLibrary, RemoveDirRemovesATreeButNeverWhatItsLinksReach)
{
    const std::string tree = folder / "P1";
    // The file also has to bring the folder I0 into being, since a link is planted in it below.
    writeTextFile(tree + "/B0/I0/Parametres", "CUT_OFF 0.5\n");
    writeTextFile(tree + "/NomPreset", "Analog");
    // A removal that went down through this link would delete the sentinel in the other folder.
    fs::create_directory_symlink(outside.path(), tree + "/B0/outside");
    fs::create_symlink(outside / "sentinel", tree + "/B0/I0/sentinel");

    const auto remove = library.find<DolvectRemove>("RemoveDir");
    ASSERT_EQ(remove(tree.c_str(), 1), 0);
    EXPECT_FALSE(fileExists(tree));
    EXPECT_EQ(readTextFile(outside / "sentinel"), "keep");
    EXPECT_TRUE(fileExists(folder / "P0"));
}

TEST_F(SupportLibrary, RemoveDirRefusesLinksAndNamesOutsideAFolder)
{
    const auto remove = library.find<DolvectRemove>("RemoveDir");
    struct Row
    {
        std::string path;
        // With 1 the contents go too. With 0 a folder that holds anything is refused, as P1 is in
        // the last row because of B0.
        int wholeTree;
    };
    // A trailing slash makes the system resolve linkdir to its target, so the link must be
    // recognised in spite of it. "P1/." and "P1/B0/.." both lead to P1, but their last part is not
    // the name of an entry.
    const Row rows[] = {
        {folder / "linkdir", 1},  {folder / "linkdir/", 1}, {folder / "linkdir//", 1},
        {folder / "missing", 1},  {folder / "a.txt", 1},    {folder / "P1/.", 1},
        {folder / "P1/B0/..", 1}, {folder / "P1", 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(remove(row.path.c_str(), row.wholeTree), kDolvectFailed);
    }
    EXPECT_EQ(remove(nullptr, 1), kDolvectFailed);
    EXPECT_EQ(readTextFile(outside / "sentinel"), "keep");
    EXPECT_TRUE(fileExists(folder / "linkdir"));
    // P1 was asked for through "." and ".." with wholeTree set. B0 still being there shows the
    // refusal comes before anything is deleted.
    EXPECT_TRUE(fileExists(folder / "P1/B0"));
    EXPECT_EQ(remove((folder / "P0").c_str(), 0), 0) << "an empty folder goes without wholeTree";
    EXPECT_FALSE(fileExists(folder / "P0"));
}

TEST_F(SupportLibrary, DialogsAnswerCancelledMessagesGoToStderrAndQuestionsAnswerCancel)
{
    // These three must be in place before the first dialog call. Otherwise a desktop session
    // running the test could show a real dialog and wait for its user.
    const ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    const ScopedEnvironment noPrograms("PATH", folder.path());  // no zenity, no kdialog
    const ScopedEnvironment noDisplay("DISPLAY", std::nullopt); // the message goes to stderr
    testing::internal::CaptureStderr();
    EXPECT_EQ(library.find<DolvectFileDialog>("ShowOpenDialogEx")(".tessbank", "filter"), nullptr);
    EXPECT_EQ(library.find<DolvectFileDialog>("ShowSaveDialogEx")(".tessbank", "filter"), nullptr);
    EXPECT_EQ(library.find<DolvectShowDialog>("ShowDialog")(
                  1, "Unable to rename", "You cannot rename factory presets", "OK", 0),
              0);
    // A question nobody can answer is never taken for a yes.
    EXPECT_EQ(library.find<DolvectShowDialog>("ShowDialog")(kDolvectQuestion, "Delete preset",
                                                            "Delete the preset Solo?", "OK", 0),
              kDolvectAnswerCancel);
    // This call also ends the capture, so it has to follow the last dialog. The text checked below
    // is the title, a colon and a space, the message and a line end.
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("Delete preset: Delete the preset Solo?\n"), std::string::npos)
        << written;
    EXPECT_NE(written.find("answered Cancel"), std::string::npos) << written;
    EXPECT_NE(written.find("cancelled"), std::string::npos) << written;
    EXPECT_NE(written.find("Unable to rename: You cannot rename factory presets\n"),
              std::string::npos)
        << written;
}

// On a display the question is a window of its own: OK and Cancel answer what they say, and so
// do Return and Escape.
TEST_F(SupportLibrary, AQuestionOnADisplayAnswersTheButtonPressed)
{
    XvfbServer server;
    if (!server.started())
        GTEST_SKIP() << server.failure();
    const auto ask = library.find<DolvectShowDialog>("ShowDialog");
    // The click positions are relative to the dialog's window, so it may appear anywhere on the
    // screen, but moving or resizing the buttons means changing them here.
    struct Case
    {
        std::vector<std::string> xdotool; // after finding the window as %1
        int answer;
    };
    // The buttons' middles: OK at (155, 81), Cancel at (265, 81).
    const std::vector<Case> cases = {
        {{"mousemove", "--window", "%1", "155", "81", "click", "1"}, kDolvectAnswerOk},
        {{"mousemove", "--window", "%1", "265", "81", "click", "1"}, kDolvectAnswerCancel},
        {{"key", "--window", "%1", "Return"}, kDolvectAnswerOk},
        {{"key", "--window", "%1", "Escape"}, kDolvectAnswerCancel},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        // A title of its own for each round keeps the search from finding the window of an earlier
        // one.
        const std::string title = "Delete preset " + std::to_string(i);
        // A promise can be fulfilled only once, so each round makes a new pair.
        std::promise<int> answered;
        std::future<int> answer = answered.get_future();
        // ShowDialog does not return until the window is answered, so it runs on another thread
        // while this one plays the user.
        std::thread(
            [&answered, ask, title]
            { answered.set_value(ask(kDolvectQuestion, title.c_str(), "Delete it?", "OK", 0)); })
            .detach();
        std::vector<std::string> arguments{"search", "--sync", "--name", title};
        // Search and action go into one xdotool run, because %1 refers to the result of that run's
        // own search. The first case becomes: search --sync --name "Delete preset 0" mousemove
        // --window %1 155 81 click 1.
        arguments.insert(arguments.end(), cases[i].xdotool.begin(), cases[i].xdotool.end());
        const auto xdotool = startXdotool(arguments);
        (void)xdotool->wait(std::chrono::seconds(10));
        // The time limit turns a dialog that ignored the input into a failure; get() alone would
        // wait without end.
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(answer.get(), cases[i].answer);
    }
}

namespace
{
// The id of the mapped window with this title, waited for up to 10 s; 0 when none came.
unsigned long windowTitled(const std::string& title)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline)
    {
        // The list is fetched anew on each pass, since the window is opened by another thread and
        // may appear at any moment.
        for (const XScreenWindow& window : screenWindows())
            if (window.title == title)
                return window.id;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // X gives no window the id 0, so the caller can take it as "none".
    return 0;
}
} // namespace

// A message is dismissed by every key a user may try and by closing its window; a question
// closed, or taken away under it, answers Cancel, and Space never answers it OK.
TEST_F(SupportLibrary, DialogWindowsAnswerTheirKeysAndClosing)
{
    XvfbServer server;
    if (!server.started())
        GTEST_SKIP() << server.failure();
    const auto show = library.find<DolvectShowDialog>("ShowDialog");
    struct Case
    {
        int kind;
        std::vector<std::string> keys; // none: the close button; "destroy": the window destroyed
        int answer;
    };
    // In the last case Escape follows Space so that the dialog ends at all. Had Space pressed OK,
    // that answer would have come first and the comparison with Cancel would fail.
    const std::vector<Case> cases = {
        {kDolvectMessage, {"Return"}, 0},
        {kDolvectMessage, {"Escape"}, 0},
        {kDolvectMessage, {"space"}, 0},
        {kDolvectMessage, {}, 0},
        {kDolvectQuestion, {}, kDolvectAnswerCancel},
        {kDolvectQuestion, {"destroy"}, kDolvectAnswerCancel},
        {kDolvectQuestion, {"space", "Escape"}, kDolvectAnswerCancel},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        const std::string title = "Dialog " + std::to_string(i);
        std::promise<int> answered;
        std::future<int> answer = answered.get_future();
        std::thread([&answered, show, title, kind = c.kind]
                    { answered.set_value(show(kind, title.c_str(), "Rename it?", "OK", 0)); })
            .detach();
        // Waiting for the window first matters: keys or a close request sent earlier would have no
        // window to go to.
        const unsigned long window = windowTitled(title);
        ASSERT_NE(window, 0u) << "no window shown";
        if (c.keys.empty())
            ASSERT_TRUE(requestClose(window));
        else
        {
            // All keys go out in one run and in their order, for example: key --window <id> space
            // Escape.
            std::vector<std::string> arguments{"key", "--window", std::to_string(window)};
            // windowclose destroys the window outright, without the WM_DELETE_WINDOW request the
            // empty case sends, so the dialog must notice that its window is gone.
            if (c.keys[0] == "destroy")
                arguments = {"windowclose", std::to_string(window)};
            else
                arguments.insert(arguments.end(), c.keys.begin(), c.keys.end());
            (void)startXdotool(arguments)->wait(std::chrono::seconds(10));
        }
        ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(answer.get(), c.answer);
    }
}
