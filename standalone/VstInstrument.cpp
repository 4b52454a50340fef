/*
 * Hosts one VST instrument: loads it, feeds it MIDI and audio, and answers its requests. load()
 * ties the AEffect to this object through its user field and publishes it in an atomic pointer,
 * where null means that no instrument is loaded. filterMidi() queues the messages that pass the
 * port, channel and key filters; process() sends at most one event per block and then renders.
 * hostCallback() is the way back: it finds the object through user and hands automation, time and
 * resize requests to onHostCallback().
 */
#include "VstInstrument.h"

#include <algorithm>
#include <chrono>
#include <cstring>

const char* const kHostVendorString = "BrisvaneStandalone";
const char* const kHostProductString = "Tessaphon Standalone";

namespace
{
// MIDI clock runs at 24 messages per quarter note.
constexpr int kClocksPerBeat = 24;
constexpr int kStatusClock = 0xF8;
constexpr int kAllNotesOff = 0x7BB0; // controller 123, value 0, channel 1

// The instrument whose entry point runs: an instrument asks the host before its AEffect reaches
// the host's hands.
thread_local VstInstrument* gLoading = nullptr;

// A steady clock, because a change of the system time between two beats would give a false tempo.
int64_t steadyMilliseconds(void*)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void copyHostText(void* ptr, const char* text)
{
    // The extra byte is the terminator.
    if (ptr != nullptr)
        std::memcpy(ptr, text, std::strlen(text) + 1);
}
} // namespace

VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                       float opt)
{
    // Null while the entry point runs, since load() sets user after it has returned. The cases
    // below must therefore cope without an instrument.
    VstInstrument* instrument =
        effect != nullptr ? static_cast<VstInstrument*>(effect->user) : nullptr;
    switch (opcode)
    {
    case audioMasterAutomate:
    case audioMasterGetTime:
    case audioMasterSizeWindow:
        return instrument != nullptr ? instrument->onHostCallback(opcode, index, value, ptr, opt)
                                     : 0;
    case audioMasterVersion:
        return kHostVstVersion;
    case audioMasterCurrentId:
        return kHostCurrentId;
    case audioMasterGetSampleRate:
    {
        // During loading the asking instrument is found through gLoading, so it hears the rate it
        // will run at and not the default.
        const VstInstrument* asking = instrument != nullptr ? instrument : gLoading;
        const float rate =
            asking != nullptr ? asking->sampleRate() : VstInstrument::kDefaultSampleRate;
        return static_cast<VstIntPtr>(rate);
    }
    case audioMasterGetBlockSize:
        return VstInstrument::kBlockFrames;
    case audioMasterGetVendorString:
        copyHostText(ptr, kHostVendorString);
        return 0;
    case audioMasterGetProductString:
        // An instrument that hears no product string may take its host for another one.
        copyHostText(ptr, kHostProductString);
        return 0;
    default:
        return 0;
    }
}

VstInstrument::VstInstrument(int slot) : slotIndex(slot), clock(&steadyMilliseconds) {}

// Closing here lets the instrument shut down while the buffers and the library object still exist.
VstInstrument::~VstInstrument()
{
    close();
}

// Replaces the current instrument. The old one is closed first, so after a failure no instrument
// is loaded.
int VstInstrument::load(const std::string& name)
{
    close();
    library = std::make_unique<InstrumentLibrary>();
    const RegisteredProduct* product = findRegisteredProduct(name);
    if (product == nullptr || !library->load(*product))
        return kErrNoLibrary;

    // Set just around the entry call and thread-local, so callbacks on other threads don't see it.
    gLoading = this;
    AEffect* created = library->entry()(&hostCallback);
    gLoading = nullptr;
    if (created == nullptr)
        return kErrNoEffect;

    created->user = this;
    allocateRouting(*created);
    // Published after user and the buffers are set, so a thread that reads the pointer with
    // acquire sees them too. It has to come before the dispatch() calls below, which reach the
    // instrument through this pointer.
    aeffect.store(created, std::memory_order_release);
    mainsOn = false;
    editorOpen = false;
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    dispatch(effSetBlockSize, 0, kBlockFrames);
    // Switched on last, once the instrument knows its rate and block size.
    setMains(true);
    return kOk;
}

