/*
 * Asks the user for a file to open or to save and returns its path, or an empty string when there
 * is none. chooseFile turns the filter text into Filter entries and hands them to askPortal; when
 * that answers Unavailable, askProgram runs zenity or kdialog through runDialogProgram. Both ways
 * block the calling thread until an answer comes or the deadline from answerDeadline passes. No
 * state is kept between calls: the bus connection, the pipe and the child process belong to one
 * dialog and are gone when it returns.
 */
#include "FileDialogs.h"

#include <dbus/dbus.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

// Handed to posix_spawn, so the dialog program runs with this process's environment, display
// settings included.
extern char** environ;

namespace dolvect
{
namespace
{
using Clock = std::chrono::steady_clock;

// Bounds the wait for the portal's reply to the call that opens the dialog. The user's own answer
// arrives later, as a signal, and has the longer limit below.
constexpr int kBusCallMilliseconds = 5000;
constexpr int kDefaultAnswerSeconds = 600;
// Once this much of a program's output is held, further output is read but dropped.
constexpr std::size_t kMaxAnswerBytes = 64 * 1024;

struct Filter
{
    std::string name;
    // Glob patterns such as *.a, already split at the semicolons; stays empty when the filter text
    // gives a name with no pattern.
    std::vector<std::string> patterns;
};

// "Name (*.a;*.b)|*.a;*.b|Other|*.c||" as (name, patterns) pairs.
std::vector<Filter> parseFilter(const char* filter)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char* c = filter != nullptr ? filter : ""; *c != '\0'; ++c)
    {
        if (*c == '|')
        {
            // An empty part is kept here, so names and patterns stay in step: names at even
            // indexes, patterns at odd ones.
            parts.push_back(part);
            part.clear();
        }
        else
        {
            part += *c;
        }
    }
    // Text after the last bar counts too, so a filter without the closing bars still yields its
    // last pair.
    if (!part.empty())
        parts.push_back(part);
    std::vector<Filter> filters;
    // The example above splits into five parts, the fifth empty because of the doubled bar at the
    // end. Pairs are taken at 0 and 2; at 4 there is no partner left and the loop stops. An empty
    // name also ends the list.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
    {
        if (parts[i].empty())
            break;
        Filter f{parts[i], {}};
        std::string pattern;
        // The added semicolon flushes the last pattern, which would otherwise be left in the
        // buffer: "*.a;*.b;" gives *.a and *.b.
        for (const char c : parts[i + 1] + ";")
        {
            if (c == ';')
            {
                if (!pattern.empty())
                    f.patterns.push_back(pattern);
                pattern.clear();
            }
            else
            {
                pattern += c;
            }
        }
        filters.push_back(f);
    }
    return filters;
}

// The moment at which waiting for the user ends, counted from this call. "30" in the variable
// gives 30 seconds; "abc" or "-5" is not above zero, so the default of 600 stays.
Clock::time_point answerDeadline()
{
    int seconds = kDefaultAnswerSeconds;
    if (const char* asked = std::getenv("DOLVECT_DIALOG_SECONDS"))
    {
        const int value = std::atoi(asked);
        if (value > 0)
            seconds = value;
    }
    return Clock::now() + std::chrono::seconds(seconds);
}

int millisecondsLeft(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Never more than a second, so a waiting loop wakes regularly and checks the deadline itself;
    // 0 once the deadline has passed, which makes poll return at once instead of waiting forever
    // as a negative value would.
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1000));
}

// "file:///a%20b" -> "/a b"; empty for any other kind of address.
std::string pathOfUri(const std::string& uri)
{
    const std::string scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0)
        return "";
    std::string path;
    for (std::size_t i = scheme.size(); i < uri.size(); ++i)
    {
        // Decodes an escape when two characters follow the percent sign: "%20" becomes a space and
        // the index skips both digits. A percent sign nearer the end is copied as it is.
        if (uri[i] == '%' && i + 2 < uri.size())
        {
            const std::string hex = uri.substr(i + 1, 2);
            char* end = nullptr;
            const long value = std::strtol(hex.c_str(), &end, 16);
            // Both characters must be hex digits, so "%zz" voids the whole address. "%00" does
            // too: a zero byte would cut the path short once it is used as a C string.
            if (end != hex.c_str() + 2 || value == 0)
                return "";
            path += static_cast<char>(value);
            i += 2;
        }
        else
        {
            path += uri[i];
        }
    }
    return !path.empty() && path.front() == '/' ? path : "";
}

