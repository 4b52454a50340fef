// The document types on the desktop, in a data folder of the test's own: what the desktop's
// own tools then say of a saved document, the entry's validity, a second start that writes
// nothing, and the icon of a window opened from a document.

#include "FileTypes.h"

#include "ChildProcess.h"
#include "ShellFixture.h"
#include "TempFolder.h"

#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace
{
// The status stays empty when the tool could not be started, which keeps that case apart from an
// exit with 0.
struct ToolRun
{
    std::optional<int> status;
    std::string output;
};

// A tool of the desktop, its output read whole.
ToolRun runTool(const std::vector<std::string>& arguments)
{
    ToolRun run;
    ChildProcess child(arguments);
    if (!child.started())
        return run;
    // The ten seconds apply to each line and not to the whole run. The loop ends at the first call
    // that gives no line, and each line gets a newline back.
    while (std::optional<std::string> line = child.readLine(std::chrono::seconds(10)))
        run.output += *line + "\n";
    run.status = child.wait(std::chrono::seconds(10));
    return run;
}

bool haveTool(const char* path)
{
    return fs::exists(path);
}

// Every file under root with the time it was last written.
std::map<std::string, fs::file_time_type> writeTimes(const std::string& root)
{
    // Sorted by path, so two snapshots can be compared whatever order the folders are walked in. A
    // file added, removed or rewritten makes them differ; folders themselves are left out.
    std::map<std::string, fs::file_time_type> times;
    for (const auto& entry : fs::recursive_directory_iterator(root))
    {
        if (entry.is_regular_file())
            times[entry.path().string()] = entry.last_write_time();
    }
    return times;
}

// Points the desktop's per-user folders at a folder of the test's own for its life.
class DesktopFolders
{
public:
    DesktopFolders()
    {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        {
            // Only variables that are set get an entry, an empty value included. The destructor
            // takes a missing entry to mean that the variable must be unset again.
            if (const char* value = std::getenv(name))
                previous[name] = value;
        }
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    }
    ~DesktopFolders()
    {
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        {
            if (previous.count(name) != 0)
                setenv(name, previous[name].c_str(), 1);
            else
                unsetenv(name);
        }
    }

    std::string data() const { return root / "data"; }
    // Outlives the destructor's body, so the variables point back to their old folders before this
    // one is destroyed.
    TempFolder root;

private:
    std::map<std::string, std::string> previous;
};

// An install folder holding the program's built icons.
void copyIcons(const std::string& folder)
{
    fs::create_directories(folder);
    // Copying throws when one of the icons has not been built, which fails the test at this point
    // and not at a later comparison.
    for (const char* icon :
         {"tessaphon.ico", filetypes::kProgramIcon, filetypes::kDocumentIcon, filetypes::kBankIcon})
        fs::copy_file(fs::path(TESSAPHON_ICON_DIR) / icon, fs::path(folder) / icon,
                      fs::copy_options::overwrite_existing);
}

class FileTypes : public ShellFixture
{
protected:
    // As a member of the derived fixture it is constructed after ShellFixture and destroyed before
    // it: the test body sees the test's folders, the base's constructor and destructor do not.
    DesktopFolders desktop;
    TempFolder install;
};
} // namespace

