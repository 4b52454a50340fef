#pragma once

// A JACK client of a test's own that plays a timed list of MIDI events from its output ports
// ("sender:out_1", ...), each at its frame counted from the first cycle after play, written at
// its exact frame within its cycle. Made before the program lists its MIDI ports, so that they
// are among them.
//
// Its audio port "sender:marker" plays 1 at the frame of each event and 0 elsewhere: recorded
// beside the program's outputs, it shows where each event lies in the recording.

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

struct TimedMidi
{
    long frame = 0; // from the start of the play
    int port = 0;   // the sender's output port
    std::vector<unsigned char> bytes;
};

class JackMidiSender
{
public:
    JackMidiSender(const std::string& server, int portCount);
    ~JackMidiSender();
    JackMidiSender(const JackMidiSender&) = delete;
    JackMidiSender& operator=(const JackMidiSender&) = delete;

    bool ready() const { return client != nullptr; }
    std::string portName(int port) const;
    std::string markerPortName() const;
    // Plays the events (sorted by frame) from the next cycle on; an earlier play is replaced.
    void play(std::vector<TimedMidi> events);
    // Waits until every event is written; false after timeout.
    bool waitUntilSent(std::chrono::milliseconds timeout) const;
    // The server's xruns (late cycles, in which MIDI may be lost or moved) since this play.
    int xrunsSincePlay() const { return xruns.load(); }

private:
    static int process(jack_nframes_t frames, void* self);
    static int xrun(void* self);

    jack_client_t* client = nullptr;
    std::vector<jack_port_t*> ports;
    jack_port_t* marker = nullptr;
    std::vector<TimedMidi> schedule;
    std::atomic<bool> armed{false};
    long start = -1; // the server's frame time of the play's frame 0 (the process thread's)
    std::atomic<size_t> sent{0};
    std::atomic<int> xruns{0};
};
