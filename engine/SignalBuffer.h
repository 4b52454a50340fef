#pragma once

#include "HeapArray.h"
#include "SignalRecord.h"

#include <cstring>

// One output signal: a buffer of history + block samples and the record that publishes it.
class SignalBuffer
{
public:
    // Allocates the zeroed buffer and points the record at its block; false when out of memory.
    [[nodiscard]] bool allocate(int history, int block, int32_t constantOverBlock) noexcept
    {
        if (!samples.allocate(static_cast<std::size_t>(history + block)))
            return false;
        published = SignalRecord{};
        published.constantOverBlock = constantOverBlock;
        published.data = samples.data() + history;
        published.history = history;
        published.block = block;
        published.kind = kSignalPlain;
        return true;
    }

    void free() noexcept
    {
        samples.free();
        published.data = nullptr;
    }

    // Moves the last `history` samples of the block in front of it, before a new block.
    void shiftHistory() noexcept
    {
        std::memmove(samples.data(), samples.data() + published.block,
                     static_cast<std::size_t>(published.history) * sizeof(float));
    }

    void zero() noexcept { samples.zero(); }

    float* block() noexcept { return published.data; }
    SignalRecord& record() noexcept { return published; }
    const SignalRecord& record() const noexcept { return published; }

private:
    HeapArray<float> samples;
    SignalRecord published{};
};
