#pragma once

#include "DelayLine.h"
#include "EngineConstants.h"

#include <cstdint>

struct DelaySettings
{
    float timeMs;      // 0
    float noteValue;   // 1 beats; negative = a division of the beat
    float feedback;    // 2 at most 0.99
    int32_t tempoSync; // 3
    float tempo;       // 4 beats a minute; 0, below 0 or not finite = sync off
    float mix;         // 5
};

enum DelayCode : int32_t
{
    delaySetLeft = 22,
    delaySetRight = 23,
    delaySetMix = 24,
};

// Tempo-synchronised stereo delay on the voice sum, in place on both blocks: each side has its
// own line, time and feedback; the wet level is shared. A new time does not jump: the old and
// the new read positions are crossfaded over a few milliseconds. Once every smoothed value has
// reached its target a block is "settled" and reads each line once a sample.
class DelayEffect
{
public:
    static constexpr float kMaxTimeMs = 5000.0f;
    static constexpr float kMaxFeedback = 0.99f; // keeps the loop gain below 1

    DelayEffect() = default;
    [[nodiscard]] int init(int sampleRate, int block);        // 0, or 1 when a line is missing
    int set(const DelaySettings& s, DelayCode code) noexcept; // audio thread
    void setSampleRate(float rate) noexcept;
    void process(float* left, float* right) noexcept; // audio thread: one block in place
    void clear() noexcept;                            // zeroes both lines
    void release() noexcept;

private:
    static constexpr int kSides = 2; // left, right

    bool changing() const noexcept;
    void processChanging(float* const io[kSides]) noexcept;
    void processSettled(float* const io[kSides]) noexcept;

    // Set.
    float mixTarget = 1.0f;
    float feedbackTarget[kSides] = {};
    float timeTargetMs[kSides] = {1000.0f, 1000.0f};

    // Derived at init.
    float sampleRate = kInitialSampleRate;
    float samplesPerMs = kInitialSampleRate / 1000.0f;
    int block = kEngineBlockSize;
    float coefficient = 0.0f; // 3 ms at the rate given to init
    bool ready = false;       // both lines allocated

    // Signal state.
    float mix = 1.0f;
    float feedback[kSides] = {};
    float timeMs[kSides] = {1000.0f, 1000.0f};
    float crossfade = 1.0f; // 0 at the old time ... 1 at the target, 1 = settled
    DelayLine lines[kSides];
};
