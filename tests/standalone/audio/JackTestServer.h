#pragma once

// A JACK server of a test's own: `jackd -d dummy --no-realtime` under a unique name, made the
// default server of the process (JACK_DEFAULT_SERVER) for the object's life, and stopped and
// cleaned away when the object goes. Every wait is bounded. When jackd cannot run here,
// available() is false and why() says so; the test skips.
//
//     JackTestServer server(48000, 128);
//     if (!server.available()) GTEST_SKIP() << server.why();
//
// JackCapture is a client of that server that records what other ports play: one input port
// per port it is connected to, recording from the process callback into a buffer sized ahead.

#include <atomic>
#include <chrono>
#include <jack/jack.h>
#include <string>
#include <vector>

// Keeps JACK's own messages (a failed connection, a server gone) off the test's output.
void quietJack();

class JackTestServer
{
public:
    JackTestServer(int rate, int period);
    ~JackTestServer();
    JackTestServer(const JackTestServer&) = delete;
    JackTestServer& operator=(const JackTestServer&) = delete;

    bool available() const { return pid > 0; }
    const std::string& why() const { return reason; }
    const std::string& name() const { return serverName; }
    // Kills the server at once (SIGKILL), as a crash would, and reaps it. Every client of the
    // dead server in this process must be closed before this object goes.
    void kill();

private:
    // Starts jackd under this server's name; its process id once a client can connect.
    int launch(int rate, int period);
    void stop();

    std::string serverName;
    std::string reason;
    std::string previousDefault;
    bool hadDefault = false;
    int pid = -1;
    bool killed = false;
};

class JackCapture
{
public:
    // A client of the named server with `channels` input ports, recording up to `seconds`.
    JackCapture(const std::string& server, int channels, double seconds);
    ~JackCapture();
    JackCapture(const JackCapture&) = delete;
    JackCapture& operator=(const JackCapture&) = delete;

    bool ready() const { return client != nullptr; }
    // Connects another client's output port to input port `channel`.
    bool connect(const std::string& sourcePort, int channel);
    // Records from the next cycle on, dropping what was recorded (recording runs from the start).
    void restart();
    // Waits until `frames` frames are recorded; false after timeout.
    bool waitForFrames(long frames, std::chrono::milliseconds timeout) const;
    long recordedFrames() const { return recorded.load(std::memory_order_acquire); }
    // Late cycles of the server since the last restart: a busy machine can make the server skip
    // a client's cycle, so what was recorded then is not what was played.
    int xrunsSinceRestart() const { return xruns.load(std::memory_order_acquire); }
    // The samples of one channel recorded so far.
    std::vector<float> channel(int channel) const;
    // Asks the server for another period.
    bool setPeriod(int frames);
    jack_client_t* jackClient() const { return client; }

private:
    static int process(jack_nframes_t frames, void* self);
    static int xrun(void* self);

    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> ports;
    std::vector<std::vector<float>> samples;
    std::atomic<long> recorded{0};
    std::atomic<bool> restartRequested{false};
    std::atomic<int> xruns{0};
};
