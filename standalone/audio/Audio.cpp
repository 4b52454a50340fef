/*
 * Owns the two managers and keeps two indices, the current protocol and the current driver, each
 * -1 when there is none; a driver is current only under a current protocol. Selecting a driver
 * runs the manager's selectDriver, open and start in that order, and closing one runs stop, then
 * close. Samples come from the manager's device thread through deliver to the callback. Device
 * events go through postDeviceEvent to the poster and come back through handleDeviceEvent. The
 * callback and the poster are atomics because device threads read them; the indices are plain and
 * belong to the user-interface thread.
 */
#include "Audio.h"

#include "AlsaManager.h"
#include "AudioCodes.h"
#include "JackManager.h"
#include "MessageBox.h"

#include <cstdio>

Audio::Audio() = default;

Audio::~Audio()
{
    // The device must stop in this body: the callback and poster members are declared after
    // managers, so they are destroyed before the managers are.
    closeDriver();
    closeProtocol();
}

void Audio::init()
{
    init(std::make_unique<AlsaManager>(*this), std::make_unique<JackManager>(*this));
}

void Audio::init(std::unique_ptr<AudioManager> protocol0, std::unique_ptr<AudioManager> protocol1)
{
    // currentProtocol indexes managers, so it has to be back at -1 before the pointers change;
    // otherwise selectProtocol(0) could also return early without refreshing the new manager's
    // drivers.
    closeDriver();
    closeProtocol();
    managers[0] = std::move(protocol0);
    managers[1] = std::move(protocol1);
    (void)selectProtocol(0);
}

// Result is deduced from the fallback, so the fallback's type also fixes what the caller gets: 0
// gives int, 0.0 gives double.
template <typename Operation, typename Result>
Result Audio::forward(Operation operation, Result fallback) const
{
    AudioManager* m = manager(currentProtocol);
    return m != nullptr ? operation(*m) : fallback;
}

AudioManager* Audio::manager(int i) const
{
    return i >= 0 && i < kProtocolCount ? managers[i].get() : nullptr;
}

int Audio::selectProtocol(int i)
{
    if (i == currentProtocol)
        return kAudioOk;
    // Tested before anything is closed, so a bad index leaves the running driver alone.
    if (manager(i) == nullptr)
        return kAudioInvalidParameter;
    closeProtocol();
    const int result = managers[i]->refreshDrivers();
    currentProtocol = i;
    return result;
}

void Audio::closeProtocol()
{
    if (currentProtocol < 0)
        return;
    // Runs while currentProtocol is still valid, because closeDriver finds its manager through it.
    closeDriver();
    managers[currentProtocol]->releaseChannels();
    currentProtocol = -1;
}

int Audio::closeDriver()
{
    if (currentDriver < 0)
        return kAudioOk;
    AudioManager& m = *managers[currentProtocol];
    // Stop comes before close because the device thread uses the rings that close frees. Only the
    // answer of close is passed on.
    m.stop();
    const int result = m.close();
    currentDriver = -1;
    return result;
}

int Audio::selectDriver(int i)
{
    if (i == currentDriver)
        return kAudioOk;
    // The old driver goes before the new one is tried, so a failure below ends with no driver, not
    // with the old one.
    closeDriver();
    if (i < 0)
        return kAudioOk;
    AudioManager* m = manager(currentProtocol);
    if (m == nullptr)
        return kAudioNoDriver;
    int result = m->selectDriver(i);
    if (result == 0)
        result = m->open(0);
    if (result == 0)
        result = m->start();
    // The index is set only after all three steps answered 0. If start fails with -305, for
    // example, driver() answers -1.
    currentDriver = result == 0 ? i : -1;
    return result;
}

void Audio::setCallback(AudioCallback function, void* user)
{
    // The user pointer is stored first and the function released after it, so a deliver that
    // acquires the new function also sees its user pointer.
    callbackUser.store(user, std::memory_order_relaxed);
    callback.store(function, std::memory_order_release);
}

void Audio::clearCallback()
{
    callback.store(nullptr, std::memory_order_release);
    callbackUser.store(nullptr, std::memory_order_relaxed);
}