// Sizes the buffers for the instrument's channels and routes them alternately to device channels 0
// and 1: four outputs go to 0, 1, 0, 1. A negative count is taken as none. Each scratch buffer is
// one flat array in which channel i starts at i * kBlockFrames.
void VstInstrument::allocateRouting(const AEffect& created)
{
    const auto outputs = static_cast<std::size_t>(std::max(created.numOutputs, 0));
    const auto inputs = static_cast<std::size_t>(std::max(created.numInputs, 0));
    outputChannels.resize(outputs);
    inputChannels.resize(inputs);
    for (std::size_t i = 0; i < outputs; ++i)
        outputChannels[i] = static_cast<int>(i % 2);
    for (std::size_t i = 0; i < inputs; ++i)
        inputChannels[i] = static_cast<int>(i % 2);
    outputPointers.assign(outputs, nullptr);
    inputPointers.assign(inputs, nullptr);
    outputScratch.assign(outputs * kBlockFrames, 0.0f);
    inputSilence.assign(inputs * kBlockFrames, 0.0f);
}

// Sends one opcode to the instrument. Without an instrument the result is 0, which a caller can't
// tell from an instrument's own answer of 0.
VstIntPtr VstInstrument::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt)
{
    AEffect* e = effect();
    return e != nullptr ? e->dispatcher(e, opcode, index, value, ptr, opt) : 0;
}

void VstInstrument::setHostEventCallback(HostEventCallback function, void* user)
{
    hostEvent = function;
    hostEventUser = user;
}

void VstInstrument::setMillisecondClock(MillisecondClock function, void* user)
{
    // Null brings back the built-in clock, so measureClock() can call it without a test.
    clock = function != nullptr ? function : &steadyMilliseconds;
    clockUser = user;
}

void VstInstrument::setKnobMode(int mode)
{
    dispatch(effSetEditKnobMode, 0, mode);
}

int VstInstrument::setSampleRate(float newRate)
{
    // Kept even when no instrument is loaded; the next load() passes it on.
    rate = newRate;
    // An instrument takes a new rate while it is switched off.
    const bool wasOn = mainsOn;
    if (wasOn)
        setMains(false);
    dispatch(effSetSampleRate, 0, 0, nullptr, newRate);
    if (wasOn)
        setMains(true);
    return kOk;
}

// mainsOn follows what the instrument was last told, so close() knows whether it has to switch it
// off.
void VstInstrument::setMains(bool on)
{
    if (effect() == nullptr)
        return;
    dispatch(effMainsChanged, 0, on ? 1 : 0);
    mainsOn = on;
}

bool VstInstrument::hasEditor() const
{
    const AEffect* e = effect();
    return e != nullptr && (e->flags & effFlagsHasEditor) != 0;
}

void VstInstrument::editIdle()
{
    if (hasEditor())
        dispatch(effEditIdle);
}

// Opens the editor in the given window, then reports its size to the host as if the instrument had
// asked for a resize: width travels as the index and height as the value. An editor that gives no
// size still counts as open.
int VstInstrument::openEditor(void* window)
{
    if (!hasEditor())
        return kErrNoInstrument;
    dispatch(effEditOpen, 0, 0, window);
    editorOpen = true;
    int width = 0;
    int height = 0;
    if (getEditorSize(width, height) == kOk && hostEvent != nullptr)
        hostEvent(slotIndex, audioMasterSizeWindow, width, height, hostEventUser);
    return kOk;
}

