/*
 * Runs one JACK client for the selected driver. Setup has three layers: selectDriver opens the
 * client and makes a channel per physical port, open makes the rings and registers the client's
 * ports, and start activates and connects them; stop, close and releaseChannels undo these in
 * reverse. On the device thread, runCycle points the channels at the port buffers and calls
 * process. The flags running and inCycle form a gate that keeps cycles off the rings while the
 * user-interface thread changes them, and period, serverRate and serverGone are atomics shared
 * with the JACK callbacks.
 */
#include "JackManager.h"

#include "Audio.h"
#include "AudioCodes.h"
#include "DriverNames.h"
#include "JackChannels.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace
{
constexpr const char* kClientName = "tessaphon";
// How long closing the gate waits for a running cycle; a cycle lasts a period (milliseconds).
constexpr auto kGateWait = std::chrono::seconds(2);

std::vector<std::string> physicalPorts(jack_client_t* client, unsigned long direction)
{
    std::vector<std::string> names;
    const char** ports =
        jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | direction);
    if (ports == nullptr)
        return names;
    for (int i = 0; ports[i] != nullptr && i < JackManager::kMaxJackChannels; ++i)
        names.emplace_back(ports[i]);
    // The list belongs to JACK's allocator and must go back through jack_free; the names were
    // copied into strings above.
    jack_free(ports);
    return names;
}
} // namespace

JackManager::JackManager(Audio& owner) : AudioManager(owner)
{
    refreshDrivers();
}

JackManager::~JackManager()
{
    // The base destructor knows nothing of the client, so ports, channels and client have to go
    // while this class's members still exist.
    JackManager::releaseChannels();
}

int JackManager::refreshDrivers()
{
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    // The list holds a single name at index 0; a variable that is unset or empty gives "default".
    driverNames.assign(1, server != nullptr && *server != '\0' ? server : "default");
    return 0;
}

std::string JackManager::driverName(int i) const
{
    return listedDriverName(driverNames, i, name());
}

int JackManager::selectDriver(int i)
{
    // Audio::closeDriver leaves the client open, so choosing the same driver again reuses the
    // client and its channels and goes straight on to open.
    if (i == currentDriver && client != nullptr)
        return kAudioOk;
    releaseChannels();
    smallest = largest = preferred = granularity = 0;
    latencyFrames = -1;
    if (i < 0 || i >= driverCount())
        return kAudioDriverDidNotLoad;

    jack_status_t status{};
    // JackNoStartServer makes the call fail when no server runs instead of launching one;
    // JackServerName makes it read the server name from the extra argument.
    const auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
    client = jack_client_open(kClientName, options, &status, driverNames[size_t(i)].c_str());
    if (client == nullptr)
        return kAudioDriverDidNotLoad;
    serverGone.store(false);
    // Callbacks have to be in place before jack_activate, which only start calls.
    if (jack_set_process_callback(client, processCallback, this) != 0 ||
        jack_set_buffer_size_callback(client, bufferSizeCallback, this) != 0 ||
        jack_set_sample_rate_callback(client, sampleRateCallback, this) != 0)
    {
        jack_client_close(client);
        client = nullptr;
        return kAudioDriverDidNotLoad;
    }
    jack_on_shutdown(client, shutdownCallback, this);

    readServerLimits();
    latencyFrames = preferred;
    // JACK's capture ports are sources (our inputs); its playback ports are sinks (our outputs).
    physicalOutputs = physicalPorts(client, JackPortIsOutput);
    physicalInputs = physicalPorts(client, JackPortIsInput);
    // Channel k keeps the index of its physical port; start relies on this when it connects port k
    // to name k.
    for (size_t k = 0; k < physicalOutputs.size(); ++k)
        addInput(std::make_unique<JackAudioIn>(int(k), physicalOutputs[k]));
    for (size_t k = 0; k < physicalInputs.size(); ++k)
        addOutput(std::make_unique<JackAudioOut>(int(k), physicalInputs[k]));
    currentDriver = i;
    return kAudioOk;
}

void JackManager::readServerLimits()
{
    // The server runs one period and one rate; a client can choose neither.
    const int frames = int(jack_get_buffer_size(client));
    smallest = largest = preferred = frames;
    granularity = 0;
    rate = double(jack_get_sample_rate(client));
    serverRate.store(int(jack_get_sample_rate(client)));
}

