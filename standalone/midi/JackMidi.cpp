/*
 * Gives each MIDI output of the other JACK clients an input port of its own and turns what arrives
 * in a process cycle into short messages. The constructor builds the inputs array and the port
 * objects before it activates the client, because the callback walks both without a lock. An open
 * flag, shared by a port object and the callback, decides whether that input is read. On the way
 * out the client is deactivated before anything the callback uses is freed.
 */
#include "JackMidi.h"

#include <jack/midiport.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr const char* kClientName = "tessaphon-midi";

class JackMidiIn : public MidiIn
{
public:
    JackMidiIn(int index, std::string source, jack_client_t* client, jack_port_t* own,
               std::atomic<bool>& open)
        : MidiIn(index, std::move(source)), client(client), own(own), isOpen(open)
    {
    }

    int open() override
    {
        if (isOpen.load())
            return kMidiOk;
        if (own == nullptr)
            return kMidiNoMemory;
        const int result = jack_connect(client, name().c_str(), jack_port_name(own));
        // EEXIST means the two ports are connected already, which counts as open.
        if (result != 0 && result != EEXIST)
            return kMidiOpenFailed;
        isOpen.store(true, std::memory_order_release);
        return kMidiOk;
    }

    int close() override
    {
        // The flag is cleared before disconnecting, so the callback skips the port from its next
        // check on; a second close finds it false and does nothing.
        if (!isOpen.exchange(false))
            return kMidiOk;
        jack_disconnect(client, name().c_str(), jack_port_name(own));
        return kMidiOk;
    }

private:
    jack_client_t* client;
    jack_port_t* own;
    std::atomic<bool>& isOpen;
};
} // namespace

JackMidi::JackMidi()
{
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    jack_status_t status{};
    // With JackNoStartServer a missing server leaves client null instead of being launched.
    const auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
    client = jack_client_open(kClientName, options, &status,
                              server != nullptr && *server != '\0' ? server : "default");
    if (client == nullptr)
        return;

    framesPerMs = jack_get_sample_rate(client) / 1000.0;
    const std::string own = std::string(jack_get_client_name(client)) + ":";
    std::vector<std::string> sources;
    if (const char** names =
            jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput))
    {
        for (int i = 0; names[i] != nullptr; ++i)
        {
            // Compared with the name JACK actually gave the client, which may differ from the one
            // asked for when that was taken.
            if (std::strncmp(names[i], own.c_str(), own.size()) != 0)
                sources.emplace_back(names[i]);
        }
        jack_free(names);
    }
    // Allocated once at its final size: each port object holds a reference to the open flag of its
    // element.
    inputs = std::make_unique<Input[]>(sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
    {
        const std::string name = "in_" + std::to_string(i + 1);
        inputs[i].port =
            jack_port_register(client, name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        addPort(std::make_unique<JackMidiIn>(int(i), sources[i], client, inputs[i].port,
                                             inputs[i].open));
    }
    if (jack_set_process_callback(client, processCallback, this) != 0 || jack_activate(client) != 0)
    {
        ports.clear();
        inputs.reset();
        jack_client_close(client);
        client = nullptr;
    }
}

JackMidi::~JackMidi()
{
    JackMidi::closeAll();
    if (client != nullptr)
    {
        jack_deactivate(client);
        jack_client_close(client);
    }
    // The base class destroys ports after inputs is gone, and its destructor closes whatever is
    // left there. Clearing now keeps close from touching a freed open flag.
    ports.clear();
}

std::string JackMidi::inputPortName(int i) const
{
    if (i < 0 || i >= portCount() || inputs[size_t(i)].port == nullptr)
        return "";
    return jack_port_name(inputs[size_t(i)].port);
}

int JackMidi::processCallback(jack_nframes_t frames, void* self) noexcept
{
    auto& midi = *static_cast<JackMidi*>(self);
    // The server's 32-bit frame time, carried on past its wrap.
    const jack_nframes_t now = jack_last_frame_time(midi.client);
    // A smaller frame time means the 32-bit counter wrapped. From 4294967000 to 200, wrappedFrames
    // grows by 4294967296 and cycle becomes 4294967496.
    if (now < midi.lastCycle)
        midi.wrappedFrames += uint64_t(1) << 32;
    midi.lastCycle = now;
    const uint64_t cycle = midi.wrappedFrames + now;
    for (int i = 0; i < midi.portCount(); ++i)
    {
        Input& input = midi.inputs[size_t(i)];
        if (input.port == nullptr || !input.open.load(std::memory_order_acquire))
            continue;
        void* buffer = jack_port_get_buffer(input.port, frames);
        const jack_nframes_t count = jack_midi_get_event_count(buffer);
        for (jack_nframes_t e = 0; e < count; ++e)
        {
            jack_midi_event_t event{};
            if (jack_midi_event_get(&event, buffer, e) != 0)
                continue;
            const int message = packShortMessage(event.buffer, event.size);
            if (message == 0)
                continue;
            // Set before deliver, because the callback may ask messageTimeMs. At 48 frames per
            // millisecond, cycle 480000 plus offset 48 gives 10001 ms.
            midi.eventMs = std::llround(double(cycle + event.time) / midi.framesPerMs);
            midi.deliver(i, message);
        }
    }
    return 0;
}