int VstInstrument::getEditorSize(int& width, int& height)
{
    if (!hasEditor())
        return kErrNoInstrument;
    // The instrument points this at its own rectangle; it stays null if the opcode is not
    // answered.
    ERect* rect = nullptr;
    dispatch(effEditGetRect, 0, 0, &rect);
    if (rect == nullptr)
        return kErrNoInstrument;
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return kOk;
}

// Takes the pointer out first, so other calls find no instrument while this one shuts down.
// dispatch() would find none either, which is why the calls below go through e. Editor, mains and
// the instrument itself are closed in that order, and a second close() does nothing.
int VstInstrument::close()
{
    AEffect* e = aeffect.exchange(nullptr, std::memory_order_acq_rel);
    if (e == nullptr)
        return kOk;
    // An editor that was never opened is not closed: not every instrument survives that.
    if (editorOpen)
        e->dispatcher(e, effEditClose, 0, 0, nullptr, 0.0f);
    if (mainsOn)
        e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
    editorOpen = false;
    mainsOn = false;
    return kOk;
}

int VstInstrument::getParameterCount() const
{
    const AEffect* e = effect();
    return e != nullptr ? e->numParams : 0;
}

float VstInstrument::getParameter(int index)
{
    AEffect* e = effect();
    return e != nullptr ? e->getParameter(e, index) : 0.0f;
}

void VstInstrument::setParameter(int index, float value)
{
    if (AEffect* e = effect())
        e->setParameter(e, index, value);
}

bool VstInstrument::hasChunk() const
{
    const AEffect* e = effect();
    return e != nullptr && (e->flags & effFlagsProgramChunks) != 0;
}

// Without an instrument this returns 0 and leaves *data untouched.
VstIntPtr VstInstrument::getChunk(void** data)
{
    return dispatch(effGetChunk, 0, 0, data);
}

VstIntPtr VstInstrument::setChunk(void* data, VstIntPtr size)
{
    return dispatch(effSetChunk, 0, size, data);
}

void VstInstrument::getProgramName(char* text)
{
    dispatch(effGetProgramName, 0, 0, text);
}

void VstInstrument::setProgramName(char* text)
{
    dispatch(effSetProgramName, 0, 0, text);
}

namespace
{
// exchange() returns the old value, so storing the same setting again does not mark the instrument
// as modified.
template <typename T> void store(std::atomic<T>& setting, T value, bool& modified)
{
    if (setting.exchange(value, std::memory_order_relaxed) != value)
        modified = true;
}

// A channel the instrument doesn't have is skipped: with a single output, setOutputPair() changes
// just the first route.
void storeRoute(std::vector<int>& routing, std::size_t i, int channel, bool& modified)
{
    if (i < routing.size() && routing[i] != channel)
    {
        routing[i] = channel;
        modified = true;
    }
}
} // namespace

void VstInstrument::setMidiPort(int port)
{
    store(midiPort, port, modified);
}

void VstInstrument::setMidiChannel(int channel)
{
    store(midiChannel, channel, modified);
}

void VstInstrument::setKeyRangeEnabled(bool on)
{
    store(keyRangeOn, on, modified);
}

void VstInstrument::setKeyRange(int low, int high)
{
    store(lowKey, low, modified);
    store(highKey, high, modified);
}

void VstInstrument::setOctave(int shift)
{
    store(octaveShift, shift, modified);
}

// Outputs beyond the second keep the routes that allocateRouting() gave them.
void VstInstrument::setOutputPair(int first, int second)
{
    storeRoute(outputChannels, 0, first, modified);
    storeRoute(outputChannels, 1, second, modified);
}

void VstInstrument::setInputPair(int first, int second)
{
    storeRoute(inputChannels, 0, first, modified);
    storeRoute(inputChannels, 1, second, modified);
}

