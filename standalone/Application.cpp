/*
 * Runs a table of instruments between the audio and MIDI layers and the calls that control them.
 * The callbacks walk a table that no longer changes once it is published: loading and unloading
 * copy it, alter the copy and swap the pointer. What was replaced or unloaded goes to a retired
 * list, and is deleted once two callback counters show that no callback can still hold it, or at
 * shutdown when the layers are gone. Loading, unloading and idle change that list without a lock,
 * so they belong on one thread. Device calls made before init find no layer and return a neutral
 * or error value.
 */
#include "Application.h"

#include "AudioCodes.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cmath>

namespace
{
// How long an unload waits for the callbacks to leave an instrument before it leaves the close
// to a later idle; a callback lasts about one device period.
constexpr auto kReleaseWait = std::chrono::milliseconds(250);

// Made by the first call of instance() and cleared by shutdown, after which instance() makes a new
// one.
Application* gInstance = nullptr;

// A steady clock does not jump when the system time is set, which matters because the load is a
// difference of two readings.
int64_t steadyMicroseconds(void*)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// -1..1; NaN becomes 0.
float limited(float sample)
{
    if (sample > 1.0f)
        return 1.0f;
    if (sample >= -1.0f)
        return sample;
    // Reached by samples below -1 and by NaN, which fails every comparison and so ends as 0.
    return sample < -1.0f ? -1.0f : 0.0f;
}
} // namespace

// Marks one callback as running for its scope.
class Application::Inside
{
public:
    explicit Inside(CallbackCount& count) : count(count)
    {
        // Makes the count odd while the callback runs; the destructor makes it even again. This
        // holds only while the callbacks on one counter do not overlap, since two at once would
        // look like none. The sequentially consistent order pairs with publish: either the
        // publisher sees the odd count or the callback sees the new table.
        count.passes.fetch_add(1, std::memory_order_seq_cst);
    }
    ~Inside() { count.passes.fetch_add(1, std::memory_order_seq_cst); }
    // A copy would count a second exit and leave the count odd or even at the wrong times.
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;

private:
    CallbackCount& count;
};

// Gives null when the memory for the object is refused. The test and the assignment have no lock,
// so the first call must not race another.
Application* Application::instance()
{
    if (gInstance == nullptr)
        gInstance = new (std::nothrow) Application();
    return gInstance;
}

Application::Application() : clock(&steadyMicroseconds)
{
    // A table exists from construction on, so callbacks and lookups can use the pointer without a
    // null test.
    auto table = new SlotTable;
    table->entries.assign(kInitialSlots, nullptr);
    slots.store(table, std::memory_order_release);
}

Application::~Application()
{
    // For the shared instance this is the second run, started by the delete in shutdown. It finds
    // the layers gone and gInstance cleared, so it ends here. That instance must therefore be
    // ended by shutdown, not by a direct delete.
    shutdown();
    delete slots.load();
}

// Takes over the given MIDI input, or creates the system's when it is null.
int Application::init(std::unique_ptr<Midi> input)
{
    audioLayer = std::make_unique<Audio>();
    audioLayer->init();
    midiInput = input != nullptr ? std::move(input) : createSystemMidi();
    audioLayer->setCallback(&Application::audioCallback, this);
    // A message that arrives while the ports open is dropped.
    midiInput->openAll();
    midiInput->setCallback(&Application::midiCallback, this);
    refreshRate();
    // The thread starts only if setIdlePoster was called before. A second init must not assign
    // over a running thread, because that would terminate the program.
    if (idlePoster != nullptr && !idleThread.joinable())
    {
        idleStop = false;
        idleThread = std::thread([this] { runIdleThread(); });
    }
    return 0;
}

// The order matters: first the idle posts stop, then the MIDI ports and the audio callback, and
// only then are the instruments unloaded. For the shared instance the object is gone on return.
void Application::shutdown()
{
    stopIdleThread();
    if (midiInput != nullptr)
        midiInput->closeAll();
    if (audioLayer != nullptr)
        audioLayer->clearCallback();
    // The bound is read again on each pass, because every unload publishes a new table and may
    // lower highest.
    for (int slot = 0; slot <= current().highest; ++slot)
        unloadInstrument(slot);
    // No callback runs once the layers are gone: what is left goes now.
    midiInput.reset();
    audioLayer.reset();
    for (const Retired& r : retired)
    {
        if (r.instrument != nullptr)
            r.instrument->close();
        delete r.instrument;
        delete r.table;
    }
    // The destructor may run this function again, and entries left in the list would then be
    // deleted twice.
    retired.clear();
    if (this == gInstance)
    {
        // Cleared before the delete, since the destructor calls shutdown and would otherwise
        // delete again. No member may be touched after that.
        gInstance = nullptr;
        delete this;
    }
}

