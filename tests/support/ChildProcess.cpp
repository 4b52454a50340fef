/*
 * Starts a program with pipes on its standard input and output and exchanges lines with it. mPid
 * is positive from a successful start until the child is reaped, and a descriptor is -1 once
 * closed. Bytes read ahead of a line end stay in mPending between calls. Both kill() and wait()
 * reap the child, close the pipes and reset mPid, so the destructor's kill() does nothing more
 * after either.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <thread>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;

void closeIfOpen(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}
} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments)
{
    int toChild[2];
    int fromChild[2];
    // Close-on-exec keeps these descriptors out of the child; the copies dup2 makes do not carry
    // the flag and stay open there.
    if (pipe2(toChild, O_CLOEXEC) != 0)
        return;
    if (pipe2(fromChild, O_CLOEXEC) != 0)
    {
        close(toChild[0]);
        close(toChild[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends must be closed here: while the test held the write end of the output pipe,
    // read() would never report its end.
    close(toChild[0]);
    close(fromChild[1]);
    mInput = toChild[1];
    mOutput = fromChild[0];
    if (spawned != 0)
    {
        ADD_FAILURE() << "cannot start " << arguments[0];
        closeIfOpen(mInput);
        closeIfOpen(mOutput);
        return;
    }
    mPid = pid;
}

ChildProcess::~ChildProcess()
{
    kill();
}

bool ChildProcess::send(const std::string& line)
{
    if (mInput < 0)
        return false;
    const std::string bytes = line + "\n";
    std::size_t sent = 0;
    // write() may take only part of the bytes, so the rest is sent in further rounds.
    while (sent < bytes.size())
    {
        const ssize_t written = write(mInput, bytes.data() + sent, bytes.size() - sent);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false; // SIGPIPE is ignored by the test programs that start children
        sent += static_cast<std::size_t>(written);
    }
    return true;
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout)
{
    // Fixed once, so interrupted polls and partial lines do not extend the timeout.
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;)
    {
        // Lines already received come first, even after the output closed: "a\nb\nc" gives "a",
        // then "b", while "c" waits for its line end.
        const std::size_t end = mPending.find('\n');
        if (end != std::string::npos)
        {
            std::string line = mPending.substr(0, end);
            mPending.erase(0, end + 1);
            return line;
        }
        if (mOutput < 0)
            return std::nullopt;
        // Polled once even when no time is left, so that a timeout of 0 takes what came.
        const long long left = std::max<long long>(
            0,
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        pollfd ready{mOutput, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return std::nullopt;
        char buffer[512];
        const ssize_t got = read(mOutput, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            closeIfOpen(mOutput); // the child closed its output: it has ended
            continue;
        }
        mPending.append(buffer, static_cast<std::size_t>(got));
    }
}

void ChildProcess::kill()
{
    // SIGKILL cannot be caught or ignored, so the wait needs no timeout. Once reaped, the pid may
    // go to another process, hence the reset.
    if (mPid > 0)
    {
        ::kill(mPid, SIGKILL);
        while (waitpid(mPid, nullptr, 0) < 0 && errno == EINTR)
        {
        }
        mPid = -1;
    }
    closeIfOpen(mInput);
    closeIfOpen(mOutput);
}

// Polls every 2 ms and leaves the child running on timeout. Once the child has ended, the output
// pipe is closed, so readLine() then gives only lines already in mPending.
std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout)
{
    if (mPid <= 0)
        return std::nullopt;
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;)
    {
        int status = 0;
        const pid_t ended = waitpid(mPid, &status, WNOHANG);
        if (ended == mPid)
        {
            mPid = -1;
            closeIfOpen(mInput);
            closeIfOpen(mOutput);
            // A child that exits with 3 gives 3; one ended by a signal gives -1.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::string ownProgramPath()
{
    char path[PATH_MAX];
    // readlink() adds no terminating null, so the string is built from the length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "";
    return std::string(path, static_cast<std::size_t>(length));
}