TEST(FileTypeEntry, TheProgramsPathIsQuotedAsDesktopEntriesRequire)
{
    // Two layers of escaping meet here. Inside the quotes a dollar sign, quote or backslash takes
    // a backslash, and each backslash is then doubled as in any string of a desktop entry: one
    // backslash in the path ends up as four. A percent sign is doubled because a single one starts
    // a field code such as %f.
    const struct
    {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/opt/tessaphon/tessaphon", R"("/opt/tessaphon/tessaphon" %f)"},
        {"/home/a b/tessaphon", R"("/home/a b/tessaphon" %f)"},
        {"/x/100%/$HOME/\"q\"", R"("/x/100%%/\\$HOME/\\"q\\"" %f)"},
        {"/x/back\\slash", R"("/x/back\\\\slash" %f)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filetypes::execLine(c.path), c.exec) << c.path;
}

TEST_F(FileTypes, AfterAStartASavedDocumentIsATessaphonDocumentThatTheProgramOpens)
{
    if (!haveTool("/usr/bin/gio") || !haveTool("/usr/bin/update-mime-database"))
        GTEST_SKIP() << "gio or update-mime-database is not installed";
    copyIcons(install.path());
    const std::string program = filetypes::programPath();
    // The result lists the files that were written. In a fresh data folder it cannot be empty,
    // which gives the second call further down its meaning.
    const std::vector<std::string> first = filetypes::registerFileTypes(program, install.path());
    EXPECT_FALSE(first.empty());

    const std::string entry = desktop.data() + "/applications/tessaphon.desktop";
    const std::string text = readTextFile(entry);
    // The line is put together by hand, not with execLine(), so it matches only while the test
    // program's own path needs no escaping.
    EXPECT_NE(text.find("Exec=\"" + program + "\" %f\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MimeType=application/x-tessaphon-document;application/x-tessaphon-bank;"),
              std::string::npos);
    EXPECT_TRUE(fileExists(desktop.data() +
                           "/icons/hicolor/64x64/mimetypes/application-x-tessaphon-document.png"));
    EXPECT_TRUE(fileExists(desktop.data() +
                           "/icons/hicolor/64x64/mimetypes/application-x-tessaphon-bank.png"));

    const struct
    {
        const char* name;
        const char* type;
        const char* comment;
    } documents[] = {
        {"saved.tess", filetypes::kDocumentType, "tessaphon"},
        {"sounds.tessbank", filetypes::kBankType, "tessaphonBank"},
    };
    for (const auto& d : documents)
    {
        const std::string path = install / d.name;
        // Both documents get the same bytes, so the two different types reported below can come
        // only from the names. The file has to exist, as gio looks at it on disk.
        writeTextFile(path, "TSS1 some bytes of a sound\n");
        const ToolRun info =
            runTool({"/usr/bin/gio", "info", "-a", "standard::content-type", path});
        EXPECT_NE(info.output.find(std::string("standard::content-type: ") + d.type),
                  std::string::npos)
            << info.output;
        const ToolRun mime = runTool({"/usr/bin/gio", "mime", d.type});
        // This is gio's English sentence, curly quotes included; the tool has to run with English
        // messages for it to match.
        EXPECT_NE(mime.output.find("Default application for “" + std::string(d.type) +
                                   "”: tessaphon.desktop"),
                  std::string::npos)
            << mime.output;
    }
    const std::string package = readTextFile(desktop.data() + "/mime/packages/tessaphon.xml");
    EXPECT_NE(package.find("<comment>tessaphonBank</comment>"), std::string::npos);

    if (haveTool("/usr/bin/desktop-file-validate"))
    {
        const ToolRun valid = runTool({"/usr/bin/desktop-file-validate", entry});
        EXPECT_EQ(valid.status, std::optional<int>(0)) << valid.output;
        // Checked besides the status, because the validator can print warnings and still exit with
        // 0.
        EXPECT_EQ(valid.output, "");
    }

    // A second start finds every file as it would write it.
    const auto before = writeTimes(desktop.data());
    // The empty list is what the function reports, the unchanged write times are what happened on
    // disk; a file rewritten with the same content would pass the first check but not the second.
    EXPECT_TRUE(filetypes::registerFileTypes(program, install.path()).empty());
    EXPECT_EQ(writeTimes(desktop.data()), before);
}

TEST_F(FileTypes, AStartRegistersTheTypesAndAnEntryThatChangedIsWrittenAgain)
{
    registerFake();
    ASSERT_TRUE(start());
    const std::string entry = desktop.data() + "/applications/tessaphon.desktop";
    ASSERT_TRUE(fileExists(entry));
    // Stands for an entry left by a program at another path: the file exists, so only a comparison
    // of its content can tell that it is out of date.
    writeTextFile(entry, "[Desktop Entry]\nExec=/elsewhere %f\n");
    // Exactly one path, relative to the data folder: the other files still match what start()
    // wrote and are left alone.
    EXPECT_EQ(filetypes::registerFileTypes(filetypes::programPath(), ""),
              (std::vector<std::string>{"applications/tessaphon.desktop"}));
    EXPECT_NE(readTextFile(entry).find(filetypes::execLine(filetypes::programPath())),
              std::string::npos);
}

TEST_F(FileTypes, AWindowOpenedFromADocumentCarriesTheProductsIconAndWithoutTheFileNone)
{
    copyIcons(install.path());
    // A second product whose install folder holds its icon.
    registerFake();
    registry.add("iconic", install.path());
    ASSERT_TRUE(start());
    CMainFrame& frame = *shell->frames().front();
    // The icon file is named after the product. It gets that name only after start(), so it has to
    // be looked up when the frame's icon is set.
    fs::rename(install / "tessaphon.ico", install / "iconic.ico");
    // Capitals on purpose: the product and its file are in lower case, and the lookup must find
    // them all the same.
    setFrameIcon(frame, "ICONIC");
    const QIcon icon = frame.windowIcon();
    ASSERT_FALSE(icon.isNull());
    // Both images are brought to the same pixel format, so that the colours and alpha values
    // compared below mean the same in each.
    const QImage shown = icon.pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
    QImage drawn(QString::fromStdString(install / filetypes::kProgramIcon));
    drawn = drawn.convertToFormat(QImage::Format_ARGB32);
    // Has to stop the test on failure, since the loop reads 64 by 64 pixels from both images. It
    // also catches a picture that could not be loaded, whose size is zero.
    ASSERT_EQ(shown.size(), drawn.size());
    int differing = 0;
    // Adds one for each pixel whose red differs by more than 2 or whose alpha differs at all; the
    // small allowance leaves room for rounding in the colours.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            differing += qAbs(qRed(shown.pixel(x, y)) - qRed(drawn.pixel(x, y))) > 2 ||
                         qAlpha(shown.pixel(x, y)) != qAlpha(drawn.pixel(x, y));
    EXPECT_EQ(differing, 0);

    fs::remove(install / "iconic.ico");
    // The frame still carries the icon set above, so a null icon afterwards shows that a missing
    // file clears the old one.
    setFrameIcon(frame, "iconic");
    EXPECT_TRUE(frame.windowIcon().isNull());
}