// The portal's outcome: a path, cancelled, or not there (try the next way).
enum class Outcome
{
    Chosen,
    Cancelled,
    // The one outcome that makes chooseFile try another way, so it must not be used once a dialog
    // may have been on screen: the user would then be asked twice.
    Unavailable
};

// Owns one session bus connection for the length of a dialog. The connection is null when there is
// no bus to talk to, and callers must check that before use.
class Bus
{
public:
    Bus()
    {
        // Without an address libdbus may try to find or start a bus by itself; returning here
        // leaves the connection null instead.
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
            return;
        DBusError error;
        dbus_error_init(&error);
        // A private connection is not shared with other libdbus users in the process, so the
        // messages popped in askPortal are not taken away from them.
        connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
        dbus_error_free(&error);
        // Connections from dbus_bus_get_private end the process by default when the bus goes away,
        // which would take the host down with it.
        if (connection != nullptr)
            dbus_connection_set_exit_on_disconnect(connection, FALSE);
    }
    ~Bus()
    {
        if (connection == nullptr)
            return;
        // libdbus requires a private connection to be closed before its last reference is dropped.
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
    // A copy would close and release the same connection a second time.
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    DBusConnection* connection = nullptr;
};

// For strings libdbus wants the address of a char pointer, not the pointer itself, hence the local
// variable.
void appendString(DBusMessageIter& iter, const std::string& text)
{
    const char* value = text.c_str();
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &value);
}

// One a{sv} entry whose value is a string.
void appendStringOption(DBusMessageIter& dict, const char* key, const std::string& text)
{
    // Containers are nested as entry, then variant, and must be closed in the opposite order, the
    // inner one first; the other append functions follow the same rule.
    DBusMessageIter entry, variant;
    dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    appendString(entry, key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant);
    appendString(variant, text);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(&dict, &entry);
}

// One filter as (sa(us)): its name and its glob patterns (kind 0).
void appendFilter(DBusMessageIter& iter, const Filter& filter)
{
    DBusMessageIter item, patterns;
    dbus_message_iter_open_container(&iter, DBUS_TYPE_STRUCT, nullptr, &item);
    appendString(item, filter.name);
    dbus_message_iter_open_container(&item, DBUS_TYPE_ARRAY, "(us)", &patterns);
    for (const std::string& pattern : filter.patterns)
    {
        DBusMessageIter one;
        const dbus_uint32_t glob = 0;
        dbus_message_iter_open_container(&patterns, DBUS_TYPE_STRUCT, nullptr, &one);
        dbus_message_iter_append_basic(&one, DBUS_TYPE_UINT32, &glob);
        appendString(one, pattern);
        dbus_message_iter_close_container(&patterns, &one);
    }
    dbus_message_iter_close_container(&item, &patterns);
    dbus_message_iter_close_container(&iter, &item);
}

// Writes two options: the list of filters, and the first of them as the one selected when the
// dialog opens. With no filters neither is written, which also keeps front() from being called on
// an empty vector.
void appendFilters(DBusMessageIter& dict, const std::vector<Filter>& filters)
{
    if (filters.empty())
        return;
    DBusMessageIter entry, variant, array;
    dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    appendString(entry, "filters");
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "a(sa(us))", &variant);
    dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "(sa(us))", &array);
    for (const Filter& filter : filters)
        appendFilter(array, filter);
    dbus_message_iter_close_container(&variant, &array);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(&dict, &entry);
    // The same iterators can be used again because the first entry has been closed completely.
    dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    appendString(entry, "current_filter");
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "(sa(us))", &variant);
    appendFilter(variant, filters.front());
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(&dict, &entry);
}

