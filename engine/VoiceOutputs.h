#pragma once

#include "EngineConstants.h"
#include "SignalBuffer.h"

// What a component publishes to the matrix: one output per voice, each with its use count. A
// route that takes a voice's output counts a use; a component may skip the work of an output
// that nothing uses.
class VoiceOutputs
{
public:
    [[nodiscard]] bool allocate(int history, int block, int32_t constantOverBlock) noexcept
    {
        for (auto& buffer : buffers)
            if (!buffer.allocate(history, block, constantOverBlock))
                return false;
        return true;
    }

    void free() noexcept
    {
        for (auto& buffer : buffers)
            buffer.free();
    }

    SignalRecord* take(int voice) noexcept
    {
        ++useCount[voice];
        ++total;
        return &buffers[voice].record();
    }

    void release(int voice) noexcept
    {
        if (useCount[voice] > 0)
        {
            --useCount[voice];
            --total;
        }
    }

    int uses(int voice) const noexcept { return useCount[voice]; }
    int totalUses() const noexcept { return total; }
    SignalBuffer& operator[](int voice) noexcept { return buffers[voice]; }
    const SignalBuffer& operator[](int voice) const noexcept { return buffers[voice]; }

    void zero() noexcept
    {
        for (auto& buffer : buffers)
            buffer.zero();
    }

private:
    SignalBuffer buffers[kNumVoices];
    int useCount[kNumVoices] = {};
    int total = 0;
};

// An input that takes one source: its record and the key of the route that attached it.
struct SingleInput
{
    const SignalRecord* record = nullptr;
    int32_t key = -1;

    void attach(const SignalRecord* source, int32_t routeKey) noexcept
    {
        record = source;
        key = routeKey;
    }
    void clear() noexcept
    {
        record = nullptr;
        key = -1;
    }
    bool attached() const noexcept { return record != nullptr; }
};
