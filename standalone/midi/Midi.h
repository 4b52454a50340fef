#pragma once

// The program's MIDI input: every MIDI input port of the machine at once. A Midi owns one MidiIn
// per port, opens them all at the program's start and hands each short message, tagged with the
// index of its port, to one callback.
//
//     std::unique_ptr<Midi> midi = createSystemMidi(); // the ports are fixed from here on
//     midi->openAll();                                 // a port that fails is reported once
//     midi->setCallback(onMessage, user);              // messages before this are dropped
//     ...
//     midi->closeAll();
//
// A message is one integer: status in bits 0-7, data 1 in bits 8-15, data 2 in bits 16-23.
// System exclusive never reaches the callback.
//
// Threads: deliver and the callback run on the form's one MIDI thread; every other operation
// on the user-interface thread. The callback is set once, before the messages matter.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Results.
constexpr int kMidiOk = 0;
constexpr int kMidiNoMemory = -401;    // the port's resources could not be had
constexpr int kMidiOpenFailed = -402;  // the port could not be opened (subscribed, connected)
constexpr int kMidiStartFailed = -403; // the port could not be started

// Called as (port, message, user) on the MIDI thread; its answer goes back to deliver's caller.
using MidiCallback = int (*)(int port, int message, void* user);

// Packs the bytes of a short message; 0 for a status that is not one (a data byte first, or
// system exclusive).
int packShortMessage(const unsigned char* bytes, std::size_t count);

// One input port: its index among the machine's ports (from 0) and its name.
class MidiIn
{
public:
    MidiIn(int index, std::string name) : portIndex(index), portName(std::move(name)) {}
    virtual ~MidiIn() = default;
    MidiIn(const MidiIn&) = delete;
    MidiIn& operator=(const MidiIn&) = delete;

    // 0, or kMidiNoMemory, kMidiOpenFailed or kMidiStartFailed.
    virtual int open() = 0;
    // Closing a port that is not open does nothing; 0.
    virtual int close() = 0;

    int index() const { return portIndex; }
    const std::string& name() const { return portName; }

private:
    const int portIndex;
    const std::string portName;
};

class Midi
{
public:
    Midi() = default;
    virtual ~Midi(); // closes and deletes every port
    Midi(const Midi&) = delete;
    Midi& operator=(const Midi&) = delete;

    // Opens every port in index order. A port that fails does not keep the others closed: the
    // failures are reported together in one message box, and the first error is the answer;
    // 0 when every port opened.
    virtual int openAll();
    // Closes every port in index order, stopping at the first error, which it answers.
    virtual int closeAll();
    // Hands one message of port `port` to the callback; its answer, or 0 without a callback.
    virtual int deliver(int port, int message) noexcept;

    // MIDI thread, from the callback: when the message being delivered was sent, in
    // milliseconds of a steady clock. By default the time it arrived; a form that knows when
    // its messages were sent answers that.
    virtual int64_t messageTimeMs() const;

    void setCallback(MidiCallback function, void* user);
    int portCount() const { return int(ports.size()); }
    // "" for an index out of range.
    std::string portName(int i) const;

protected:
    void addPort(std::unique_ptr<MidiIn> port) { ports.push_back(std::move(port)); }

    std::vector<std::unique_ptr<MidiIn>> ports;

private:
    std::atomic<MidiCallback> callback{nullptr};
    std::atomic<void*> callbackUser{nullptr};
};

// The machine's MIDI input: the ALSA sequencer where the machine has one, JACK MIDI otherwise.
std::unique_ptr<Midi> createSystemMidi();
