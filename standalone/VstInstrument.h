#pragma once

// VstInstrument: one VST 2.4 instrument hosted by the standalone program. It owns the library
// of a registered product, creates the instrument through the library's entry point with
// hostCallback, and drives its AEffect: dispatcher calls on the UI thread, MIDI from the MIDI
// thread through a filter and a queue, and audio on the audio thread.
//
//     VstInstrument instrument(slot);
//     if (instrument.load("tessaphon") == 0)      // -101 no library, -104 no instrument
//     {
//         instrument.setKnobMode(mode);
//         instrument.setSampleRate(48000.0f);
//         instrument.openEditor(window);
//     }
//     instrument.filterMidi(port, 0x403C90);         // MIDI thread: note on, key 60
//     instrument.process(ins, 2, outs, 2, frames);   // audio thread: adds into outs
//
// A MIDI message travels as one integer: status in bits 0-7, data 1 in bits 8-15, data 2 in
// bits 16-23.
//
// Audio: the instrument runs in blocks of 44 frames; before each block at most one queued
// message reaches it (effProcessEvents). Each instrument output renders into a zeroed scratch
// block that is then added into the device channel it is routed to, so several instruments mix,
// and an output routed to no device channel is rendered and not heard. An instrument with one
// output is heard on both channels of its pair (the routed channel and the next). An input
// routed to no device channel reads silence. No instrument is ever handed a null buffer.
//
// Lifecycle as an instrument expects it: effOpen after creation, the sample rate and the block
// size 44 while it is switched off, then effMainsChanged(1); a sample-rate change switches it off
// and on again around the change; close sends effEditClose (when the editor was opened),
// effMainsChanged(0) and effClose.
//
// Threads: every operation runs on the UI thread except filterMidi and pushMidi (the MIDI thread)
// and process, popMidi, sendQueuedEvent and clearMidiQueue (the audio thread); the host keeps
// an instrument from the audio thread before it closes it.

#include "InstrumentLibrary.h"
#include "MidiQueue.h"
#include "VstInterface.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VstInstrument
{
public:
    static constexpr int kBlockFrames = 44;
    static constexpr float kDefaultSampleRate = 44100.0f;

    // Results.
    static constexpr int kOk = 0;
    static constexpr int kErrNoLibrary = -101;    // no library, folder or entry point
    static constexpr int kErrNoInstrument = -102; // an editor request without an AEffect
    static constexpr int kErrNoEffect = -104;     // the entry point gave no AEffect

    // Host events (the instrument's automation and window-size requests): called as
    // (slot, opcode, index, value, user) on the thread of the request.
    using HostEventCallback = void (*)(int slot, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                       void* user);
    // Milliseconds of a steady clock, for the tempo measured from MIDI clock.
    using MillisecondClock = int64_t (*)(void* user);

    explicit VstInstrument(int slot);
    ~VstInstrument(); // closes the instrument when it is still open
    VstInstrument(const VstInstrument&) = delete;
    VstInstrument& operator=(const VstInstrument&) = delete;

    int slot() const { return slotIndex; }
    AEffect* effect() const { return aeffect.load(std::memory_order_acquire); }

    // Loads the registered product of that name (the first product for an unknown name) and
    // creates its instrument: kOk, kErrNoLibrary (also for a name that could be a path) or
    // kErrNoEffect.
    int load(const std::string& name);

    // The dispatcher's answer, or 0 without an AEffect.
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);

    void setHostEventCallback(HostEventCallback function, void* user);
    void setMillisecondClock(MillisecondClock clock, void* user);

    // effSetEditKnobMode; the instrument's answer means nothing.
    void setKnobMode(int mode);
    // The device's rate, for the instrument and for its questions; 0.
    int setSampleRate(float rate);
    float sampleRate() const { return rate; }

    // The editor (instruments whose flags hold effFlagsHasEditor; others get no editor
    // request, and these answer kErrNoInstrument).
    bool hasEditor() const;
    void editIdle();
    // Opens the editor into the window (an X11 window id); when it tells its size, the size
    // goes out as host event audioMasterSizeWindow (index width, value height). 0 or
    // kErrNoInstrument.
    int openEditor(void* window);
    // 0, or kErrNoInstrument without an AEffect or an editor rectangle.
    int getEditorSize(int& width, int& height);

    // Forgets the AEffect first, then closes the instrument; 0.
    int close();

    int getParameterCount() const;
    float getParameter(int index);
    void setParameter(int index, float value);
    bool hasChunk() const;
    // effGetChunk: the chunk's size; the chunk through data.
    VstIntPtr getChunk(void** data);
    VstIntPtr setChunk(void* data, VstIntPtr size);
    // The text buffer holds 25 bytes.
    void getProgramName(char* text);
    void setProgramName(char* text);

    // The MIDI filter. Port -1 takes every port; channel 0 every channel, else 1 to 16; the key
    // range applies to notes and key pressure while switched on; the octave shift moves their
    // keys by 12 a step. Each setter marks the instrument modified when the value changes.
    void setMidiPort(int port);
    void setMidiChannel(int channel);
    void setKeyRangeEnabled(bool on);
    void setKeyRange(int low, int high);
    void setOctave(int shift);
    int getMidiPort() const { return midiPort.load(std::memory_order_relaxed); }
    int getMidiChannel() const { return midiChannel.load(std::memory_order_relaxed); }
    bool isKeyRangeEnabled() const { return keyRangeOn.load(std::memory_order_relaxed); }
    int getLowKey() const { return lowKey.load(std::memory_order_relaxed); }
    int getHighKey() const { return highKey.load(std::memory_order_relaxed); }
    int getOctave() const { return octaveShift.load(std::memory_order_relaxed); }

    // Routing: the device channel of each instrument output and input (output or input i starts
    // on channel i modulo 2). The pair setters write the first two entries, those that exist.
    void setOutputPair(int first, int second);
    void setInputPair(int first, int second);
    const std::vector<int>& outputRouting() const { return outputChannels; }
    const std::vector<int>& inputRouting() const { return inputChannels; }

    bool isModified() const { return modified; }
    void setModified(bool changed) { modified = changed; }

    // MIDI thread: one message of MIDI input port `port`, through the filter into the queue.
    // MIDI clock is never queued: every 24 clocks measure the tempo.
    void filterMidi(int port, int message);
    // The tempo measured from MIDI clock in beats a minute, -1 until measured. Any thread.
    double measuredTempo() const { return tempo.load(std::memory_order_relaxed); }

    void pushMidi(int message); // MIDI thread
    int popMidi();              // audio thread: a message, or 0
    void clearMidiQueue();      // audio thread
    // Any thread: asks for all notes off (controller 123 on channel 1), which the audio thread
    // sends before the next queued message. The queue keeps its one writer.
    void queueAllNotesOff();
    // Audio thread: the requested all notes off, else one queued message, as effProcessEvents.
    void sendQueuedEvent();

    // Audio thread: one device period. The tables hold one pointer per device channel (null for
    // a channel that is not there); the instrument's output is added into the outputs.
    void process(float** inputs, int inputCount, float** outputs, int outputCount, int frames);

    // The host-callback requests that need this object (hostCallback hands them on).
    VstIntPtr onHostCallback(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt);

