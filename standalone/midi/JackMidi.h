#pragma once

// MIDI input from JACK, for machines without a sequencer: a JACK client of our own
// ("tessaphon-midi") on the server the environment names (JACK_DEFAULT_SERVER, else "default").
// The ports are the MIDI output ports of the other clients when the object is made, named as
// JACK names them ("client:port"); each gets an input port of our client, and opening a port
// connects the two. The client's process callback is the MIDI thread: it hands every short
// message that arrived in the cycle to deliver, in order, and tells the time each was sent
// (the server's frame clock: the frame it was sent at). Without a server there are no ports
// and nothing fails.

#include "Midi.h"

#include <jack/jack.h>

#include <atomic>
#include <memory>

class JackMidi : public Midi
{
public:
    JackMidi();
    ~JackMidi() override;

    // True when the client runs on a server.
    bool available() const { return client != nullptr; }
    // The client's own input port of port i, "" when none.
    std::string inputPortName(int i) const;
    // The server's frame time of the message being delivered, in milliseconds.
    int64_t messageTimeMs() const override { return eventMs; }

private:
    struct Input
    {
        jack_port_t* port = nullptr;
        std::atomic<bool> open{false};
    };
    static int processCallback(jack_nframes_t frames, void* self) noexcept;

    jack_client_t* client = nullptr;
    double framesPerMs = 44.1;
    // The MIDI thread's.
    int64_t eventMs = 0;
    jack_nframes_t lastCycle = 0;
    uint64_t wrappedFrames = 0;
    // One per MidiIn; fixed once the client is active.
    std::unique_ptr<Input[]> inputs;
};