void Application::setIdlePoster(IdlePoster poster, void* user)
{
    idlePoster = poster;
    idlePosterUser = user;
}

void Application::setMicrosecondClock(MicrosecondClock function, void* user)
{
    // Null brings back the steady clock. The function and its user pointer are written separately
    // and the audio callback reads both, so change them while no callback runs.
    clock = function != nullptr ? function : &steadyMicroseconds;
    clockUser = user;
}

void Application::setHostEventCallback(HostEventCallback function, void* user)
{
    // Stored before the function, whose release pairs with the acquire in notifyHostEvent: a
    // thread that sees the new function also sees its user pointer.
    hostEventUser.store(user, std::memory_order_relaxed);
    hostEvent.store(function, std::memory_order_release);
}

int Application::notifyHostEvent(int slot, int opcode, int index, VstIntPtr value)
{
    const HostEventCallback function = hostEvent.load(std::memory_order_acquire);
    if (function == nullptr)
        return 0;
    return function(slot, opcode, index, value, hostEventUser.load(std::memory_order_relaxed));
}

void Application::runIdleThread()
{
    // Below the other threads of the program: the idle only posts.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 1);
    std::unique_lock<std::mutex> lock(idleMutex);
    while (!idleStop)
    {
        // The poster runs without the lock, so stopIdleThread can set the flag meanwhile and does
        // not wait for the mutex.
        lock.unlock();
        idlePoster(idlePosterUser);
        lock.lock();
        // The condition is tested before sleeping, so a stop set during the poster is not missed,
        // and a later one ends the wait at once.
        idleWake.wait_for(lock, std::chrono::milliseconds(kIdleIntervalMs),
                          [this] { return idleStop; });
    }
}

// Does nothing when no thread runs. The join waits for a poster in progress, so the poster must
// not itself wait for the thread that calls this.
void Application::stopIdleThread()
{
    if (!idleThread.joinable())
        return;
    {
        // Setting the flag under the lock keeps the notification from falling between the idle
        // thread's test and its sleep.
        std::lock_guard<std::mutex> lock(idleMutex);
        idleStop = true;
    }
    idleWake.notify_all();
    idleThread.join();
}

// --- The slot table ---

void Application::publish(std::unique_ptr<SlotTable> table)
{
    // Takes ownership of the new table. The counts are read after the exchange: read before it,
    // they could miss a callback that entered in between and still got the old table.
    SlotTable* old = slots.exchange(table.release(), std::memory_order_seq_cst);
    Retired r;
    r.table = old;
    r.audioPasses = audioPasses.passes.load(std::memory_order_seq_cst);
    r.midiPasses = midiPasses.passes.load(std::memory_order_seq_cst);
    retired.push_back(r);
}

void Application::retire(VstInstrument* unloaded)
{
    // Taken after the table without it was published: a callback that enters later cannot
    // find it.
    Retired r;
    r.instrument = unloaded;
    r.audioPasses = audioPasses.passes.load(std::memory_order_seq_cst);
    r.midiPasses = midiPasses.passes.load(std::memory_order_seq_cst);
    retired.push_back(r);
}

// A count of 7 at retirement means a callback was inside, and 8 or more now means it has left. A
// count of 8 at retirement means none was inside, so nothing has to be waited for. Both counters
// must agree, since either callback may hold the pointer.
bool Application::released(const Retired& r) const
{
    // An even count was outside a callback; a count that moved on has left the one it was in.
    auto left = [](const CallbackCount& count, uint64_t seen)
    { return seen % 2 == 0 || count.passes.load(std::memory_order_seq_cst) != seen; };
    return left(audioPasses, r.audioPasses) && left(midiPasses, r.midiPasses);
}

