/*
 * Installs the program's document types as files under the user's data folder and has the system's
 * tools index them. registerFileTypes drives the rest: icons, MIME package and desktop entry pass
 * through writeIfDifferent, and a database tool is started only when the file it indexes was just
 * written, so a start with nothing changed runs no process. Icons go first because the entry's
 * Icon line depends on which were found. The filesystem operations report through an error_code,
 * so a failure shortens the returned list instead of throwing.
 */
#include "FileTypes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace filetypes
{
namespace
{
constexpr auto kToolTimeout = std::chrono::seconds(10);

// An unreadable file and an empty one both give an empty string; registerFileTypes takes that as
// "no such icon" and moves on.
std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::string();
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes `bytes` unless the file already holds them, through a temporary file renamed over it
// so that a reader never sees half a file. True when it wrote.
bool writeIfDifferent(const fs::path& path, const std::string& bytes)
{
    std::error_code error;
    // Existence is tested first because a missing file also reads as empty and would look equal to
    // empty `bytes`.
    if (fs::exists(path, error) && readBytes(path) == bytes)
        return false;
    fs::create_directories(path.parent_path(), error);
    // The temporary lies beside its target, so the rename stays within one filesystem, where it
    // replaces the old file in one step.
    const fs::path temporary = path.string() + ".new";
    {
        // The stream has a block of its own so that it is closed before the rename below.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << bytes;
        if (!out.flush())
            return false;
    }
    fs::rename(temporary, path, error);
    if (error)
    {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

// The text is the same on each start, so an installed copy compares equal. After an edit here the
// next start writes the file again and runs the MIME tool.
std::string mimePackage()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" +
           std::string(kDocumentType) +
           "\">\n"
           "    <comment>tessaphon</comment>\n"
           "    <icon name=\"application-x-tessaphon-document\"/>\n"
           "    <glob pattern=\"*.tess\"/>\n"
           "  </mime-type>\n"
           "  <mime-type type=\"" +
           std::string(kBankType) +
           "\">\n"
           "    <comment>tessaphonBank</comment>\n"
           "    <icon name=\"application-x-tessaphon-bank\"/>\n"
           "    <glob pattern=\"*.tessbank\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

std::string desktopEntry(const std::string& program, bool withIcon)
{
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=tessaphon\n"
                        "GenericName=Synthesizer\n"
                        "Comment=32-voice polyphonic synthesizer\n"
                        "Exec=" +
                        execLine(program) + "\n";
    if (withIcon)
        entry += "Icon=tessaphon\n";
    // These names must be the ones mimePackage declares, which is why both use the same constants;
    // each entry of the list ends with a semicolon.
    entry += "Terminal=false\n"
             "Categories=AudioVideo;Audio;Midi;\n"
             "MimeType=" +
             std::string(kDocumentType) + ";" + kBankType + ";\n";
    return entry;
}

// Runs a tool of the system with one argument, its output discarded; waits for it at most
// kToolTimeout.
void runTool(const char* tool, const std::string& argument)
{
    if (access(tool, X_OK) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // posix_spawn takes pointers to non-const characters, so the arguments are copied into local
    // strings that live until the child is started.
    std::string name = fs::path(tool).filename().string();
    std::string arg = argument;
    char* argv[] = {name.data(), arg.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, tool, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return;
    const auto until = std::chrono::steady_clock::now() + kToolTimeout;
    int status = 0;
    // waitpid answers 0 while the child runs; its process id at the end, or -1 on an error, both
    // leave the loop.
    while (waitpid(child, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > until)
        {
            kill(child, SIGKILL);
            // The killed child still has to be collected, or it would remain as a zombie for as
            // long as the program runs.
            waitpid(child, &status, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
} // namespace

std::string programPath()
{
    std::error_code error;
    const fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string dataFolder()
{
    // Only an absolute path counts: an unset, empty or relative XDG_DATA_HOME falls through to
    // HOME, which is held to the same test.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
        return data;
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return std::string(home) + "/.local/share";
    return std::string();
}

std::string execLine(const std::string& program)
{
    // Inside the quotes `"`, '`', '$' and '\' take a backslash, '%' is doubled; the value's own
    // escaping then doubles every backslash.
    std::string quoted = "\"";
    for (char c : program)
    {
        if (c == '\\')
        {
            // One backslash becomes four: quoting makes it two and the value's escaping doubles
            // each.
            quoted += "\\\\\\\\";
            continue;
        }
        // Here the added backslash is already doubled: `/opt/a$b` comes out as `"/opt/a\\$b" %f`.
        // A percent sign gets no backslash but a second percent sign, which keeps it from being
        // read as a field code like the closing %f.
        if (c == '"' || c == '`' || c == '$')
            quoted += "\\\\";
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return quoted + "\" %f";
}

std::vector<std::string> registerFileTypes(const std::string& program,
                                           const std::string& installFolder)
{
    std::vector<std::string> written;
    const std::string data = dataFolder();
    // A path that a desktop entry cannot hold on one line is not registered.
    if (data.empty() || program.empty() || program[0] != '/' ||
        program.find_first_of("\n\r") != std::string::npos)
        return written;
    const fs::path root(data);
    // Records a path only when its file was really written, so the growth of `written` shows
    // whether a database is out of date.
    auto write = [&](const std::string& relative, const std::string& bytes)
    {
        if (writeIfDifferent(root / relative, bytes))
            written.push_back(relative);
    };

    struct Icon
    {
        const char* source;
        const char* target;
    };
    const Icon icons[] = {
        {kProgramIcon, "icons/hicolor/64x64/apps/tessaphon.png"},
        {kDocumentIcon, "icons/hicolor/64x64/mimetypes/application-x-tessaphon-document.png"},
        {kBankIcon, "icons/hicolor/64x64/mimetypes/application-x-tessaphon-bank.png"},
    };
    bool programIcon = false;
    for (const Icon& icon : icons)
    {
        if (installFolder.empty())
            break;
        const std::string bytes = readBytes(fs::path(installFolder) / icon.source);
        if (bytes.empty())
            continue;
        write(icon.target, bytes);
        // Comparing the pointers is enough, as the table holds the constant itself. The flag means
        // the icon was found, not that it was written: if it followed the write, the entry would
        // lose its Icon line on the next start and be rewritten.
        programIcon = programIcon || icon.source == kProgramIcon;
    }

    const std::size_t before = written.size();
    write("mime/packages/tessaphon.xml", mimePackage());
    if (written.size() != before)
        runTool("/usr/bin/update-mime-database", (root / "mime").string());
    const std::size_t entryBefore = written.size();
    write(std::string("applications/") + kDesktopEntry, desktopEntry(program, programIcon));
    if (written.size() != entryBefore)
        runTool("/usr/bin/update-desktop-database", (root / "applications").string());
    return written;
}
} // namespace filetypes