int JackManager::open(int)
{
    if (client == nullptr)
        return kAudioNoDriver;
    if (serverGone.load())
        return kAudioNotPresent;
    // Without this, a second open would append another set of ports to the lists.
    if (opened)
        close();
    // The server's rate is adopted: a client cannot set it, and forcing a stored one would
    // refuse every server that runs another.
    readServerLimits();
    // readServerLimits has just made the three sizes equal, so frames is the server's period; the
    // argument of open is ignored.
    const int frames = smallest == largest && largest == preferred
                           ? preferred
                           : (latencyFrames == -1 ? preferred : latencyFrames);
    if (const int result = AudioManager::open(frames); result != 0)
        return result;

    registerPorts(inputPorts, inputs.size(), "in_", JackPortIsInput);
    registerPorts(outputPorts, outputs.size(), "out_", JackPortIsOutput);
    // registerPorts stops at the first refusal, so a shorter list means failure. Ports and
    // channels must match one to one, because runCycle uses the port index for both.
    if (inputPorts.size() != inputs.size() || outputPorts.size() != outputs.size())
    {
        unregisterPorts();
        AudioManager::close();
        return kAudioNoMemory;
    }
    opened = true;
    period.store(frames);
    return kAudioOk;
}

void JackManager::registerPorts(std::vector<jack_port_t*>& ports, size_t count, const char* prefix,
                                unsigned long direction)
{
    for (size_t k = 0; k < count; ++k)
    {
        // Names count from 1, so the port of inputs[0] is "in_1".
        const std::string portName = prefix + std::to_string(k + 1);
        jack_port_t* port =
            jack_port_register(client, portName.c_str(), JACK_DEFAULT_AUDIO_TYPE, direction, 0);
        if (port == nullptr)
            return;
        ports.push_back(port);
    }
}

void JackManager::unregisterPorts()
{
    // Once the server is gone its ports are gone too, and only the pointers are left to forget.
    if (!serverGone.load())
    {
        for (jack_port_t* port : inputPorts)
            jack_port_unregister(client, port);
        for (jack_port_t* port : outputPorts)
            jack_port_unregister(client, port);
    }
    inputPorts.clear();
    outputPorts.clear();
}

int JackManager::close()
{
    // Cycles must end before the ports and rings they use are taken away.
    if (started)
        stop();
    if (opened)
    {
        unregisterPorts();
        opened = false;
        period.store(0);
    }
    return AudioManager::close();
}

int JackManager::start()
{
    if (client == nullptr || !opened)
        return kAudioStartWithoutBuffers;
    if (started)
        return kAudioOk;
    // Set before the activation, since JACK may run the first cycle before jack_activate returns.
    running.store(true);
    if (jack_activate(client) != 0)
    {
        running.store(false);
        return kAudioHardwareFault;
    }
    // JACK connects only ports of an active client, hence after the activation. The source comes
    // first in jack_connect, so the two loops pass their arguments in opposite order. EEXIST means
    // the connection already stands and counts as success.
    bool connected = true;
    for (size_t k = 0; k < outputPorts.size(); ++k)
    {
        const int r =
            jack_connect(client, jack_port_name(outputPorts[k]), physicalInputs[k].c_str());
        connected = connected && (r == 0 || r == EEXIST);
    }
    for (size_t k = 0; k < inputPorts.size(); ++k)
    {
        const int r =
            jack_connect(client, physicalOutputs[k].c_str(), jack_port_name(inputPorts[k]));
        connected = connected && (r == 0 || r == EEXIST);
    }
    // Set even when a connection failed, because stop returns at once unless started is true and
    // would leave the client active.
    started = true;
    if (!connected)
    {
        stop();
        return kAudioDeviceError;
    }
    return kAudioOk;
}