// Runs a packed message (status in the lowest byte, then the two data bytes) through the filters
// and queues what is left.
void VstInstrument::filterMidi(int port, int message)
{
    // A negative port accepts messages from all ports.
    const int filterPort = midiPort.load(std::memory_order_relaxed);
    if (filterPort >= 0 && filterPort != port)
        return;
    const int status = message & 0xFF;
    // Handled before the channel test, which would take the low nibble of 0xF8 for channel 9.
    // Clocks are counted here and not queued.
    if (status == kStatusClock)
    {
        measureClock();
        return;
    }
    // Every status, system messages included, carries a channel in its low nibble here.
    const int channel = midiChannel.load(std::memory_order_relaxed);
    // Channel 0 lets all channels through; otherwise 1 to 16 are matched, so status 0x92 belongs
    // to channel 3.
    if (channel != 0 && channel != (status & 0x0F) + 1)
        return;
    const int kind = status >> 4;
    // Note off, note on and key pressure carry a key in their first data byte, so range and octave
    // apply to these alone.
    if (kind == 0x8 || kind == 0x9 || kind == 0xA)
    {
        int key = (message >> 8) & 0xFF;
        // The range is tested on the key as played, before the octave shift.
        if (keyRangeOn.load(std::memory_order_relaxed) &&
            (key > highKey.load(std::memory_order_relaxed) ||
             key < lowKey.load(std::memory_order_relaxed)))
            return;
        const int shift = octaveShift.load(std::memory_order_relaxed);
        if (shift != 0)
        {
            // With a shift of 1, key 60 becomes 72 and 0x643C90 becomes 0x644890; key 120 would
            // reach 132 and is held at 127.
            key = std::clamp(key + 12 * shift, 0, 127);
            message = (message & ~0xFF00) | (key << 8);
        }
    }
    pushMidi(message);
}

// Derives the tempo from the time between every 24th clock: beats 500 ms apart give 60000 / 500 =
// 120. A negative lastClockMs means there is no earlier beat to measure from.
void VstInstrument::measureClock()
{
    if (++clockCount < kClocksPerBeat)
        return;
    clockCount = 0;
    const int64_t now = clock(clockUser);
    // Two beats timed in the same millisecond measure nothing.
    if (lastClockMs >= 0 && now > lastClockMs)
        tempo.store(60000.0 / static_cast<double>(now - lastClockMs), std::memory_order_relaxed);
    lastClockMs = now;
}

void VstInstrument::pushMidi(int message)
{
    queue.push(message);
}

int VstInstrument::popMidi()
{
    return queue.pop();
}

void VstInstrument::clearMidiQueue()
{
    queue.clear();
}

// A flag and not a queued message, because the queue allows one writer, the MIDI thread. Several
// requests before the next block become one.
void VstInstrument::queueAllNotesOff()
{
    allNotesOffRequested.store(true, std::memory_order_release);
}

void VstInstrument::sendQueuedEvent()
{
    // A request goes ahead of the waiting messages, which stay queued for later blocks; exchange()
    // clears it in the same step.
    const int message =
        allNotesOffRequested.exchange(false, std::memory_order_acq_rel) ? kAllNotesOff : popMidi();
    AEffect* e = effect();
    // An empty queue gives 0, so 0 can't be sent as a message.
    if (message == 0 || e == nullptr)
        return;
    VstMidiEvent midi{};
    midi.type = kVstMidiType;
    // The size of the event after its type and size fields.
    midi.byteSize = sizeof(VstMidiEvent) - 2 * sizeof(VstInt32);
    midi.midiData[0] = static_cast<char>(message & 0xFF);
    midi.midiData[1] = static_cast<char>((message >> 8) & 0xFF);
    midi.midiData[2] = static_cast<char>((message >> 16) & 0xFF);
    VstEvents events{};
    events.numEvents = 1;
    // Both structures live on the stack and are valid until the dispatcher returns.
    events.events[0] = reinterpret_cast<VstEvent*>(&midi);
    e->dispatcher(e, effProcessEvents, 0, 0, &events, 0.0f);
}

