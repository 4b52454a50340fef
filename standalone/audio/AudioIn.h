#pragma once

// One input channel of a device: its index, its name and a ring of float samples that the
// device's back-end fills (pullFromDevice) and the manager reads out in contiguous regions.

#include "AudioChannel.h"

class AudioIn : public AudioChannel
{
public:
    using AudioChannel::AudioChannel;

    virtual int start() = 0;          // UI thread
    virtual int stop() = 0;           // UI thread
    virtual int open(int frames) = 0; // UI thread: makes the ring for periods of frames
    virtual int close() = 0;          // UI thread: frees the ring
    virtual bool isReady() = 0;
    // The readable samples that lie in one piece, limited to atMost. Audio thread.
    virtual int readableFrames(int atMost) noexcept;
    // Makes at least frames samples contiguous when it can, hands out one region of at most the
    // readable count and advances the read index past it. Audio thread.
    virtual void readRegion(int frames, float*& region, int& framesOut) noexcept;
    // Moves the device's samples of this period into the ring. Audio thread.
    virtual void pullFromDevice() noexcept = 0;
    // Frames of the ring's period.
    virtual int bufferFrames() const = 0;
};