private:
    void allocateRouting(const AEffect& created);
    void setMains(bool on);
    float* deviceChannel(float** channels, int count, int channel, int offset) const;
    void runBlock(AEffect* effect, float** inputs, int inputCount, float** outputs, int outputCount,
                  int offset, int frames);
    void measureClock();

    const int slotIndex;
    std::atomic<AEffect*> aeffect{nullptr};
    std::unique_ptr<InstrumentLibrary> library;
    bool mainsOn = false;
    bool editorOpen = false;
    float rate = kDefaultSampleRate;

    VstTimeInfo timeInfo{};
    std::atomic<double> tempo{-1.0};
    int clockCount = 0;
    int64_t lastClockMs = -1;
    MillisecondClock clock;
    void* clockUser = nullptr;

    MidiQueue queue;
    std::atomic<bool> allNotesOffRequested{false};
    // Set on the UI thread, read on the MIDI thread.
    std::atomic<int> midiPort{-1};
    std::atomic<int> midiChannel{0};
    std::atomic<bool> keyRangeOn{false};
    std::atomic<int> lowKey{0};
    std::atomic<int> highKey{127};
    std::atomic<int> octaveShift{0};

    std::vector<int> outputChannels;
    std::vector<int> inputChannels;
    // Sized at load: the pointers handed to the instrument, and one block of samples for each
    // output (scratch) and input (silence).
    std::vector<float*> outputPointers;
    std::vector<float*> inputPointers;
    std::vector<float> outputScratch;
    std::vector<float> inputSilence;
    bool modified = false;

    HostEventCallback hostEvent = nullptr;
    void* hostEventUser = nullptr;
};

// The host callback handed to every instrument's entry point.
VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                       float opt);

// What the host tells instruments about itself.
extern const char* const kHostVendorString;  // "BrisvaneStandalone"
extern const char* const kHostProductString; // "Tessaphon Standalone"
constexpr VstIntPtr kHostVstVersion = 7;
constexpr VstIntPtr kHostCurrentId = fourCharCode('K', 'T', 'V', 'H');