void JackManager::closeGate()
{
    // The flag falls before inCycle is read, while runCycle raises inCycle before it reads
    // running. With sequentially consistent atomics, either the cycle sees the closed gate or this
    // loop sees the cycle. Weaker memory orders or a swapped pair would lose that guarantee.
    running.store(false);
    const auto deadline = std::chrono::steady_clock::now() + kGateWait;
    while (inCycle.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

int JackManager::stop()
{
    if (!started)
        return kAudioOk;
    closeGate();
    if (!serverGone.load())
        jack_deactivate(client);
    // No cycle runs after the deactivation; waiting once more orders its last one before
    // whatever the caller frees next.
    closeGate();
    started = false;
    return kAudioOk;
}

int JackManager::releaseChannels()
{
    // Ports are unregistered through the client and the cycles use the channels, so the order is
    // close, then channels, then client.
    close();
    AudioManager::releaseChannels();
    if (client != nullptr)
    {
        jack_client_close(client);
        client = nullptr;
    }
    currentDriver = -1;
    physicalInputs.clear();
    physicalOutputs.clear();
    serverGone.store(false);
    return kAudioOk;
}

int JackManager::canSampleRate(double r)
{
    if (client == nullptr)
        return kAudioNoDriverForRate;
    // Reads the atomic because the server's rate can change on a JACK thread. The match is exact:
    // at 48000, a request for 44100 is refused.
    return r == double(serverRate.load()) ? kAudioOk : kAudioRateRefused;
}

int JackManager::setSampleRate(double r)
{
    if (client == nullptr)
        return kAudioNoDriver;
    if (r != double(serverRate.load()))
        return kAudioRateRefused;
    rate = r;
    return kAudioOk;
}

int JackManager::reopen()
{
    if (client == nullptr || !opened)
        return kAudioNoDriver;
    if (serverGone.load())
        return kAudioNotPresent;
    readServerLimits();
    latencyFrames = preferred;
    // A change of rate alone ends here: the rate has been taken over and the rings still fit the
    // period.
    if (preferred == period.load())
        return kAudioOk;
    // The client stays active, so its connections hold; only the rings change, while the
    // process callback keeps out of them (it writes silence meanwhile).
    const bool wasRunning = started;
    if (wasRunning)
        closeGate();
    AudioManager::close();
    const int result = AudioManager::open(preferred);
    // Stored while the gate is closed, so no cycle pairs the new length with the old rings. After
    // a failure it is 0 and running stays false, which leaves the cycles silent until the driver
    // is dropped.
    period.store(result == 0 ? preferred : 0);
    if (wasRunning && result == 0)
        running.store(true);
    return result;
}

std::string JackManager::outputPortName(int i) const
{
    return i >= 0 && size_t(i) < outputPorts.size() ? jack_port_name(outputPorts[size_t(i)]) : "";
}

std::string JackManager::inputPortName(int i) const
{
    return i >= 0 && size_t(i) < inputPorts.size() ? jack_port_name(inputPorts[size_t(i)]) : "";
}

int JackManager::processCallback(jack_nframes_t frames, void* self) noexcept
{
    static_cast<JackManager*>(self)->runCycle(int(frames));
    return 0;
}

void JackManager::runCycle(int frames) noexcept
{
    inCycle.store(true);
    // Read once per cycle, after inCycle is raised; when it is false the channels are not touched,
    // as their rings may be changing.
    const bool go = running.load();
    // The ports' buffers are fetched every cycle (JACK may move them); outputs start silent,
    // so a cycle that pushes nothing plays silence rather than old samples.
    const size_t inputCount = inputPorts.size();
    const size_t outputCount = outputPorts.size();
    const auto n = jack_nframes_t(frames);
    for (size_t k = 0; k < inputCount; ++k)
        inputBuffers[k] = static_cast<float*>(jack_port_get_buffer(inputPorts[k], n));
    for (size_t k = 0; k < outputCount; ++k)
    {
        outputBuffers[k] = static_cast<float*>(jack_port_get_buffer(outputPorts[k], n));
        std::memset(outputBuffers[k], 0, sizeof(float) * size_t(frames));
    }
    const int opened = go ? period.load(std::memory_order_relaxed) : 0;
    // Cuts a cycle into pieces of the opened period, which may still be the old one while a change
    // waits to be handled. With 256 opened and 1000 frames, the offsets are 0, 256, 512 and 768
    // and the last part has 232 frames.
    for (int offset = 0; opened > 0 && offset < frames; offset += opened)
    {
        const int part = std::min(opened, frames - offset);
        for (size_t k = 0; k < inputCount; ++k)
            static_cast<JackAudioIn&>(*inputs[k]).setDevice(inputBuffers[k] + offset, part);
        for (size_t k = 0; k < outputCount; ++k)
            static_cast<JackAudioOut&>(*outputs[k]).setDevice(outputBuffers[k] + offset, part);
        process();
    }
    inCycle.store(false);
}

int JackManager::bufferSizeCallback(jack_nframes_t frames, void* self) noexcept
{
    auto& manager = *static_cast<JackManager*>(self);
    // JACK also calls this when the client activates; only a real change is posted.
    const int opened = manager.period.load();
    // A period of 0 means nothing is open, so the next open will read the new size by itself.
    if (opened != 0 && opened != int(frames))
        manager.audio.postDeviceEvent(manager, DeviceEvent::PeriodChanged);
    return 0;
}

int JackManager::sampleRateCallback(jack_nframes_t rate, void* self) noexcept
{
    auto& manager = *static_cast<JackManager*>(self);
    // JACK calls this as soon as it is set, before the rate is known here: not a change.
    const int known = manager.serverRate.exchange(int(rate));
    // The exchange has already stored the new rate, so a repeated notice of the same rate posts
    // nothing.
    if (known != 0 && known != int(rate))
        manager.audio.postDeviceEvent(manager, DeviceEvent::RateChanged);
    return 0;
}

// serverGone is raised before the event is posted, so by the time the user-interface thread drops
// the driver, stop and unregisterPorts skip their calls to the lost server.
void JackManager::shutdownCallback(void* self) noexcept
{
    auto& manager = *static_cast<JackManager*>(self);
    // No JACK call may be made here; the user-interface thread lets the client go.
    manager.serverGone.store(true);
    manager.running.store(false);
    manager.audio.postDeviceEvent(manager, DeviceEvent::DeviceLost);
}
