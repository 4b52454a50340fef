#pragma once

// The channels of the JACK back-end. JACK hands every port a buffer of native float samples per
// cycle; the manager points each channel at its part of that buffer before each period it
// processes, so the channels themselves make no JACK call.

#include "AudioIn.h"
#include "AudioOut.h"

class JackAudioIn : public AudioIn
{
public:
    using AudioIn::AudioIn;

    int start() override { return 0; }
    int stop() override { return 0; }
    // Rounds frames up to a multiple of 44 (L) and makes a ring of 4 L samples of which L,
    // silent, are readable at once.
    int open(int frames) override;
    int close() override;
    bool isReady() override { return true; }
    void pullFromDevice() noexcept override;
    int bufferFrames() const override { return ringFrames; }

    // The port's samples of the period about to be processed. Device thread.
    void setDevice(const float* samples, int frames) noexcept
    {
        device = samples;
        deviceFrames = frames;
    }

private:
    int openedFrames = 0;
    int ringFrames = 0;
    const float* device = nullptr;
    int deviceFrames = 0;
};

class JackAudioOut : public AudioOut
{
public:
    using AudioOut::AudioOut;

    // A ring of 4 frames samples, empty.
    int open(int frames) override;
    int close() override;
    int start() override { return 0; }
    int stop() override { return 0; }
    // frames - readable while that much lies in one piece, else the free piece.
    int writableFrames() noexcept override;
    void pushToDevice() noexcept override;

    // The port's buffer part of the period about to be processed. Device thread.
    void setDevice(float* samples, int frames) noexcept
    {
        device = samples;
        deviceFrames = frames;
    }

private:
    int openedFrames = 0;
    float* device = nullptr;
    int deviceFrames = 0;
};
