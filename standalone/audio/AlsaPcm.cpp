/*
 * Implements the device, clock and device list on ALSA and the timer thread. The caller fills the
 * interleaved copy returned by buffer and then calls commit, which passes the same frames to
 * snd_pcm_writei, in two parts when they wrap. Opening negotiates the hardware format first and
 * the software start rule second. Playback begins only with start, and after an error recover must
 * ready the PCM before new writes.
 */
#include "AlsaPcm.h"

#include "AudioCodes.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// A hint's field, freed here; "" when the hint has none.
std::string hintField(const void* hint, const char* field)
{
    char* value = snd_device_name_get_hint(hint, field);
    if (value == nullptr)
        return {};
    std::string text(value);
    std::free(value);
    return text;
}
} // namespace

AlsaPcm::~AlsaPcm()
{
    AlsaPcm::close();
}

int AlsaPcm::open(const std::string& name, int wantedFrames)
{
    close();
    // Non-blocking mode makes a write to a full PCM return an error code at once, so the timer
    // thread does not wait in it.
    if (snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
    {
        pcm = nullptr;
        return kAudioPcmDidNotOpen;
    }
    if (const int result = configure(wantedFrames); result != kAudioOk)
    {
        close();
        return result;
    }
    // Two samples a frame: 8800 frames need 17600 samples. Sizing the copy here spares the refills
    // an allocation.
    copy.assign(size_t(frames) * kChannels, 0);
    return kAudioOk;
}

int AlsaPcm::configure(int wantedFrames)
{
    snd_pcm_hw_params_t* hardware = nullptr;
    snd_pcm_hw_params_alloca(&hardware);
    // Each call narrows the same set of possible configurations. The last argument of 0 for the
    // rate asks for exactly 44100 Hz, not the nearest one.
    if (snd_pcm_hw_params_any(pcm, hardware) < 0 ||
        snd_pcm_hw_params_set_access(pcm, hardware, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(pcm, hardware, SND_PCM_FORMAT_S16_LE) < 0 ||
        snd_pcm_hw_params_set_channels(pcm, hardware, kChannels) < 0 ||
        snd_pcm_hw_params_set_rate(pcm, hardware, kRate, 0) < 0)
        return kAudioPcmFormatRefused;
    snd_pcm_uframes_t size = snd_pcm_uframes_t(wantedFrames);
    if (snd_pcm_hw_params_set_buffer_size_near(pcm, hardware, &size) < 0)
        return kAudioPcmBufferRefused;
    if (snd_pcm_hw_params(pcm, hardware) < 0)
        return kAudioPcmFormatRefused;
    // The device may round the buffer: the size it took is the one the refills wrap at.
    if (snd_pcm_hw_params_get_buffer_size(hardware, &size) < 0 || size == 0)
        return kAudioPcmBufferRefused;
    frames = int(size);

    // Started only by start(): a PCM that started on its first write would play before the
    // rest of the refill is queued.
    snd_pcm_sw_params_t* software = nullptr;
    snd_pcm_sw_params_alloca(&software);
    snd_pcm_uframes_t boundary = 0;
    // ALSA starts a PCM by itself once the queued frames reach the start threshold. The boundary
    // is where its position counters wrap, far above the buffer size, so the queue cannot reach
    // it. The hardware parameters must be installed before this step.
    if (snd_pcm_sw_params_current(pcm, software) < 0 ||
        snd_pcm_sw_params_get_boundary(software, &boundary) < 0 ||
        snd_pcm_sw_params_set_start_threshold(pcm, software, boundary) < 0 ||
        snd_pcm_sw_params(pcm, software) < 0)
        return kAudioPcmBufferRefused;
    return kAudioOk;
}

void AlsaPcm::close()
{
    if (pcm != nullptr)
    {
        snd_pcm_drop(pcm);
        snd_pcm_close(pcm);
        pcm = nullptr;
    }
    frames = 0;
    // The swap gives the memory back, where clear would keep the capacity.
    std::vector<int16_t>().swap(copy);
}

int AlsaPcm::queuedFrames() noexcept
{
    // ALSA reports free space, so the queue is the rest: 4800 free of 8800 means 4000 queued. A
    // negative code goes to the caller, which takes it as the sign to recover. More free frames
    // than the buffer holds count as an empty queue.
    const snd_pcm_sframes_t available = snd_pcm_avail(pcm);
    if (available < 0)
        return int(available);
    return std::max(0, frames - int(std::min<snd_pcm_sframes_t>(available, frames)));
}

void AlsaPcm::write(const int16_t* interleaved, int count) noexcept
{
    while (count > 0)
    {
        const snd_pcm_sframes_t written =
            snd_pcm_writei(pcm, interleaved, snd_pcm_uframes_t(count));
        // Full (it never is: a refill takes at most the free space) or stopped: the next tick's
        // queue count shows what happened.
        if (written <= 0)
            return;
        // ALSA may take fewer frames than offered, so the loop goes on with the rest. The pointer
        // counts samples and the result counts frames, hence the factor.
        interleaved += written * kChannels;
        count -= int(written);
    }
}

void AlsaPcm::commit(int position, int count) noexcept
{
    // The position only finds the samples in the copy. ALSA appends at its own position, so the
    // piece at the end must be written before the one from the start.
    const int first = std::min(count, frames - position);
    write(copy.data() + size_t(position) * kChannels, first);
    write(copy.data(), count - first);
}

int AlsaPcm::start() noexcept
{
    // snd_pcm_start fails on a running PCM; answering success here lets the caller clear its
    // pending mark.
    if (snd_pcm_state(pcm) == SND_PCM_STATE_RUNNING)
        return kAudioOk;
    return snd_pcm_start(pcm);
}

int AlsaPcm::recover() noexcept
{
    snd_pcm_drop(pcm);
    // A dropped PCM accepts no writes until it is prepared, so this result alone decides whether
    // the refill can go on.
    return snd_pcm_prepare(pcm);
}

void AlsaPcm::stop() noexcept
{
    if (pcm == nullptr)
        return;
    snd_pcm_drop(pcm);
    snd_pcm_prepare(pcm);
}

int AlsaClock::start(Tick tick, void* user)
{
    // Both fields are set before the timer starts, since its thread reads them on the first tick.
    function = tick;
    functionUser = user;
    return timer.start(std::chrono::milliseconds(1), onTimer, this) ? kAudioOk : kAudioTimerFailed;
}

void AlsaClock::onTimer(void* self, int64_t) noexcept
{
    auto& clock = *static_cast<AlsaClock*>(self);
    clock.function(clock.functionUser);
}

std::vector<PcmDeviceInfo> AlsaSystem::outputDevices()
{
    std::vector<PcmDeviceInfo> devices;
    void** hints = nullptr;
    // Card -1 asks for the devices of all cards. On failure the list is empty, and the manager
    // still offers its default entry.
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || hints == nullptr)
        return devices;
    for (void** hint = hints; *hint != nullptr; ++hint)
    {
        const std::string name = hintField(*hint, "NAME");
        const std::string direction = hintField(*hint, "IOID"); // none: both directions
        if (name.empty() || (!direction.empty() && direction != "Output"))
            continue;
        devices.push_back({name, hintField(*hint, "DESC")});
    }
    // The entries hold their own copies of the strings, so they outlive the hints.
    snd_device_name_free_hint(hints);
    return devices;
}
