/*
 * Writes a sorted schedule of MIDI events from JACK's process callback and marks each event's
 * frame on an audio port. The test's thread and the process thread share the schedule, guarded by
 * the armed flag: play disarms, waits, replaces the list and arms again, and the callback reads it
 * only while armed. The sent counter is both the callback's place in the list and the progress
 * that waitUntilSent polls.
 */
#include "JackMidiSender.h"

#include <jack/midiport.h>

#include <algorithm>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

jack_client_t* openClient(const char* name, const std::string& server)
{
    jack_status_t status{};
    // Without a running server the open fails instead of starting one. JackServerName makes JACK
    // read the extra last argument as the server's name.
    const auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
    return jack_client_open(name, options, &status, server.c_str());
}
} // namespace

JackMidiSender::JackMidiSender(const std::string& server, int portCount)
{
    client = openClient("sender", server);
    if (client == nullptr)
        return;
    for (int p = 0; p < portCount; ++p)
    {
        const std::string name = "out_" + std::to_string(p + 1);
        ports.push_back(
            jack_port_register(client, name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0));
    }
    marker = jack_port_register(client, "marker", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    // JACK wants its callbacks set before the client is activated; from then on process may run at
    // any time, so the ports are registered by now too.
    jack_set_process_callback(client, process, this);
    jack_set_xrun_callback(client, xrun, this);
    if (jack_activate(client) != 0)
    {
        jack_client_close(client);
        client = nullptr;
    }
}

JackMidiSender::~JackMidiSender()
{
    if (client != nullptr)
        jack_client_close(client);
}

std::string JackMidiSender::portName(int port) const
{
    return jack_port_name(ports[size_t(port)]);
}

std::string JackMidiSender::markerPortName() const
{
    return jack_port_name(marker);
}

void JackMidiSender::play(std::vector<TimedMidi> events)
{
    armed.store(false, std::memory_order_release);
    // Let a cycle that read the old list end before it is replaced.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The callback stops at the first event beyond its cycle, so the list must be in frame order.
    // The stable sort keeps events of one frame in the order given, such as a note-off before a
    // new note-on.
    std::stable_sort(events.begin(), events.end(),
                     [](const TimedMidi& a, const TimedMidi& b) { return a.frame < b.frame; });
    schedule = std::move(events);
    sent.store(0, std::memory_order_relaxed);
    xruns.store(0);
    start = -1;
    // The release store publishes the new list, counter and start to the callback, whose acquire
    // load pairs with it.
    armed.store(true, std::memory_order_release);
}

bool JackMidiSender::waitUntilSent(std::chrono::milliseconds timeout) const
{
    const auto deadline = Clock::now() + timeout;
    // An empty schedule counts as sent at once after play; before the first play the wait runs to
    // its timeout.
    while (!armed.load() || sent.load() < schedule.size())
    {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

int JackMidiSender::xrun(void* self)
{
    ++static_cast<JackMidiSender*>(self)->xruns;
    return 0;
}

int JackMidiSender::process(jack_nframes_t frames, void* self)
{
    auto& sender = *static_cast<JackMidiSender*>(self);
    std::vector<void*> buffers;
    for (jack_port_t* port : sender.ports)
    {
        void* buffer = jack_port_get_buffer(port, frames);
        // Buffers are cleared even when nothing is armed, since JACK does not empty them between
        // cycles and old events could sound again.
        jack_midi_clear_buffer(buffer);
        buffers.push_back(buffer);
    }
    auto* marks = static_cast<float*>(jack_port_get_buffer(sender.marker, frames));
    std::fill_n(marks, frames, 0.0f);
    if (!sender.armed.load(std::memory_order_acquire))
        return 0;
    const long cycle = long(jack_last_frame_time(sender.client));
    if (sender.start < 0)
        sender.start = cycle;
    const long begin = sender.start;
    size_t next = sender.sent.load(std::memory_order_relaxed);
    while (next < sender.schedule.size())
    {
        const TimedMidi& event = sender.schedule[next];
        // With start 10000, an event at frame 300 and cycles of 256, the first cycle gets offset
        // 300 and leaves it. The next, at 10256, gets 44 and writes it there.
        const long offset = begin + event.frame - cycle;
        if (offset >= long(frames))
            break;
        // If cycles were skipped the offset is negative, and the event goes out late at frame 0
        // instead of being lost.
        const auto at = jack_nframes_t(std::max(0L, offset));
        jack_midi_event_write(buffers[size_t(event.port)], at, event.bytes.data(),
                              event.bytes.size());
        marks[at] = 1.0f;
        ++next;
    }
    sender.sent.store(next, std::memory_order_release);
    return 0;
}
