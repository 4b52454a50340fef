#pragma once

// A MIDI input of the test's own: ports named "fake 0", "fake 1", ..., any of which can be made
// to fail when opened, and a receive() that plays the system's part, handing a message of an
// open port to deliver.
//
//     auto midi = std::make_unique<FakeMidi>(3, std::vector<int>{1}); // port 1 fails to open
//     FakeMidi* ports = midi.get();
//     app.init(std::move(midi));
//     ports->receive(2, 0x403C90);

#include "Midi.h"

#include <vector>

class FakeMidi : public Midi
{
public:
    explicit FakeMidi(int count = 0, std::vector<int> failing = {});

    // As the system would: only an open port delivers. deliver's answer, or -1 when the port
    // is not open.
    int receive(int port, int message);
    bool isOpen(int port) const;
};
