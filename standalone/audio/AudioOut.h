#pragma once

// One output channel of a device: its index, its name and a ring of float samples that the
// manager hands out as contiguous regions to be written and the back-end empties into the
// device (pushToDevice).

#include "AudioChannel.h"

class AudioOut : public AudioChannel
{
public:
    using AudioChannel::AudioChannel;

    virtual int open(int frames) = 0; // UI thread: makes the ring for periods of frames
    virtual int close() = 0;          // UI thread: frees the ring
    virtual int start() = 0;          // UI thread
    virtual int stop() = 0;           // UI thread
    // Frames that may be written now in one piece. Audio thread.
    virtual int writableFrames() noexcept = 0;
    // The ring's write region: its first part and that part's length (at most frames); the
    // write index advances past what is handed out. Audio thread.
    virtual void writeRegion(int frames, float*& region, int& framesOut) noexcept;
    // Moves this period's samples from the ring into the device. Audio thread.
    virtual void pushToDevice() noexcept = 0;
};
