#pragma once

// A program started by a test and talked to in lines, on its standard input and output. Every
// wait is bounded; the process is killed and reaped when the object goes, if it has not ended.
//
//     ChildProcess child({ownProgramPath(), "--child"});
//     child.send("count");
//     std::optional<std::string> answer = child.readLine(std::chrono::seconds(10));
//
// The child inherits the environment (so BRISVANE_REGISTRY_DIR as a test set it) and standard
// error; no other descriptor of the test.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class ChildProcess
{
public:
    // arguments[0] is the program's path.
    explicit ChildProcess(const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return mPid > 0; }
    // One line; false when it cannot be written (the child has ended).
    bool send(const std::string& line);
    // The next line without its line end; nothing when none came within timeout.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Kills the child at once and reaps it.
    void kill();
    // Waits for the child to end by itself: its exit status, or nothing after timeout.
    std::optional<int> wait(std::chrono::milliseconds timeout);

private:
    int mPid = -1;
    int mInput = -1;  // the child's standard input
    int mOutput = -1; // its standard output
    std::string mPending;
};

// The absolute path of the running test program, to start it again as a child.
std::string ownProgramPath();