// The first entry of the "uris" result of a Response signal, as a path.
std::string firstUri(DBusMessageIter& results)
{
    for (; dbus_message_iter_get_arg_type(&results) == DBUS_TYPE_DICT_ENTRY;
         dbus_message_iter_next(&results))
    {
        DBusMessageIter entry, variant, uris;
        dbus_message_iter_recurse(&results, &entry);
        if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING)
            continue;
        // The key and the address below point into the message, so they must be used before it is
        // released; pathOfUri gets its own copy as a std::string.
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        if (std::strcmp(key, "uris") != 0 || !dbus_message_iter_next(&entry) ||
            dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT)
            continue;
        dbus_message_iter_recurse(&entry, &variant);
        if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_ARRAY)
            continue;
        // An empty array shows no string type here, so a result without files ends as an empty
        // path.
        dbus_message_iter_recurse(&variant, &uris);
        if (dbus_message_iter_get_arg_type(&uris) != DBUS_TYPE_STRING)
            continue;
        const char* uri = nullptr;
        dbus_message_iter_get_basic(&uris, &uri);
        return pathOfUri(uri);
    }
    return "";
}

// The request object's path the portal uses for our token (so that its answer, which may come
// before the call's reply, is not missed).
std::string requestPath(DBusConnection* connection, const std::string& token)
{
    // A unique name ":1.42" becomes "1_42", since an object path allows neither colon nor dot.
    // With the token "tessaphon7" the path ends in "/request/1_42/tessaphon7".
    std::string sender = dbus_bus_get_unique_name(connection);
    if (!sender.empty() && sender.front() == ':')
        sender.erase(0, 1);
    for (char& c : sender)
        if (c == '.')
            c = '_';
    return "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
}

// Opens the dialog through the portal and waits for its Response signal. Failures up to the reply
// give Unavailable; after it the dialog counts as shown, and a timeout, a lost connection or an
// unusable answer gives Cancelled. path is meaningful when Chosen is returned.
Outcome askPortal(FileDialogKind kind, const std::vector<Filter>& filters,
                  const std::string& extension, std::string& path)
{
    Bus bus;
    DBusConnection* connection = bus.connection;
    if (connection == nullptr)
        return Outcome::Unavailable;
    // The token is the same for every dialog of this process, but the request path also holds the
    // connection's unique name, which is new with each Bus.
    const std::string token = "tessaphon" + std::to_string(getpid());
    const std::string expected = requestPath(connection, token);
    DBusError error;
    dbus_error_init(&error);
    // Subscribed before the call is sent, since the answer could otherwise pass by unseen. Passing
    // an error makes this wait for the bus's reply, so the rule is in force on return.
    dbus_bus_add_match(connection,
                       "type='signal',interface='org.freedesktop.portal.Request',"
                       "member='Response'",
                       &error);
    if (dbus_error_is_set(&error))
    {
        dbus_error_free(&error);
        return Outcome::Unavailable;
    }
    const bool save = kind == FileDialogKind::Save;
    DBusMessage* call = dbus_message_new_method_call(
        "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.freedesktop.portal.FileChooser", save ? "SaveFile" : "OpenFile");
    if (call == nullptr)
        return Outcome::Unavailable;
    DBusMessageIter iter, dict;
    dbus_message_iter_init_append(call, &iter);
    appendString(iter, ""); // no parent window
    appendString(iter, save ? "Export" : "Import");
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{sv}", &dict);
    appendStringOption(dict, "handle_token", token);
    if (save)
        appendStringOption(dict, "current_name", "Untitled" + extension);
    appendFilters(dict, filters);
    dbus_message_iter_close_container(&iter, &dict);
    // The reply brings the request's handle, not the user's choice, so a short limit is enough
    // here. Signals that arrive during this wait stay queued on the connection.
    DBusMessage* reply =
        dbus_connection_send_with_reply_and_block(connection, call, kBusCallMilliseconds, &error);
    dbus_message_unref(call);
    if (reply == nullptr)
    {
        dbus_error_free(&error);
        return Outcome::Unavailable; // no portal on this bus, or it did not answer
    }
    // The predicted path is the fallback when the reply holds no object path. A handle that
    // differs from it is used beside it: the check below accepts a signal from either.
    std::string handle = expected;
    const char* answered = nullptr;
    if (dbus_message_get_args(reply, nullptr, DBUS_TYPE_OBJECT_PATH, &answered, DBUS_TYPE_INVALID))
        handle = answered;
    dbus_message_unref(reply);

    const Clock::time_point deadline = answerDeadline();
    // The answer may have come in with the reply: what is queued is looked at before waiting.
    for (bool connected = true; connected && Clock::now() < deadline;
         connected = dbus_connection_read_write(connection, millisecondsLeft(deadline)))
    {
        // Empties the queue before the loop reads the socket again; read_write by itself does not
        // say that a message is already waiting. Popped messages belong to this code and are
        // released on both paths.
        while (DBusMessage* message = dbus_connection_pop_message(connection))
        {
            const char* from = dbus_message_get_path(message);
            const bool ours =
                dbus_message_is_signal(message, "org.freedesktop.portal.Request", "Response") &&
                from != nullptr && (handle == from || expected == from);
            if (!ours)
            {
                dbus_message_unref(message);
                continue;
            }
            DBusMessageIter args, results;
            // 0 means success in the portal's Response, other values that nothing was chosen.
            // Starting from 2 makes a signal without a readable number count as cancelled.
            dbus_uint32_t response = 2;
            if (dbus_message_iter_init(message, &args) &&
                dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_UINT32)
            {
                dbus_message_iter_get_basic(&args, &response);
                if (response == 0 && dbus_message_iter_next(&args) &&
                    dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_ARRAY)
                {
                    dbus_message_iter_recurse(&args, &results);
                    path = firstUri(results);
                }
            }
            dbus_message_unref(message);
            // Success without a usable local path, for example with an address that is not a file
            // one, is cancelled too.
            return response == 0 && !path.empty() ? Outcome::Chosen : Outcome::Cancelled;
        }
    }
    std::fprintf(stderr, "Dolvect: the file chooser did not answer in time; cancelled\n");
    return Outcome::Cancelled;
}

