#pragma once

// Application: the standalone program's engine, one per process. It owns the audio layer and
// the MIDI input, keeps the hosted instruments in a table of slots, plays every instrument into
// the device buffers on the audio thread, fans MIDI input out to every instrument, idles their
// editors, measures the processing load and passes the instruments' host events up to the
// shell.
//
//     Application& app = *Application::instance();
//     app.setIdlePoster(postIdle, shell);        // the shell runs app.idle() on its own thread
//     app.init();
//     app.selectProtocol(Audio::kProtocolJack);
//     app.selectDriver(0);
//     const int slot = app.loadInstrument("tessaphon"); // a slot, or -101 / -104
//     app.openEditor(slot, window);
//     ...
//     app.unloadInstrument(slot);
//     app.shutdown();                            // the instance is gone afterwards
//
// Threads: every operation runs on the user-interface thread except the three callbacks:
// processAudio (the audio thread), dispatchMidi (the MIDI thread) and notifyHostEvent (the
// thread of the instrument's request). The callbacks never wait and never lock. The table of
// slots is published whole: a load or an unload makes a new table and publishes it, and a
// replaced table or an unloaded instrument is freed (the instrument closed first) only once no
// callback can still hold it. Each callback advances a count on entry and on exit; what a
// callback may hold is released when the count has moved on since the table was replaced, or
// at once when no callback was running.