int Audio::deliver(float** inputs, int inputCount, float** outputs, int outputCount,
                   int frames) noexcept
{
    const AudioCallback function = callback.load(std::memory_order_acquire);
    if (function == nullptr)
        return 0;
    return function(inputs, inputCount, outputs, outputCount, frames,
                    callbackUser.load(std::memory_order_relaxed));
}

int Audio::driverCount() const
{
    return forward([&](AudioManager& m) { return m.driverCount(); }, 0);
}

std::string Audio::driverName(int i) const
{
    return forward([&](AudioManager& m) { return m.driverName(i); }, std::string());
}

int Audio::outputCount() const
{
    return forward([&](AudioManager& m) { return m.outputCount(); }, 0);
}

std::string Audio::outputName(int i) const
{
    return forward([&](AudioManager& m) { return m.outputName(i); }, std::string());
}

int Audio::inputCount() const
{
    return forward([&](AudioManager& m) { return m.inputCount(); }, 0);
}

std::string Audio::inputName(int i) const
{
    return forward([&](AudioManager& m) { return m.inputName(i); }, std::string());
}

void Audio::bufferSizeLimits(int& smallestFrames, int& largestFrames, int& granularityFrames) const
{
    const AudioManager* m = manager(currentProtocol);
    if (m == nullptr)
        return;
    smallestFrames = m->smallestBufferSize();
    largestFrames = m->largestBufferSize();
    granularityFrames = m->bufferGranularity();
}

int Audio::preferredBufferSize() const
{
    return forward([&](AudioManager& m) { return m.preferredBufferSize(); }, 0);
}

void Audio::setLatency(int frames)
{
    if (AudioManager* m = manager(currentProtocol))
        m->setLatency(frames);
}

int Audio::canSampleRate(double rate) const
{
    return forward([&](AudioManager& m) { return m.canSampleRate(rate); }, kAudioRateRefused);
}

int Audio::setSampleRate(double rate)
{
    return forward([&](AudioManager& m) { return m.setSampleRate(rate); }, kAudioRateRefused);
}

double Audio::sampleRate() const
{
    return forward([&](AudioManager& m) { return m.sampleRate(); }, 0.0);
}

bool Audio::hasControlPanel() const
{
    const AudioManager* m = manager(currentProtocol);
    return m != nullptr && m->hasControlPanel();
}

int Audio::showControlPanel()
{
    return forward([&](AudioManager& m) { return m.showControlPanel(); }, -1);
}

void Audio::setDeviceEventPoster(DeviceEventPoster function, void* user)
{
    posterUser.store(user, std::memory_order_relaxed);
    poster.store(function, std::memory_order_release);
}

void Audio::postDeviceEvent(const AudioManager& from, DeviceEvent event) noexcept
{
    const DeviceEventPoster function = poster.load(std::memory_order_acquire);
    if (function == nullptr)
        return;
    // The event carries the manager's index rather than its address, so that handleDeviceEvent can
    // compare it with the protocol current by then.
    for (int i = 0; i < kProtocolCount; ++i)
        if (managers[i].get() == &from)
            function(posterUser.load(std::memory_order_relaxed), i, event);
}

void Audio::handleDeviceEvent(int protocol, DeviceEvent event)
{
    // Events wait in a queue, so one may arrive after its driver was closed. This test also keeps
    // a second event from reporting a driver that was already dropped.
    if (protocol != currentProtocol || currentDriver < 0)
        return;
    if (event == DeviceEvent::DeviceLost)
    {
        dropDriver("has stopped", 0);
        return;
    }
    if (const int result = managers[currentProtocol]->reopen(); result != 0)
        dropDriver("could not be re-opened", result);
}

void Audio::dropDriver(const char* reason, int code)
{
    // The reference outlives closeDriver, which resets only the driver index; the manager is still
    // needed for its name below.
    AudioManager& m = *managers[currentProtocol];
    closeDriver();
    // The manager lets its device go, so that selecting the driver again starts afresh.
    m.releaseChannels();
    char text[256];
    if (code != 0)
        std::snprintf(text, sizeof text,
                      "The %s audio device %s (error %d).\nChoose an audio driver in the audio "
                      "settings.",
                      m.name().c_str(), reason, code);
    else
        std::snprintf(text, sizeof text,
                      "The %s audio device %s.\nChoose an audio driver in the audio settings.",
                      m.name().c_str(), reason);
    platform::messageBox(text, "Tessaphon", platform::kMessageBoxOk);
}
