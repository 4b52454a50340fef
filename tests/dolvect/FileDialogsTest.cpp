// The support library's file dialogs: on a session bus of the test's own, a fake desktop portal
// answers OpenFile and SaveFile, and the library gives back its file or "cancelled"; without a
// bus a fake zenity on PATH answers; with neither the dialogs are cancelled with a line on
// stderr. A dialog that never answers is cancelled once its time is up.

#include "HelperLibrary.h"

#include "ChildProcess.h"
#include "InstalledProduct.h"
#include "TempFolder.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{
// Label and pattern are split by a bar and the list ends with two. The zenity test follows this
// text through: it has to arrive there as "Tessaphon Preset File (*.tessbank) | *.tessbank".
constexpr const char* kFilter = "Tessaphon Preset File (*.tessbank)|*.tessbank||";
constexpr auto kStartTime = std::chrono::seconds(10);

// A session bus of the test's own, gone with the object. It starts no service of the machine's
// (a real portal would answer in place of the fake one).
class SessionBus
{
public:
    SessionBus()
    {
        // The socket lies in the object's own folder, so two buses never share an address. The
        // policy lets any client own any name, without which the fake portal could not take the
        // portal's.
        writeTextFile(folder / "bus.conf",
                      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                      "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                      "busconfig.dtd\">\n<busconfig><type>session</type><listen>unix:dir=" +
                          folder.path() +
                          "</listen><policy context=\"default\"><allow send_destination=\"*\" "
                          "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                          "</policy></busconfig>\n");
        // Without forking, the daemon stays the process that ChildProcess started. It prints its
        // address on standard output, where the next statement reads it.
        daemon = std::make_unique<ChildProcess>(std::vector<std::string>{
            "/usr/bin/dbus-daemon", "--config-file=" + (folder / "bus.conf"), "--nofork",
            "--print-address=1"});
        // A daemon that fails to start or prints nothing in ten seconds leaves the address empty,
        // which the test checks before it goes on.
        address = daemon->readLine(kStartTime).value_or("");
    }
    std::string address;

private:
    TempFolder folder;
    // Declared after the folder and so destroyed before it: the folder holds the daemon's socket
    // and configuration.
    std::unique_ptr<ChildProcess> daemon;
};

// What the fake portal answers: a file, a cancel, or nothing at all.
enum class PortalAnswer
{
    File,
    Cancel,
    Silence
};

// org.freedesktop.portal.Desktop on a bus, answering every FileChooser request on a thread of
// its own and recording the method and whether the filter came with it.
class FakePortal
{
public:
    // Takes the portal's name on the bus and then starts the serving thread. On a failure it
    // records a test failure and starts no thread, which is why the destructor asks whether there
    // is one to join.
    FakePortal(const std::string& address, PortalAnswer answer, std::string uri)
        : answer(answer), uri(std::move(uri))
    {
        DBusError error;
        dbus_error_init(&error);
        // A private connection belongs to this object alone, so the destructor may close it;
        // libdbus forbids closing a shared one.
        connection = dbus_connection_open_private(address.c_str(), &error);
        // The order matters: a connection must be registered with the bus before it can ask for a
        // name. Without queueing, a name that is already taken is refused at once, and then no
        // error text is set, hence the test of error.message below.
        if (connection == nullptr || !dbus_bus_register(connection, &error) ||
            dbus_bus_request_name(connection, "org.freedesktop.portal.Desktop",
                                  DBUS_NAME_FLAG_DO_NOT_QUEUE,
                                  &error) != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
        {
            ADD_FAILURE() << "no fake portal: " << (error.message ? error.message : "");
            dbus_error_free(&error);
            return;
        }
        worker = std::thread([this] { serve(); });
    }
    ~FakePortal()
    {
        // The thread uses the connection without a lock, so it has to be joined before the
        // connection is closed. Closing also gives the name back to the bus, and the next portal
        // of a test can take it.
        stop = true;
        if (worker.joinable())
            worker.join();
        if (connection != nullptr)
        {
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
        }
    }
    std::vector<std::string> calls()
    {
        // Returns a copy under the lock, since the serving thread may be appending meanwhile.
        std::lock_guard<std::mutex> lock(mutex);
        return recorded;
    }

private:
    void serve()
    {
        while (!stop)
        {
            // Waits at most 50 ms for traffic, which bounds how long the destructor waits for an
            // idle thread to notice stop. It also writes out replies that were queued but not
            // flushed.
            dbus_connection_read_write(connection, 50);
            // One read can bring several messages, so the queue is emptied before the next wait.
            while (DBusMessage* message = dbus_connection_pop_message(connection))
            {
                // The bus sends signals of its own to a connection, such as NameAcquired; the type
                // test passes over them before the interface is looked at.
                if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL &&
                    std::strcmp(dbus_message_get_interface(message),
                                "org.freedesktop.portal.FileChooser") == 0)
                    request(message);
                dbus_message_unref(message);
            }
        }
    }

