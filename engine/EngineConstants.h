#pragma once

#include <cstdint>

// Sizes and codes shared by the engine and every component.

constexpr int kNumVoices = 32;
constexpr int kEngineBlockSize = 44;                    // samples rendered per block
constexpr int kOutputFifoLength = 2 * kEngineBlockSize; // the output FIFO never holds more
constexpr int kExternalInputFifoLength = 8192;

// Voice state codes that the engine hands to its components every block.
constexpr int32_t kVoicePlaying = 16;
constexpr int32_t kVoiceIdle = 18;

// Sample rate at which the engine and its components are first initialised.
constexpr float kInitialSampleRate = 44100.0f;

// Fixed frequency of oscillator 3 while its keyboard control is off (note 60).
constexpr float kOsc3FixedHz = 261.62f;

// A voice index held within 0-31, for indexes that come from outside a component.
constexpr int clampVoice(int voice)
{
    return voice < 0 ? 0 : (voice >= kNumVoices ? kNumVoices - 1 : voice);
}

// Values this close to zero are flushed, so decaying states never go denormal.
constexpr float kFlushThreshold = 1e-37f;
