#pragma once

// MIDI input from the ALSA sequencer: one client of our own with one input port, subscribed to
// every readable port of the other clients (the system's own client aside). The ports, named
// "client:port", are those that exist when the object is made. openAll subscribes them and
// starts the MIDI thread, which blocks on the sequencer's input and turns each event back into
// a short message; closeAll stops it and unsubscribes. Without a sequencer (no device, or it
// does not open) there are no ports and nothing fails.

#include "Midi.h"

#include <alsa/asoundlib.h>

#include <thread>
#include <utility>

class AlsaMidi : public Midi
{
public:
    static constexpr const char* kSequencerDevice = "/dev/snd/seq";

    // The sequencer named by ALSA's configuration ("default").
    explicit AlsaMidi(const char* sequencer = "default");
    ~AlsaMidi() override;

    int openAll() override;
    int closeAll() override;

    // True when the sequencer opened.
    bool available() const { return seq != nullptr; }

private:
    void run() noexcept;
    void handle(const snd_seq_event_t& event, snd_midi_event_t* parser) noexcept;
    void stopThread();

    snd_seq_t* seq = nullptr;
    int ownPort = -1;
    std::vector<std::pair<int, int>> addresses; // (client, port) of each MidiIn
    std::thread thread;
    int wakeFd = -1; // written to end the thread
};