void Application::reclaim(bool wait)
{
    // An unload made from within an editor's idle must not delete the instrument whose call is
    // still running. The entry stays in the list until idle reclaims at its end.
    if (idling)
        return;
    const auto deadline = std::chrono::steady_clock::now() + kReleaseWait;
    for (;;)
    {
        for (size_t i = 0; i < retired.size();)
        {
            // The index moves only past entries that are kept; after an erase the next entry has
            // slid into the same place.
            if (!released(retired[i]))
            {
                ++i;
                continue;
            }
            // Copied and erased before close, so the entry is no longer in the list if close leads
            // back into this object.
            const Retired r = retired[i];
            retired.erase(retired.begin() + long(i));
            if (r.instrument != nullptr)
                r.instrument->close();
            delete r.instrument;
            delete r.table;
        }
        // Without wait this is a single pass. With it, the list is tried again until it is empty
        // or the time is up, and what remains is left to a later call.
        if (!wait || retired.empty() || std::chrono::steady_clock::now() >= deadline)
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// Returns the slot, the lowest empty one, or the result of the failed load.
int Application::loadInstrument(const std::string& name)
{
    // This reference must not be used after the new table is published, because reclaim may delete
    // the old one.
    const SlotTable& old = current();
    auto table = std::make_unique<SlotTable>(old);
    int slot = 0;
    while (slot < int(table->entries.size()) && table->entries[size_t(slot)] != nullptr)
        ++slot;
    // With 4 of 4 entries taken, slot is 4 and the table grows to 8. Doubling works only from a
    // size above 0.
    if (slot == int(table->entries.size()))
        table->entries.resize(table->entries.size() * 2, nullptr);

    // Loaded and set up before any callback can see it.
    auto created = std::make_unique<VstInstrument>(slot);
    if (const int result = created->load(name); result != VstInstrument::kOk)
    {
        // The table as it was, apart from its growth.
        if (table->entries.size() != old.entries.size())
        {
            table->entries[size_t(slot)] = nullptr;
            publish(std::move(table));
        }
        reclaim(false);
        return result;
    }
    // All settings are made before the table is published, as from then on the audio and MIDI
    // callbacks may call the instrument.
    created->setHostEventCallback(&Application::instrumentEventCallback, this);
    if (midiInput != nullptr)
        created->setMillisecondClock(&Application::midiMessageMs, midiInput.get());
    created->setKnobMode(knobMode);
    if (const float rate = getSampleRate(); rate > 0.0f)
        created->setSampleRate(rate);

    // The table holds plain pointers and owns nothing by itself: from here the instrument lives
    // until an unload retires it and reclaim deletes it.
    table->entries[size_t(slot)] = created.release();
    // The callbacks walk only up to highest, so a slot above it would never be played.
    table->highest = std::max(table->highest, slot);
    publish(std::move(table));
    reclaim(false);
    return slot;
}

int Application::unloadInstrument(int slot)
{
    VstInstrument* unloaded = instrument(slot);
    if (unloaded == nullptr)
        return 0;
    auto table = std::make_unique<SlotTable>(current());
    table->entries[size_t(slot)] = nullptr;
    // With slots 0 and 3 in use, unloading 3 brings highest down to 0. It stops at 0 even when
    // that slot is empty, which the walks allow for by testing each entry.
    while (table->highest > 0 && table->entries[size_t(table->highest)] == nullptr)
        --table->highest;
    publish(std::move(table));
    retire(unloaded);
    // Waits so that the instrument is normally closed on return. If a callback stays inside too
    // long, or this runs during idle, the close comes later.
    reclaim(true);
    return 0;
}

// Gives null for an empty slot and for one outside the table. The per-slot calls below rely on
// this and then do nothing or return a neutral value. The pointer is good only until the slot is
// unloaded.
VstInstrument* Application::instrument(int slot) const
{
    const SlotTable& table = current();
    return slot >= 0 && slot < int(table.entries.size()) ? table.entries[size_t(slot)] : nullptr;
}

int Application::slotCount() const
{
    return int(current().entries.size());
}

int Application::highestSlot() const
{
    return current().highest;
}

void Application::idle()
{
    // An editor's idle may lead back here, for example through a message loop; the nested call
    // returns and the outer walk goes on.
    if (idling)
        return;
    idling = true;
    // Both the bound and the instrument are looked up afresh each time, because an editor's idle
    // may load or unload a slot.
    for (int slot = 0; slot <= current().highest; ++slot)
    {
        if (VstInstrument* i = instrument(slot))
            i->editIdle();
    }
    // Must be reset before reclaim, which returns at once while it is set.
    idling = false;
    reclaim(false);
}

int Application::openEditor(int slot, void* window)
{
    VstInstrument* i = instrument(slot);
    return i != nullptr ? i->openEditor(window) : 0;
}

VstIntPtr Application::dispatch(int slot, int opcode, int index, VstIntPtr value, void* ptr,
                                float opt)
{
    VstInstrument* i = instrument(slot);
    return i != nullptr ? i->dispatch(opcode, index, value, ptr, opt) : 0;
}

void Application::setMidiPort(int slot, int port)
{
    if (VstInstrument* i = instrument(slot))
        i->setMidiPort(port);
}

void Application::setMidiChannel(int slot, int channel)
{
    if (VstInstrument* i = instrument(slot))
        i->setMidiChannel(channel);
}

void Application::setKeyRangeEnabled(int slot, bool on)
{
    if (VstInstrument* i = instrument(slot))
        i->setKeyRangeEnabled(on);
}

void Application::setKeyRange(int slot, int low, int high)
{
    if (VstInstrument* i = instrument(slot))
        i->setKeyRange(low, high);
}

void Application::setOctave(int slot, int shift)
{
    if (VstInstrument* i = instrument(slot))
        i->setOctave(shift);
}

void Application::setOutputPair(int slot, int first, int second)
{
    if (VstInstrument* i = instrument(slot))
        i->setOutputPair(first, second);
}

void Application::setInputPair(int slot, int first, int second)
{
    if (VstInstrument* i = instrument(slot))
        i->setInputPair(first, second);
}

void Application::setModified(int slot, bool modified)
{
    if (VstInstrument* i = instrument(slot))
        i->setModified(modified);
}

bool Application::isModified(int slot) const
{
    const VstInstrument* i = instrument(slot);
    return i != nullptr && i->isModified();
}

int Application::getParameterCount(int slot) const
{
    const VstInstrument* i = instrument(slot);
    return i != nullptr ? i->getParameterCount() : 0;
}

float Application::getParameter(int slot, int index)
{
    VstInstrument* i = instrument(slot);
    return i != nullptr ? i->getParameter(index) : 0.0f;
}

void Application::setParameter(int slot, int index, float value)
{
    if (VstInstrument* i = instrument(slot))
        i->setParameter(index, value);
}

bool Application::hasChunk(int slot) const
{
    const VstInstrument* i = instrument(slot);
    return i != nullptr && i->hasChunk();
}

VstIntPtr Application::getChunk(int slot, void** data)
{
    VstInstrument* i = instrument(slot);
    return i != nullptr ? i->getChunk(data) : 0;
}

VstIntPtr Application::setChunk(int slot, void* data, VstIntPtr size)
{
    VstInstrument* i = instrument(slot);
    return i != nullptr ? i->setChunk(data, size) : 0;
}

void Application::getProgramName(int slot, char* text)
{
    if (VstInstrument* i = instrument(slot))
        i->getProgramName(text);
}

void Application::setProgramName(int slot, char* text)
{
    if (VstInstrument* i = instrument(slot))
        i->setProgramName(text);
}

void Application::panic()
{
    for (VstInstrument* i : current().entries)
    {
        if (i != nullptr)
            i->queueAllNotesOff();
    }
}

void Application::setKnobMode(int mode)
{
    // Kept for instruments loaded later, which get it in loadInstrument.
    knobMode = mode;
    for (VstInstrument* i : current().entries)
    {
        if (i != nullptr)
            i->setKnobMode(mode);
    }
}

int Application::setInstrumentsSampleRate(float rate)
{
    for (VstInstrument* i : current().entries)
    {
        if (i != nullptr)
            i->setSampleRate(rate);
    }
    return 0;
}

// The mean over the last windows that processAudio measured. 1.0 means that processing took as
// long as the audio lasted.
float Application::cpuLoad() const
{
    float sum = 0.0f;
    for (const auto& entry : history)
        sum += entry.load(std::memory_order_relaxed);
    return sum / float(kLoadHistory);
}

// --- Callbacks ---

int Application::processAudio(float** inputs, int inputCount, float** outputs, int outputCount,
                              int frames) noexcept
{
    const int64_t start = clock(clockUser);
    {
        // The count must rise before the table pointer is read. In the other order a table could
        // be replaced and deleted between the two steps. The scope ends before the limiting, which
        // touches only the output buffers.
        Inside inside(audioPasses);
        const SlotTable& table = *slots.load(std::memory_order_seq_cst);
        for (int slot = 0; slot <= table.highest; ++slot)
        {
            if (VstInstrument* i = table.entries[size_t(slot)])
                i->process(inputs, inputCount, outputs, outputCount, frames);
        }
    }
    for (int c = 0; c < outputCount; ++c)
    {
        // Null channels are skipped; the others are limited here, after all instruments have run,
        // so the sum is what gets held to -1..1.
        if (float* channel = outputs[c])
        {
            for (int k = 0; k < frames; ++k)
                channel[k] = limited(channel[k]);
        }
    }

    const double rate = deviceRate.load(std::memory_order_relaxed);
    // Without a rate the frames have no duration, so this block is left out of the load.
    if (rate <= 0.0)
        return 0;
    processingUs += clock(clockUser) - start;
    // 480 frames at 48000 Hz last 10000 microseconds; if processing them took 2500, they count as
    // a load of 0.25. Both sums grow until the window is full, which evens out single slow blocks.
    audioUs += double(frames) * 1e6 / rate;
    if (audioUs > kLoadWindowUs)
    {
        history[size_t(historyIndex)].store(float(double(processingUs) / audioUs),
                                            std::memory_order_relaxed);
        // The history is a ring: each full window replaces the oldest entry.
        historyIndex = (historyIndex + 1) % kLoadHistory;
        processingUs = 0;
        audioUs = 0.0;
    }
    return 0;
}

int Application::dispatchMidi(int port, int message) noexcept
{
    // MIDI has its own counter because its callback may overlap the audio one; on a shared counter
    // the two together would make the count even, as if neither were inside.
    Inside inside(midiPasses);
    const SlotTable& table = *slots.load(std::memory_order_seq_cst);
    for (int slot = 0; slot <= table.highest; ++slot)
    {
        if (VstInstrument* i = table.entries[size_t(slot)])
            i->filterMidi(port, message);
    }
    return 0;
}

int Application::audioCallback(float** inputs, int inputCount, float** outputs, int outputCount,
                               int frames, void* user) noexcept
{
    return static_cast<Application*>(user)->processAudio(inputs, inputCount, outputs, outputCount,
                                                         frames);
}

int Application::midiCallback(int port, int message, void* user) noexcept
{
    return static_cast<Application*>(user)->dispatchMidi(port, message);
}

void Application::instrumentEventCallback(int slot, VstInt32 opcode, VstInt32 index,
                                          VstIntPtr value, void* user)
{
    // The result of the host callback is dropped, as this callback returns nothing.
    static_cast<Application*>(user)->notifyHostEvent(slot, opcode, index, value);
}

int64_t Application::midiMessageMs(void* user)
{
    // Here user is the MIDI input that loadInstrument passed, not the Application as in the
    // callbacks above.
    return static_cast<const Midi*>(user)->messageTimeMs();
}

// --- Devices ---

void Application::followDeviceRate()
{
    // Device and instruments keep one rate, also after a refused change: an instrument left at
    // the previous device's rate would play out of tune.
    refreshRate();
    if (const float rate = getSampleRate(); rate > 0.0f)
        setInstrumentsSampleRate(rate);
}

void Application::refreshRate()
{
    // The audio callback reads this atomic copy and so never touches audioLayer, which shutdown
    // resets.
    deviceRate.store(audioLayer != nullptr ? audioLayer->sampleRate() : 0.0,
                     std::memory_order_relaxed);
}

std::string Application::getProtocolName(int i) const
{
    const AudioManager* m = audioLayer != nullptr ? audioLayer->manager(i) : nullptr;
    return m != nullptr ? m->name() : std::string();
}

int Application::getCurrentProtocol() const
{
    return audioLayer != nullptr ? audioLayer->protocol() : -1;
}

int Application::selectProtocol(int i)
{
    if (audioLayer == nullptr)
        return kAudioNoDriver;
    const int result = audioLayer->selectProtocol(i);
    followDeviceRate();
    return result;
}

int Application::getDriverCount() const
{
    return audioLayer != nullptr ? audioLayer->driverCount() : 0;
}

std::string Application::getDriverName(int i) const
{
    return audioLayer != nullptr ? audioLayer->driverName(i) : std::string();
}

int Application::getCurrentDriver() const
{
    return audioLayer != nullptr ? audioLayer->driver() : -1;
}

int Application::selectDriver(int i)
{
    if (audioLayer == nullptr)
        return kAudioNoDriver;
    const int result = audioLayer->selectDriver(i);
    followDeviceRate();
    return result;
}

void Application::getBufferSizeLimits(int& smallest, int& largest, int& granularity) const
{
    // Without an audio layer the three values are left as the caller set them, so they should be
    // initialised before the call.
    if (audioLayer != nullptr)
        audioLayer->bufferSizeLimits(smallest, largest, granularity);
}

int Application::getLatency() const
{
    const AudioManager* m =
        audioLayer != nullptr ? audioLayer->manager(audioLayer->protocol()) : nullptr;
    return m != nullptr ? m->latency() : 0;
}

int Application::setLatency(int frames)
{
    // A negative protocol means none is selected. After kAudioOk the latency may still differ from
    // the one asked for, and getLatency tells what is in force.
    if (audioLayer == nullptr || audioLayer->protocol() < 0)
        return kAudioNoDriver;
    // The manager holds the latency to its own limits.
    audioLayer->setLatency(frames);
    return kAudioOk;
}

int Application::getOutputCount() const
{
    return audioLayer != nullptr ? audioLayer->outputCount() : 0;
}

std::string Application::getOutputName(int i) const
{
    return audioLayer != nullptr ? audioLayer->outputName(i) : std::string();
}

int Application::getInputCount() const
{
    return audioLayer != nullptr ? audioLayer->inputCount() : 0;
}

std::string Application::getInputName(int i) const
{
    return audioLayer != nullptr ? audioLayer->inputName(i) : std::string();
}

int Application::canSampleRate(double rate) const
{
    return audioLayer != nullptr ? audioLayer->canSampleRate(rate) : kAudioRateRefused;
}

int Application::setDeviceSampleRate(double rate)
{
    if (audioLayer == nullptr)
        return kAudioRateRefused;
    const int result = audioLayer->setSampleRate(rate);
    followDeviceRate();
    return result;
}

float Application::getSampleRate() const
{
    // 0 means no rate is known; the callers in this class then leave the instruments' rate alone.
    return audioLayer != nullptr ? float(audioLayer->sampleRate()) : 0.0f;
}

bool Application::hasControlPanel() const
{
    return audioLayer != nullptr && audioLayer->hasControlPanel();
}

int Application::showControlPanel()
{
    return audioLayer != nullptr ? audioLayer->showControlPanel() : -1;
}

int Application::getMidiInputCount() const
{
    return midiInput != nullptr ? midiInput->portCount() : 0;
}

std::string Application::getMidiInputName(int i) const
{
    return midiInput != nullptr ? midiInput->portName(i) : std::string();
}

void Application::setDeviceEventPoster(DeviceEventPoster poster, void* user)
{
    // Before init there is no layer to keep the poster and the call has no effect, so it belongs
    // after init.
    if (audioLayer != nullptr)
        audioLayer->setDeviceEventPoster(poster, user);
}

void Application::handleDeviceEvent(int protocol, DeviceEvent event)
{
    if (audioLayer == nullptr)
        return;
    // Compares with the rate stored last, not with the layer's present one, so a change the layer
    // already made before this call is still noticed.
    const double before = deviceRate.load(std::memory_order_relaxed);
    audioLayer->handleDeviceEvent(protocol, event);
    refreshRate();
    const double after = deviceRate.load(std::memory_order_relaxed);
    // A device that goes away and leaves rate 0 does not change the instruments. When one returns
    // at 48000, before is 0, the rates differ and the instruments are set again.
    if (after > 0.0 && after != before)
        setInstrumentsSampleRate(float(after));
}
