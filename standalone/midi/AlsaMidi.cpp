/*
 * Keeps one ALSA sequencer client with a single input port, lists the readable ports of the other
 * clients, and decodes arriving events into short messages on its own thread. The constructor
 * fills the port list and, beside it, the client and port addresses by which handle finds an
 * event's source. openAll subscribes the ports and then starts run; closeAll ends that thread
 * through an eventfd before it unsubscribes. The ports borrow the sequencer handle, so it is
 * closed after they are gone.
 */
#include "AlsaMidi.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace
{
constexpr std::size_t kDecodeBytes = 16;

class AlsaMidiIn : public MidiIn
{
public:
    AlsaMidiIn(int index, std::string name, snd_seq_t* seq, int ownPort, int client, int port)
        : MidiIn(index, std::move(name)), seq(seq), ownPort(ownPort), client(client), port(port)
    {
    }

    // Once subscribed, a further call returns at once, so a repeated openAll tries again only the
    // ports that failed.
    int open() override
    {
        if (opened)
            return kMidiOk;
        if (snd_seq_connect_from(seq, ownPort, client, port) < 0)
            return kMidiOpenFailed;
        opened = true;
        return kMidiOk;
    }

    int close() override
    {
        if (opened)
            snd_seq_disconnect_from(seq, ownPort, client, port);
        opened = false;
        return kMidiOk;
    }

private:
    snd_seq_t* seq;
    int ownPort;
    int client;
    int port;
    bool opened = false;
};

void quiet(const char*, int, const char*, int, const char*, ...) {}
} // namespace

AlsaMidi::AlsaMidi(const char* sequencer)
{
    // A machine without a sequencer is an ordinary case here, not an error to print.
    snd_lib_error_set_handler(quiet);
    // Nonblocking, so that the read loop in run ends when the input is empty and returns to poll,
    // where the wake descriptor is watched too.
    const int opened = snd_seq_open(&seq, sequencer, SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK);
    snd_lib_error_set_handler(nullptr);
    if (opened < 0)
    {
        seq = nullptr;
        return;
    }
    snd_seq_set_client_name(seq, "Tessaphon");
    ownPort = snd_seq_create_simple_port(seq, "MIDI in",
                                         SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                         SND_SEQ_PORT_TYPE_APPLICATION);
    if (ownPort < 0)
    {
        snd_seq_close(seq);
        seq = nullptr;
        return;
    }
    const int self = snd_seq_client_id(seq);

    snd_seq_client_info_t* clientInfo = nullptr;
    snd_seq_port_info_t* portInfo = nullptr;
    snd_seq_client_info_alloca(&clientInfo);
    snd_seq_port_info_alloca(&portInfo);
    // -1 makes the query begin with the lowest client number; the port query below starts the same
    // way for each client.
    snd_seq_client_info_set_client(clientInfo, -1);
    while (snd_seq_query_next_client(seq, clientInfo) >= 0)
    {
        const int client = snd_seq_client_info_get_client(clientInfo);
        if (client == self || client == SND_SEQ_CLIENT_SYSTEM)
            continue;
        snd_seq_port_info_set_client(portInfo, client);
        snd_seq_port_info_set_port(portInfo, -1);
        while (snd_seq_query_next_port(seq, portInfo) >= 0)
        {
            const unsigned int caps = snd_seq_port_info_get_capability(portInfo);
            const unsigned int wanted = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
            // A source must be both readable and open to subscription; ports marked as not for
            // export are left out.
            if ((caps & wanted) != wanted || (caps & SND_SEQ_PORT_CAP_NO_EXPORT) != 0)
                continue;
            const int port = snd_seq_port_info_get_port(portInfo);
            std::string name = std::string(snd_seq_client_info_get_name(clientInfo)) + ":" +
                               snd_seq_port_info_get_name(portInfo);
            addPort(std::make_unique<AlsaMidiIn>(portCount(), std::move(name), seq, ownPort, client,
                                                 port));
            // Kept in step with addPort: the position here is the port index that handle passes to
            // deliver.
            addresses.emplace_back(client, port);
        }
    }
}

AlsaMidi::~AlsaMidi()
{
    AlsaMidi::closeAll();
    ports.clear();
    if (seq != nullptr)
        snd_seq_close(seq);
}

int AlsaMidi::openAll()
{
    const int result = Midi::openAll();
    // The thread starts even when some ports failed to open. A running one is kept, so a second
    // call adds no other.
    if (seq != nullptr && !thread.joinable())
    {
        wakeFd = eventfd(0, EFD_CLOEXEC);
        if (wakeFd >= 0)
            thread = std::thread([this] { run(); });
    }
    return result;
}

int AlsaMidi::closeAll()
{
    stopThread();
    return Midi::closeAll();
}

void AlsaMidi::stopThread()
{
    if (!thread.joinable())
        return;
    // An eventfd takes an eight-byte count; a nonzero one makes it readable and wakes poll. The
    // descriptor is closed after the join, since run polls it until then.
    const uint64_t one = 1;
    (void)!write(wakeFd, &one, sizeof one);
    thread.join();
    ::close(wakeFd);
    wakeFd = -1;
}

void AlsaMidi::run() noexcept
{
    snd_midi_event_t* parser = nullptr;
    if (snd_midi_event_new(kDecodeBytes, &parser) < 0)
        return;
    // Every message decoded whole, with its status byte.
    snd_midi_event_no_status(parser, 1);

    const int count = snd_seq_poll_descriptors_count(seq, POLLIN);
    // One entry beyond ALSA's own, at index count, for the wake descriptor.
    std::vector<pollfd> fds(size_t(count) + 1);
    snd_seq_poll_descriptors(seq, fds.data(), unsigned(count), POLLIN);
    fds[size_t(count)] = {wakeFd, POLLIN, 0};
    for (;;)
    {
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if ((fds[size_t(count)].revents & POLLIN) != 0)
            break;
        snd_seq_event_t* event = nullptr;
        while (snd_seq_event_input(seq, &event) >= 0 && event != nullptr)
            handle(*event, parser);
    }
    snd_midi_event_free(parser);
}

void AlsaMidi::handle(const snd_seq_event_t& event, snd_midi_event_t* parser) noexcept
{
    if (event.type == SND_SEQ_EVENT_SYSEX)
        return;
    int port = -1;
    for (size_t i = 0; i < addresses.size(); ++i)
    {
        if (addresses[i].first == event.source.client && addresses[i].second == event.source.port)
            port = int(i);
    }
    // An event from an address not in the list has no port index and is dropped.
    if (port < 0)
        return;
    unsigned char bytes[kDecodeBytes];
    snd_midi_event_reset_decode(parser);
    const long n = snd_midi_event_decode(parser, bytes, sizeof bytes, &event);
    if (n <= 0)
        return;
    if (const int message = packShortMessage(bytes, size_t(n)); message != 0)
        deliver(port, message);
}
