#pragma once

// The callback-driven protocol on JACK. Its one driver is the JACK server the environment names
// (JACK_DEFAULT_SERVER, else "default"); selecting it opens a client without starting a server.
// The channels are the server's physical ports, with their names; the buffer sizes are the
// server's period; the rate is the server's, adopted when the driver is opened. open registers
// one port per channel, start activates the client and connects its ports to the physical ones,
// stop deactivates it, releaseChannels closes the client.
//
// JACK's process callback is the device period: it runs AudioManager::process on the ports'
// buffers. Its buffer-size, rate and shutdown callbacks only post a device event; the host
// handles it on the user-interface thread (Audio::handleDeviceEvent), where reopen re-makes the
// rings for the new period while the client stays in the graph, so its connections hold. Until
// then the process callback cuts a longer cycle into periods of the opened length and hands a
// shorter one over as it is.

#include "AudioManager.h"

#include <array>
#include <atomic>
#include <jack/jack.h>
#include <string>
#include <vector>

class JackAudioIn;
class JackAudioOut;

class JackManager : public AudioManager
{
public:
    static constexpr int kMaxJackChannels = 32; // per direction

    explicit JackManager(Audio& owner);
    ~JackManager() override;

    int open(int frames) override; // frames is not used: the server's period is
    int close() override;
    std::string name() const override { return "JACK"; }
    int driverCount() const override { return int(driverNames.size()); }
    std::string driverName(int i) const override;
    int selectDriver(int i) override;
    int start() override;
    int stop() override;
    int refreshDrivers() override;
    int releaseChannels() override;
    void setLatency(int) override {}
    bool hasControlPanel() const override { return false; }
    int canSampleRate(double rate) override;
    int setSampleRate(double rate) override;
    int reopen() override;

    // The server the driver connects to.
    const std::string& serverName() const { return driverNames.front(); }
    // The client's own port of output (input) channel i, "" when none is registered.
    std::string outputPortName(int i) const;
    std::string inputPortName(int i) const;
    // The period the rings were opened for, 0 when closed.
    int openedPeriod() const { return period.load(std::memory_order_relaxed); }

private:
    static int processCallback(jack_nframes_t frames, void* self) noexcept;
    static int bufferSizeCallback(jack_nframes_t frames, void* self) noexcept;
    static int sampleRateCallback(jack_nframes_t rate, void* self) noexcept;
    static void shutdownCallback(void* self) noexcept;
    void runCycle(int frames) noexcept;
    // Stops the device thread from touching the rings and waits until it does not.
    void closeGate();
    // Registers ports named prefix 1, prefix 2, ... until one fails.
    void registerPorts(std::vector<jack_port_t*>& ports, size_t count, const char* prefix,
                       unsigned long direction);
    void unregisterPorts();
    void readServerLimits();

    std::vector<std::string> driverNames;
    jack_client_t* client = nullptr;
    int currentDriver = -1;
    bool opened = false;
    bool started = false;
    std::vector<jack_port_t*> inputPorts;
    std::vector<jack_port_t*> outputPorts;
    std::vector<std::string> physicalInputs;  // where our output ports connect to
    std::vector<std::string> physicalOutputs; // what connects to our input ports

    // Shared with JACK's threads. The gate: the process callback works on the rings only while
    // `running`, and marks `inCycle` while it does (both sequentially consistent, so that a
    // closer that sees no cycle after closing knows none will start on the rings).
    std::atomic<bool> running{false};
    std::atomic<bool> inCycle{false};
    std::atomic<bool> serverGone{false};
    std::atomic<int> period{0};
    std::atomic<int> serverRate{0};
    std::array<float*, kMaxJackChannels> inputBuffers{};
    std::array<float*, kMaxJackChannels> outputBuffers{};
};