// Null means there is nothing to connect: no device buffers, a negative route or a channel the
// device lacks. runBlock() then feeds silence to an input and drops an output.
float* VstInstrument::deviceChannel(float** channels, int count, int channel, int offset) const
{
    if (channels == nullptr || channel < 0 || channel >= count || channels[channel] == nullptr)
        return nullptr;
    return channels[channel] + offset;
}

void VstInstrument::process(float** inputs, int inputCount, float** outputs, int outputCount,
                            int frames)
{
    AEffect* e = effect();
    if (e == nullptr)
    {
        // Messages that arrive without an instrument are dropped, so they don't sound in the next
        // one loaded.
        clearMidiQueue();
        return;
    }
    // Splits the device buffer into pieces that fit the scratch buffers. Two and a half blocks of
    // frames make three passes, the last with half a block, and up to three events are sent.
    for (int done = 0; done < frames; done += kBlockFrames)
    {
        sendQueuedEvent();
        runBlock(e, inputs, inputCount, outputs, outputCount, done,
                 std::min(kBlockFrames, frames - done));
    }
}

void VstInstrument::runBlock(AEffect* e, float** inputs, int inputCount, float** outputs,
                             int outputCount, int offset, int frames)
{
    const auto n = static_cast<std::size_t>(frames);
    for (std::size_t i = 0; i < inputPointers.size(); ++i)
    {
        float* device = deviceChannel(inputs, inputCount, inputChannels[i], offset);
        if (device == nullptr)
        {
            // Silence again each block: an instrument may write into its inputs.
            device = inputSilence.data() + i * kBlockFrames;
            std::fill_n(device, n, 0.0f);
        }
        inputPointers[i] = device;
    }
    for (std::size_t i = 0; i < outputPointers.size(); ++i)
    {
        outputPointers[i] = outputScratch.data() + i * kBlockFrames;
        // Cleared because the older process() call adds to its outputs, where processReplacing()
        // overwrites them.
        std::fill_n(outputPointers[i], n, 0.0f);
    }

    if ((e->flags & effFlagsCanReplacing) != 0 && e->processReplacing != nullptr)
        e->processReplacing(e, inputPointers.data(), outputPointers.data(), frames);
    else if (e->process != nullptr)
        e->process(e, inputPointers.data(), outputPointers.data(), frames);

    // A single output also goes to the next device channel: route 0 plays on 0 and 1. A negative
    // route has to stay off, since -1 + 1 would otherwise reach channel 0.
    const bool mono = outputPointers.size() == 1;
    for (std::size_t i = 0; i < outputPointers.size(); ++i)
    {
        const float* rendered = outputPointers[i];
        const int channel = outputChannels[i];
        for (int target : {channel, mono && channel >= 0 ? channel + 1 : -1})
        {
            if (float* device = deviceChannel(outputs, outputCount, target, offset))
            {
                // Added to what the device buffer holds, so outputs that share a channel are
                // mixed.
                for (std::size_t k = 0; k < n; ++k)
                    device[k] += rendered[k];
            }
        }
    }
}

VstIntPtr VstInstrument::onHostCallback(VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                        void* /*ptr*/, float /*opt*/)
{
    switch (opcode)
    {
    case audioMasterGetTime:
    {
        const double measured = tempo.load(std::memory_order_relaxed);
        // Until two beats have been timed there is no tempo, and the instrument gets a null time
        // info.
        if (measured <= 0.0)
            return 0;
        timeInfo.flags |= kVstTempoValid;
        timeInfo.tempo = measured;
        // Points into this object, so the instrument may read it as long as the object lives.
        return reinterpret_cast<VstIntPtr>(&timeInfo);
    }
    case audioMasterAutomate:
    case audioMasterSizeWindow:
        if (hostEvent != nullptr)
            hostEvent(slotIndex, opcode, index, value, hostEventUser);
        return 0;
    default:
        return 0;
    }
}