// The absolute path of program in a folder of PATH, when it is an executable file there.
std::optional<std::string> findOnPath(const char* program)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return std::nullopt;
    std::string folders = path;
    std::size_t start = 0;
    // The bound includes the size so that the last folder is handled like the others: for
    // "/usr/bin:/bin" start goes 0, 9, 14 and stops, the text being 13 long.
    while (start <= folders.size())
    {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder.front() != '/')
            continue; // a relative folder would depend on the working folder
        const std::string candidate = folder + "/" + program;
        struct stat status;
        // The file type is tested as well, because a folder also passes the execute test. stat
        // follows links, so a link to a program is accepted.
        if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

// Runs program with arguments, its standard output read back; the first line when it ended
// with 0, nothing when it ended otherwise or outlasted the deadline (it is then killed).
std::optional<std::string> runDialogProgram(const std::string& program,
                                            const std::vector<std::string>& arguments)
{
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of programs started elsewhere in the process; a stray
    // copy of the write end would hold back the end of the output.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on standard output does not inherit close-on-exec, so it is the one pipe end
    // the program keeps.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // These pointers lead into program and arguments, which must stay unchanged until posix_spawn
    // returns; the closing null marks the end of the list.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go before reading starts: while it is open, read never reports
    // the end of the output.
    close(pipeFds[1]);
    if (spawned != 0)
    {
        close(pipeFds[0]);
        return std::nullopt;
    }
    std::string out;
    bool timedOut = false;
    const Clock::time_point deadline = answerDeadline();
    for (;;)
    {
        if (Clock::now() >= deadline)
        {
            timedOut = true;
            break;
        }
        pollfd ready{pipeFds[0], POLLIN, 0};
        const int polled = poll(&ready, 1, millisecondsLeft(deadline));
        if (polled < 0 && errno != EINTR)
            break;
        // A timeout or an interrupted wait is no failure; the loop goes back to check the
        // deadline.
        if (polled <= 0)
            continue;
        char block[4096];
        const ssize_t got = read(pipeFds[0], block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // the program closed its output
        // Reading goes on past the limit so that the program does not block on a full pipe. The
        // size is tested before adding, so the text may pass the limit by less than one block.
        if (out.size() < kMaxAnswerBytes)
            out.append(block, static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);
    if (timedOut)
    {
        std::fprintf(stderr, "Dolvect: %s did not answer in time; cancelled\n", program.c_str());
        kill(child, SIGKILL);
    }
    int status = 0;
    // A program that closed its output but goes on is given the rest of the deadline.
    while (!timedOut && waitpid(child, &status, WNOHANG) == 0)
    {
        if (Clock::now() >= deadline)
        {
            kill(child, SIGKILL);
            timedOut = true;
            break;
        }
        // A short pause between checks keeps this wait from using a whole processor.
        usleep(10 * 1000);
    }
    // After the kill a blocking wait is enough to collect the child, which would otherwise stay
    // behind as a zombie.
    if (timedOut)
        (void)waitpid(child, &status, 0);
    // Any exit code but 0, the way these programs report a cancelled dialog, means no answer.
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    // Without a line break find gives npos, and substr then returns the whole text.
    const std::size_t end = out.find('\n');
    return out.substr(0, end);
}

// Uses the first program found, zenity before kdialog. Once one is found the result is Chosen or
// Cancelled, even if it fails to start.
Outcome askProgram(FileDialogKind kind, const std::vector<Filter>& filters,
                   const std::string& extension, std::string& path)
{
    const bool save = kind == FileDialogKind::Save;
    std::string program;
    std::vector<std::string> arguments;
    if (const std::optional<std::string> zenity = findOnPath("zenity"))
    {
        program = *zenity;
        arguments = {"--file-selection", save ? "--title=Export" : "--title=Import"};
        if (save)
            arguments.insert(arguments.end(),
                             {"--save", "--confirm-overwrite", "--filename=Untitled" + extension});
        for (const Filter& filter : filters)
        {
            std::string patterns;
            for (const std::string& pattern : filter.patterns)
                patterns += " " + pattern;
            // zenity takes the name, a bar and patterns separated by spaces: "--file-filter=Name |
            // *.a *.b".
            arguments.push_back("--file-filter=" + filter.name + " |" + patterns);
        }
    }
    else if (const std::optional<std::string> kdialog = findOnPath("kdialog"))
    {
        program = *kdialog;
        std::string types;
        for (const Filter& filter : filters)
        {
            std::string patterns;
            for (const std::string& pattern : filter.patterns)
                patterns += (patterns.empty() ? "" : " ") + pattern;
            // kdialog wants the reverse order, one filter to a line: "*.a *.b|Name".
            types += (types.empty() ? "" : "\n") + patterns + "|" + filter.name;
        }
        arguments = {save ? "--getsavefilename" : "--getopenfilename",
                     save ? "Untitled" + extension : ".", types};
    }
    else
    {
        return Outcome::Unavailable;
    }
    const std::optional<std::string> answer = runDialogProgram(program, arguments);
    // A relative path or other text on the first line is not taken for a file.
    if (!answer || answer->empty() || answer->front() != '/')
        return Outcome::Cancelled;
    path = *answer;
    return Outcome::Chosen;
}
} // namespace

// Both texts may be null: the extension then counts as empty and the filter gives no entries. The
// extension goes into the suggested name when saving; the path returned is the one the user chose,
// unchanged.
std::string chooseFile(FileDialogKind kind, const char* extension, const char* filter)
{
    const std::string ext = extension != nullptr ? extension : "";
    const std::vector<Filter> filters = parseFilter(filter);
    std::string path;
    Outcome outcome = askPortal(kind, filters, ext, path);
    if (outcome == Outcome::Unavailable)
        outcome = askProgram(kind, filters, ext, path);
    if (outcome == Outcome::Unavailable)
        std::fprintf(stderr,
                     "Dolvect: no file chooser portal, zenity or kdialog here (%s); cancelled\n",
                     ext.c_str());
    return outcome == Outcome::Chosen ? path : std::string();
}
} // namespace dolvect
