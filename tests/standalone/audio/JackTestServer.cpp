/*
 * Runs a private jackd child process for a test and records audio from it through an ordinary JACK
 * client. The server's constructor goes through launch(), which ends either with a child that a
 * probe client could reach or with a reason for the skip; the destructor goes through stop() and
 * then puts the environment back. On the recording side JACK's process callback fills buffers
 * allocated beforehand, and the test thread reads them. The two meet in atomics: the frame count
 * publishes finished samples, and a flag asks the callback to start over.
 */
#include "JackTestServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr auto kStartWait = std::chrono::seconds(10);
constexpr auto kStopWait = std::chrono::seconds(5);

void silent(const char*) {}

std::string findJackd()
{
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"})
    {
        const std::string path = std::string(folder) + "/jackd";
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return "";
}

// Polls instead of blocking, so a child that ignores its signal costs at most the timeout. The
// check comes before the clock, so even a zero timeout looks once. After true the child is reaped
// and its id may be reused by the system: it must not be signalled again.
bool reaped(int pid, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    do
    {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (Clock::now() < deadline);
    return false;
}

// A server that did not exit cleanly leaves its sockets and semaphores, named after it, in
// /dev/shm; its shared segments are reclaimed by the next server that starts.
void removeLeftovers(const std::string& server)
{
    DIR* folder = opendir("/dev/shm");
    if (folder == nullptr)
        return;
    // The underscore at each end keeps similar names apart: the marker _tess70_1_ does not occur
    // in a name that contains _tess70_10_.
    const std::string marker = "_" + server + "_";
    while (dirent* entry = readdir(folder))
    {
        const std::string name = entry->d_name;
        if (name.rfind("jack", 0) == 0 && name.find(marker) != std::string::npos)
            unlink(("/dev/shm/" + name).c_str());
    }
    closedir(folder);
}
} // namespace

void quietJack()
{
    jack_set_error_function(silent);
    jack_set_info_function(silent);
}

JackTestServer::JackTestServer(int rate, int period)
{
    static std::atomic<int> serial{0};
    // The process id separates test programs running side by side, the serial number the servers
    // within one of them: process 70 gets tess70_0, then tess70_1.
    serverName = "tess" + std::to_string(getpid()) + "_" + std::to_string(serial++);
    quietJack();
    if (findJackd().empty())
    {
        reason = "jackd is not installed (scripts/install-deps installs jackd2)";
        return;
    }
    pid = launch(rate, period);
    if (pid <= 0)
        return;
    // The old value is copied into a string before setenv replaces it, since the pointer from
    // getenv need not stay valid after that.
    if (const char* old = std::getenv("JACK_DEFAULT_SERVER"))
    {
        hadDefault = true;
        previousDefault = old;
    }
    setenv("JACK_DEFAULT_SERVER", serverName.c_str(), 1);
}

int JackTestServer::launch(int rate, int period)
{
    const std::string jackd = findJackd();
    const std::vector<std::string> arguments = {jackd,      "-n",
                                                serverName, "--no-realtime",
                                                "-d",       "dummy",
                                                "-r",       std::to_string(rate),
                                                "-p",       std::to_string(period)};
    // These pointers lead into the strings of arguments, which must stay alive and unchanged until
    // execv. The list is built before the fork so that the child allocates nothing: another thread
    // could have held the allocator's lock at that moment.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);

    const pid_t child = fork();
    if (child == 0)
    {
        // The server must not outlive a test that crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(jackd.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and the stdio buffers
        // copied from the test; the parent then sees a child that has ended.
        _exit(127);
    }
    if (child < 0)
    {
        reason = "jackd cannot be started";
        return -1;
    }

    // Up when a client can connect without starting a server.
    const auto deadline = Clock::now() + kStartWait;
    while (Clock::now() < deadline)
    {
        int status = 0;
        // Looked at before each probe, so a server that gives up ends the wait at once and not
        // after ten seconds. The successful waitpid has also reaped the child.
        if (waitpid(child, &status, WNOHANG) == child)
        {
            reason = "jackd exited at once (no dummy driver, or not allowed to run here)";
            removeLeftovers(serverName);
            return -1;
        }
        jack_status_t jackStatus{};
        // JackNoStartServer keeps libjack from starting a server itself, which would make the
        // probe succeed for the wrong one; JackServerName makes it read the name passed as the
        // last argument.
        const auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
        if (jack_client_t* probe =
                jack_client_open("probe", options, &jackStatus, serverName.c_str()))
        {
            jack_client_close(probe);
            return child;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(child, SIGTERM);
    if (!reaped(child, kStopWait))
    {
        ::kill(child, SIGKILL);
        reaped(child, kStopWait);
    }
    removeLeftovers(serverName);
    reason = "jackd did not answer within " + std::to_string(kStartWait.count()) + " s";
    return -1;
}

JackTestServer::~JackTestServer()
{
    stop();
    if (hadDefault)
        setenv("JACK_DEFAULT_SERVER", previousDefault.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
}

void JackTestServer::kill()
{
    // The guard matters beyond a missing server: to the system call, 0 means the whole process
    // group and -1 every process that may be signalled.
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    reaped(pid, kStopWait);
    pid = -1;
    killed = true;
}

void JackTestServer::stop()
{
    if (killed)
    {
        // A server that dies keeps its entry in JACK's machine-wide table of servers, which
        // holds eight; only a server of the same name frees it: one is started and stopped.
        // (Not at once after the kill: libjack crashes closing a client of the dead server
        // once another client of the process has opened.)
        killed = false;
        // Rate and period are of no account here, as this server is stopped again just below. If
        // it does not start, pid is -1 and the next check returns.
        pid = launch(44100, 256);
    }
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    if (!reaped(pid, kStopWait))
    {
        ::kill(pid, SIGKILL);
        reaped(pid, kStopWait);
    }
    pid = -1;
    removeLeftovers(serverName);
}

JackCapture::JackCapture(const std::string& server, int channels, double seconds)
{
    jack_status_t status{};
    const auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
    client = jack_client_open("capture", options, &status, server.c_str());
    if (client == nullptr)
        return;
    // Frames per channel: 2 seconds at 48000 make 96000. Later frames are dropped by the callback,
    // not appended.
    const size_t capacity = size_t(seconds * jack_get_sample_rate(client));
    for (int c = 0; c < channels; ++c)
    {
        const std::string name = "in_" + std::to_string(c + 1);
        ports.push_back(
            jack_port_register(client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
        samples.emplace_back(capacity, 0.0f);
    }
    // Callbacks have to be set before jack_activate, after which JACK may call them from its own
    // thread; by now ports and samples have their final size.
    jack_set_process_callback(client, process, this);
    jack_set_xrun_callback(client, xrun, this);
    if (jack_activate(client) != 0)
    {
        jack_client_close(client);
        client = nullptr;
    }
}

JackCapture::~JackCapture()
{
    // Closing ends the callbacks while the buffers they write to still exist, because members are
    // destroyed only after this body.
    if (client != nullptr)
        jack_client_close(client);
}

bool JackCapture::connect(const std::string& sourcePort, int channel)
{
    // JACK wants the source first and the destination second. The channel counts from 0, although
    // the port names count from in_1.
    return jack_connect(client, sourcePort.c_str(), jack_port_name(ports[size_t(channel)])) == 0;
}

void JackCapture::restart()
{
    // The process callback starts over at its next cycle; until it has, nothing is recorded.
    recorded.store(0, std::memory_order_release);
    xruns.store(0, std::memory_order_release);
    restartRequested.store(true, std::memory_order_release);
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (restartRequested.load(std::memory_order_acquire) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int JackCapture::xrun(void* self)
{
    static_cast<JackCapture*>(self)->xruns.fetch_add(1, std::memory_order_acq_rel);
    return 0;
}

bool JackCapture::waitForFrames(long frames, std::chrono::milliseconds timeout) const
{
    const auto deadline = Clock::now() + timeout;
    while (recordedFrames() < frames)
    {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<float> JackCapture::channel(int channel) const
{
    const auto& all = samples[size_t(channel)];
    // The acquire load in recordedFrames() pairs with the release store at the end of process(),
    // so the samples below that count are visible to this thread.
    return std::vector<float>(all.begin(), all.begin() + recordedFrames());
}

bool JackCapture::setPeriod(int frames)
{
    return jack_set_buffer_size(client, jack_nframes_t(frames)) == 0;
}

int JackCapture::process(jack_nframes_t frames, void* self)
{
    auto& capture = *static_cast<JackCapture*>(self);
    if (capture.restartRequested.load(std::memory_order_acquire))
    {
        // Zeroed here again because a cycle already under way during restart() may have stored its
        // old total afterwards. This same cycle then records from position 0.
        capture.recorded.store(0, std::memory_order_relaxed);
        capture.restartRequested.store(false, std::memory_order_release);
    }
    const long at = capture.recorded.load(std::memory_order_relaxed);
    // With 1000 frames of capacity and 896 recorded, a cycle of 128 copies only 104; the next
    // finds no room and returns. front() needs at least one channel.
    const long room = long(capture.samples.front().size()) - at;
    const long n = std::min(long(frames), room);
    if (n <= 0)
        return 0;
    for (size_t c = 0; c < capture.ports.size(); ++c)
    {
        const auto* in = static_cast<const float*>(jack_port_get_buffer(capture.ports[c], frames));
        std::copy_n(in, n, capture.samples[c].begin() + at);
    }
    // Stored after all channels are copied, so a reader never counts a frame that some channel
    // still lacks.
    capture.recorded.store(at + n, std::memory_order_release);
    return 0;
}