#include "Audio.h"
#include "Midi.h"
#include "VstInstrument.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class Application
{
public:
    static constexpr int kInitialSlots = 4;
    static constexpr int kLoadHistory = 10;          // load entries averaged by cpuLoad
    static constexpr double kLoadWindowUs = 50000.0; // audio time per load entry
    static constexpr int kIdleIntervalMs = 50;

    // A host event of an instrument: (slot, opcode, index, value, user), opcode
    // audioMasterAutomate (index the parameter) or audioMasterSizeWindow (index the width,
    // value the height); the answer goes back to the instrument.
    using HostEventCallback = int (*)(int slot, int opcode, int index, VstIntPtr value, void* user);
    // Asks the user-interface thread to run idle() soon. Called on the idle thread: it must
    // only post.
    using IdlePoster = void (*)(void* user);
    // Microseconds of a steady clock, for the load measurement.
    using MicrosecondClock = int64_t (*)(void* user);

    // The process-wide Application, made on the first call.
    static Application* instance();

    Application();
    ~Application(); // shuts down what init started
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Makes the audio layer (protocol 0 selected) and the MIDI input (the machine's, or the one
    // given), opens every MIDI port, then sets the MIDI callback, and starts the idle thread
    // when an idle poster is set. 0.
    int init(std::unique_ptr<Midi> midiInput = nullptr);
    // Closes the MIDI input, takes the audio callback away, unloads every slot and releases the
    // layers. The process-wide instance deletes itself; nothing may use it afterwards.
    void shutdown();

    // Set before init.
    void setIdlePoster(IdlePoster poster, void* user);
    // Set while no device runs.
    void setMicrosecondClock(MicrosecondClock clock, void* user);
    void setHostEventCallback(HostEventCallback function, void* user);
    // The callback's answer, or 0 when none is set. Any thread.
    int notifyHostEvent(int slot, int opcode, int index, VstIntPtr value);

    // Instruments. A slot is an index into the table; operations on a slot that holds no
    // instrument do nothing and answer 0 (or false, or an empty text).
    // The first empty slot (the table doubles when full), or the loader's error (-101, -104).
    int loadInstrument(const std::string& name);
    // Empties the slot, then closes and deletes its instrument once no callback can hold it;
    // the highest slot in use comes down past the empty slots at the top. 0.
    int unloadInstrument(int slot);
    int openEditor(int slot, void* window);
    VstIntPtr dispatch(int slot, int opcode, int index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);
    // editIdle for every instrument; does nothing when it runs inside itself.
    void idle();
    void setMidiPort(int slot, int port);
    void setMidiChannel(int slot, int channel);
    void setKeyRangeEnabled(int slot, bool on);
    void setKeyRange(int slot, int low, int high);
    void setOctave(int slot, int shift);
    void setOutputPair(int slot, int first, int second);
    void setInputPair(int slot, int first, int second);
    void setModified(int slot, bool modified);
    bool isModified(int slot) const;
    int getParameterCount(int slot) const;
    float getParameter(int slot, int index);
    void setParameter(int slot, int index, float value);
    bool hasChunk(int slot) const;
    VstIntPtr getChunk(int slot, void** data);
    VstIntPtr setChunk(int slot, void* data, VstIntPtr size);
    void getProgramName(int slot, char* text); // 25 bytes
    void setProgramName(int slot, char* text);
    // The instrument of a slot, or null.
    VstInstrument* instrument(int slot) const;
    int slotCount() const;
    int highestSlot() const;

    // Asks every instrument for all notes off, sent before its next queued message.
    void panic();
    void setKnobMode(int mode);
    int getKnobMode() const { return knobMode; }
    int setInstrumentsSampleRate(float rate);
    // The mean of the last kLoadHistory load entries: the share of the audio time the audio
    // callback spent processing (0 to 1, and more when it falls behind).
    float cpuLoad() const;

    // Audio and MIDI devices, forwarded to the layers.
    int getProtocolCount() const { return Audio::kProtocolCount; }
    std::string getProtocolName(int i) const;
    int getCurrentProtocol() const;
    // A protocol, driver or device-rate change, also a refused one, gives every instrument the
    // device's rate then.
    int selectProtocol(int i);
    int getDriverCount() const;
    std::string getDriverName(int i) const;
    int getCurrentDriver() const;
    int selectDriver(int i);
    // Outputs untouched without a protocol.
    void getBufferSizeLimits(int& smallest, int& largest, int& granularity) const;
    int getLatency() const;
    // Held to the manager's limits. 0; kAudioNoDriver without a protocol.
    int setLatency(int frames);
    int getOutputCount() const;
    std::string getOutputName(int i) const;
    int getInputCount() const;
    std::string getInputName(int i) const;
    int canSampleRate(double rate) const;
    int setDeviceSampleRate(double rate);
    float getSampleRate() const;
    bool hasControlPanel() const;
    int showControlPanel();
    int getMidiInputCount() const;
    std::string getMidiInputName(int i) const;
    // The device events of the audio layer: the poster hands them to the user-interface thread,
    // which calls handleDeviceEvent. A new device rate goes to every instrument.
    void setDeviceEventPoster(DeviceEventPoster poster, void* user);
    void handleDeviceEvent(int protocol, DeviceEvent event);

    // The layers, null before init.
    Audio* audio() const { return audioLayer.get(); }
    Midi* midi() const { return midiInput.get(); }

    // Audio thread: every instrument adds into the zeroed outputs; then every sample is held
    // to -1..1 (NaN becomes 0) and the time spent is measured. 0.
    int processAudio(float** inputs, int inputCount, float** outputs, int outputCount,
                     int frames) noexcept;
    // MIDI thread: the message to every instrument's filter. 0.
    int dispatchMidi(int port, int message) noexcept;

    static int audioCallback(float** inputs, int inputCount, float** outputs, int outputCount,
                             int frames, void* user) noexcept;
    static int midiCallback(int port, int message, void* user) noexcept;
    static void instrumentEventCallback(int slot, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                        void* user);
    // The instruments' clock for timing MIDI clock: when the message being delivered was sent.
    static int64_t midiMessageMs(void* user);

private:
    struct SlotTable
    {
        std::vector<VstInstrument*> entries;
        int highest = 0;
    };
    // A count each callback advances on entry and on exit: odd while inside.
    struct CallbackCount
    {
        std::atomic<uint64_t> passes{0};
    };
    class Inside;
    // Something replaced or unloaded, held until no callback that ran when it went can still
    // use it.
    struct Retired
    {
        SlotTable* table = nullptr;
        VstInstrument* instrument = nullptr;
        uint64_t audioPasses = 0;
        uint64_t midiPasses = 0;
    };

    const SlotTable& current() const { return *slots.load(std::memory_order_relaxed); }
    void publish(std::unique_ptr<SlotTable> table);
    void retire(VstInstrument* instrument);
    bool released(const Retired& retired) const;
    // Frees what no callback can hold any more; with `wait`, waits a little for the callbacks
    // to move on. Never while idle runs: an editor's idle may unload the instrument idling.
    void reclaim(bool wait);
    void refreshRate();
    void followDeviceRate();
    void runIdleThread();
    void stopIdleThread();

    std::unique_ptr<Audio> audioLayer;
    std::unique_ptr<Midi> midiInput;

    std::atomic<SlotTable*> slots;
    std::vector<Retired> retired;
    CallbackCount audioPasses;
    CallbackCount midiPasses;

    int knobMode = 0;
    std::atomic<double> deviceRate{0.0};

    // The load measurement: written by the audio thread, the history read by cpuLoad.
    MicrosecondClock clock;
    void* clockUser = nullptr;
    int64_t processingUs = 0;
    double audioUs = 0.0;
    std::array<std::atomic<float>, kLoadHistory> history{};
    int historyIndex = 0;

    std::atomic<HostEventCallback> hostEvent{nullptr};
    std::atomic<void*> hostEventUser{nullptr};

    bool idling = false;
    IdlePoster idlePoster = nullptr;
    void* idlePosterUser = nullptr;
    std::thread idleThread;
    std::mutex idleMutex;
    std::condition_variable idleWake;
    bool idleStop = false;
};
