#pragma once

// Runs the standalone program's engine as the program does, on a JACK server of its own: the
// instruments registered (tessaphon.so, as this build made it), Application started with its
// MIDI input and the chosen protocol and driver, a JACK MIDI sender of the test's own among the
// MIDI ports, and a capture client recording the program's outputs beside the sender's marker.
//
//     HostDriver host(44100, 256);
//     if (!host.available()) GTEST_SKIP() << host.why();
//     host.loadTessaphon();
//     HostRecording out = host.play({{0, 0, {0x90, 69, 100}}}, 44100);  // one second
//
// The recorder hears the JACK protocol's outputs; with another protocol nothing is recorded.

#include "Application.h"
#include "JackMidiSender.h"
#include "JackTestServer.h"
#include "ProductRegistry.h"

#include <memory>
#include <string>
#include <vector>

struct HostRecording
{
    std::vector<float> left;
    std::vector<float> right;
    // Where the first event lies in the recording, -1 when it was not recorded.
    long firstEventAt = -1;
    // Late cycles of the server during the play: MIDI may have been lost or moved.
    int xruns = 0;
};

class HostDriver
{
public:
    HostDriver(int rate, int period, int protocol = Audio::kProtocolJack, int driver = 0,
               int midiPorts = 1);
    ~HostDriver();
    HostDriver(const HostDriver&) = delete;
    HostDriver& operator=(const HostDriver&) = delete;

    bool available() const { return reason.empty(); }
    const std::string& why() const { return reason; }

    Application& application() { return app; }
    JackMidiSender& sender() { return *midiSender; }
    // The program's MIDI port that hears the sender's port p, -1 when none does.
    int midiPortOf(int p) const;

    // tessaphon.so in a new slot, at the device's rate, polyphonic, with oscillator 1 alone and
    // no chorus or delay: the slot.
    int loadTessaphon();
    // Plays the events and records `frames` frames from before the first event. A play in
    // which the server ran late is played again, up to `attempts` plays in all.
    HostRecording play(const std::vector<TimedMidi>& events, long frames, int attempts = 5);

private:
    HostRecording playOnce(const std::vector<TimedMidi>& events, long frames);

    std::unique_ptr<JackTestServer> server;
    ProductRegistry registry;
    std::unique_ptr<JackMidiSender> midiSender;
    Application app;
    std::unique_ptr<JackCapture> capture;
    std::string reason;
};
