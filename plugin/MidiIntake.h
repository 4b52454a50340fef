#pragma once

// MidiIntake: the instrument's MIDI input. It reads a block's events (notes and the all-notes-off
// controllers are queued with their frames for the processing call; pressure, pitch bend, the
// wheel, expression, sustain, bank select and program change take effect at once), follows the
// MIDI channel filter, glides the controllers bound by MIDI learning, and keeps the tempo from
// the host or the MIDI clock. What it changes in the instrument it asks of a MidiIntakeHost.
//
// Threads: the engine's owner, inside a processing call (processEvents and the processing
// calls of the same thread). The tempo and the activity flag are read from any thread.

#include "ControllerGlide.h"
#include "MidiClock.h"
#include "MidiEventQueue.h"
#include "platform/vst/VstInterface.h"

#include <atomic>
#include <cstdint>

// What the intake asks of the instrument, on the engine owner's thread.
class MidiIntakeHost
{
public:
    virtual void moveParameter(int32_t id, float value) = 0; // as setParameter
    // Bank select, sub-bank select (`loadPreset` false) or program change (true): parameter
    // `id` (120-122) to item `index` of the selection.
    virtual void selectFromMidi(int32_t id, int index, bool loadPreset) = 0;
    virtual void sendKeyPressure(int note, float pressure) = 0; // note -1: every voice
    virtual void sendSustain(bool on) = 0;
    virtual void learnController(int controller) = 0; // binds the parameters waiting to learn
    virtual void sendToBound(int controller, float value) = 0; // every parameter bound to it
    virtual void tempoChanged() = 0;                           // the tempo-locked parts are re-sent

protected:
    ~MidiIntakeHost() = default;
};

class MidiIntake
{
public:
    explicit MidiIntake(MidiIntakeHost& host) : host(host) {}
    MidiIntake(const MidiIntake&) = delete;
    MidiIntake& operator=(const MidiIntake&) = delete;

    // Empty queues, no glide, the clock unmeasured, 120 beats a minute, every channel.
    void reset();

    // Reads the block's events; the clock is measured at `sampleRate`. Returns 1.
    VstInt32 processEvents(const VstEvents* events, double sampleRate);

    // The host's tempo at the start of a processing call (0 counts as the smallest tempo).
    void followHostTempo(double bpm);

    // The queued notes whose frame lies before `horizon`, each played with `play` (note,
    // velocity, channel) while `room()` says the engine takes another; a release the full
    // queue could not hold comes after every event queued before it.
    template <typename Room, typename Play> void playDue(int horizon, Room room, Play play)
    {
        while (played < queue.size() && queue[played].frame < horizon && room())
        {
            const MidiNoteEvent& event = queue[played++];
            play(event.note, event.velocity, event.channel);
        }
        if (releasePending && played == queue.size() && room())
        {
            releasePending = false;
            play(-1, 0, 0);
        }
    }
    // One step of the controller glide, before every engine render.
    void glideControllers();
    // The end of a processing call of `frames` frames: what it could not play plays first in
    // the next one.
    void endBlock(int frames);
    // A processing call that renders nothing drops the queued notes.
    void dropQueued() { queue.clear(); }

    double tempo() const { return currentTempo.load(std::memory_order_relaxed); }
    int channelFilter() const { return filter; }
    void setChannelFilter(int channel) { filter = channel; }
    bool takeActivity() { return activity.exchange(false); }

private:
    void handleController(int controller, int value);
    void setTempo(double bpm);

    MidiIntakeHost& host;
    MidiEventQueue queue;
    int played = 0;              // events of the queue played in the current processing call
    bool releasePending = false; // a release the full queue could not hold
    ControllerGlide controllerGlide;
    MidiClock midiClock;
    int64_t processedFrames = 0; // sample time of the current host block's first frame
    std::atomic<double> currentTempo{120.0};
    int filter = -1; // 1-16: that channel only; anything else: every channel
    std::atomic<bool> activity{false};
};