    // Replies with the request's path (made of the sender and the caller's token), then sends
    // its Response.
    void request(DBusMessage* call)
    {
        // Stays "none" when the caller's options hold no handle_token.
        std::string token = "none";
        bool filtered = false;
        DBusMessageIter args, options;
        dbus_message_iter_init(call, &args);
        dbus_message_iter_next(&args); // parent window
        dbus_message_iter_next(&args); // title
        dbus_message_iter_recurse(&args, &options);
        for (; dbus_message_iter_get_arg_type(&options) == DBUS_TYPE_DICT_ENTRY;
             dbus_message_iter_next(&options))
        {
            DBusMessageIter entry, variant;
            // Each option is a key followed by a variant: one step moves from the key to the
            // variant, and recursing into that reaches the value itself.
            dbus_message_iter_recurse(&options, &entry);
            const char* key = nullptr;
            dbus_message_iter_get_basic(&entry, &key);
            dbus_message_iter_next(&entry);
            dbus_message_iter_recurse(&entry, &variant);
            if (std::strcmp(key, "handle_token") == 0)
            {
                const char* value = nullptr;
                dbus_message_iter_get_basic(&variant, &value);
                // libdbus hands out a pointer into the message, so the text is copied here and the
                // pointer is not freed.
                token = value;
            }
            if (std::strcmp(key, "filters") == 0)
            {
                char* signature = dbus_message_iter_get_signature(&variant);
                // Checks the type alone, not the labels or patterns: an array of structs, each a
                // string and an array of number and string pairs.
                filtered = std::strcmp(signature, "a(sa(us))") == 0;
                dbus_free(signature);
            }
        }
        {
            // Recorded before any reply goes out, so a test that has its dialog's answer is
            // certain to find the call in calls(). The lock ends with the block and is not held
            // while sending.
            std::lock_guard<std::mutex> lock(mutex);
            recorded.push_back(std::string(dbus_message_get_member(call)) +
                               (filtered ? " filtered" : ""));
        }
        // A unique bus name starts with a colon, which is skipped, and its dots may not stand in
        // an object path. Sender ":1.42" with token "t" gives the path ending in "request/1_42/t".
        std::string sender = dbus_message_get_sender(call) + 1;
        for (char& c : sender)
            if (c == '.')
                c = '_';
        const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
        DBusMessage* reply = dbus_message_new_method_return(call);
        const char* handle = path.c_str();
        dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID);
        dbus_connection_send(connection, reply, nullptr);
        dbus_message_unref(reply);
        // The caller has its request's path by now but gets no Response, so its own time limit has
        // to end the wait. The queued reply leaves with the next read_write in serve().
        if (answer == PortalAnswer::Silence)
            return;
        DBusMessage* signal =
            dbus_message_new_signal(path.c_str(), "org.freedesktop.portal.Request", "Response");
        DBusMessageIter out, results, entry, variant, uris;
        dbus_message_iter_init_append(signal, &out);
        // The Response carries 0 for a chosen file and 1 for a cancel; the results array follows
        // in both cases and is empty for a cancel.
        const dbus_uint32_t code = answer == PortalAnswer::File ? 0 : 1;
        dbus_message_iter_append_basic(&out, DBUS_TYPE_UINT32, &code);
        dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "{sv}", &results);
        if (answer == PortalAnswer::File)
        {
            const char* key = "uris";
            const char* value = uri.c_str();
            dbus_message_iter_open_container(&results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
            dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
            dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
            dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &uris);
            dbus_message_iter_append_basic(&uris, DBUS_TYPE_STRING, &value);
            // Containers are closed from the innermost outwards, as libdbus requires; the parent
            // cannot be used while a child is open.
            dbus_message_iter_close_container(&variant, &uris);
            dbus_message_iter_close_container(&entry, &variant);
            dbus_message_iter_close_container(&results, &entry);
        }
        dbus_message_iter_close_container(&out, &results);
        dbus_connection_send(connection, signal, nullptr);
        dbus_connection_flush(connection);
        dbus_message_unref(signal);
    }

    DBusConnection* connection = nullptr;
    PortalAnswer answer;
    std::string uri;
    // Written by the destroying thread and read by the serving one, hence atomic. The answer and
    // the uri need no guard, as they are set before the thread starts and not changed after.
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<std::string> recorded;
    std::thread worker;
};

class DesktopFileDialogs : public testing::Test
{
protected:
    // The dialog's answer: the path, or "cancelled".
    std::string ask(const char* exportName)
    {
        // A null answer means cancelled. Otherwise both texts are copied into one string, so a
        // single comparison checks the folder and the full path together.
        const DolvectDialogAnswer* answer =
            library.find<DolvectFileDialog>(exportName)(".tessbank", kFilter);
        if (answer == nullptr)
            return "cancelled";
        return std::string(answer->folder) + " | " + answer->path;
    }

    // A program on the PATH of the test's own: a shell script body.
    void fakeProgram(const char* name, const std::string& body)
    {
        const std::string path = programs / name;
        writeTextFile(path, "#!/bin/sh\n" + body);
        // Without the execute bit the script could not be run as a program.
        chmod(path.c_str(), 0755);
    }

    dolvect::HelperLibrary library = dolvect::loadHelperLibrary();
    TempFolder programs;
    // The test's folder stands in for the whole PATH, so a zenity or kdialog of the machine cannot
    // answer. The scripts therefore use shell builtins or absolute paths.
    ScopedEnvironment path{"PATH", programs.path()};
    ScopedEnvironment noBus{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
    // One second of waiting keeps the silent cases short; the tests allow them five.
    ScopedEnvironment shortWait{"DOLVECT_DIALOG_SECONDS", std::string("1")};
};
} // namespace

TEST_F(DesktopFileDialogs, TheDesktopPortalChoosesTheFileOrCancels)
{
    SessionBus bus;
    ASSERT_NE(bus.address, "");
    // Set over the fixture's missing bus address until the test ends. The portals live in inner
    // blocks, one at a time, because the name can have one owner.
    const ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", bus.address);
    fakeProgram("zenity", "echo /never/asked.tessbank\n"); // the portal comes first
    {
        // The %20 has to come back as a space, in the folder as well as in the path.
        FakePortal portal(bus.address, PortalAnswer::File, "file:///home/u/My%20Sounds/a.tessbank");
        EXPECT_EQ(ask("ShowOpenDialogEx"), "/home/u/My Sounds | /home/u/My Sounds/a.tessbank");
        EXPECT_EQ(ask("ShowSaveDialogEx"), "/home/u/My Sounds | /home/u/My Sounds/a.tessbank");
        EXPECT_EQ(portal.calls(),
                  (std::vector<std::string>{"OpenFile filtered", "SaveFile filtered"}));
    }
    {
        FakePortal portal(bus.address, PortalAnswer::Cancel, "");
        EXPECT_EQ(ask("ShowOpenDialogEx"), "cancelled");
    }
    {
        FakePortal portal(bus.address, PortalAnswer::File, "https://example.org/a.tessbank");
        EXPECT_EQ(ask("ShowOpenDialogEx"), "cancelled") << "only a local file is a path";
    }
    {
        // A portal that never answers: cancelled once the wait is up.
        FakePortal portal(bus.address, PortalAnswer::Silence, "");
        testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ask("ShowSaveDialogEx"), "cancelled");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("did not answer in time"),
                  std::string::npos);
    }
    // A bus without a portal: the next way, zenity.
    EXPECT_EQ(ask("ShowOpenDialogEx"), "/never | /never/asked.tessbank");
}

TEST_F(DesktopFileDialogs, WithoutABusZenityOrKdialogOnThePathChoose)
{
    const std::string arguments = programs / "arguments";
    fakeProgram("kdialog", "echo /from/kdialog.tessbank\n");
    // The script writes its arguments one to a line, then answers a name with a space, a semicolon
    // and $(x). The name has to come back unchanged, which shows that no shell evaluated it on the
    // way. With kdialog present too, this also shows that zenity is asked first.
    fakeProgram("zenity", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + arguments +
                              "'\necho '/tmp/a b;$(x).tessbank'\n");
    EXPECT_EQ(ask("ShowSaveDialogEx"), "/tmp | /tmp/a b;$(x).tessbank");
    EXPECT_EQ(readTextFile(arguments),
              "--file-selection\n--title=Export\n--save\n--confirm-overwrite\n"
              "--filename=Untitled.tessbank\n"
              "--file-filter=Tessaphon Preset File (*.tessbank) | *.tessbank\n");

    // A cancel in zenity is final: kdialog is still on the PATH, and its file must not come back
    // instead.
    fakeProgram("zenity", "exit 1\n"); // the user cancelled
    EXPECT_EQ(ask("ShowOpenDialogEx"), "cancelled");
    // With exec the sleep takes the shell's place, so the process that was started is the one that
    // hangs. Its 30 seconds lie well beyond the five allowed below.
    fakeProgram("zenity", "exec /bin/sleep 30\n");
    const auto start = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    EXPECT_EQ(ask("ShowOpenDialogEx"), "cancelled");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("did not answer in time"),
              std::string::npos);

    std::filesystem::remove(programs / "zenity");
    EXPECT_EQ(ask("ShowOpenDialogEx"), "/from | /from/kdialog.tessbank");
}

TEST_F(DesktopFileDialogs, WithNeitherTheDialogsAreCancelledWithALineOnStderr)
{
    // The programs folder is empty and no bus is set, so all ways fail. One capture covers both
    // dialogs, and the search is met by a single matching line.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ask("ShowOpenDialogEx"), "cancelled");
    EXPECT_EQ(ask("ShowSaveDialogEx"), "cancelled");
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("no file chooser portal, zenity or kdialog here (.tessbank); cancelled"),
              std::string::npos)
        << written;
}
