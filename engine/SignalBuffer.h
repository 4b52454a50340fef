#pragma once

#include "EngineConstants.h"
#include "HeapArray.h"
#include "SignalRecord.h"

#include <algorithm>
#include <cstring>

// Fills a block with one value. At -O2 GCC vectorises only loops of a known length, so an
// engine block, the length every component runs at, takes a loop of its own.
inline void fillBlock(float* out, int count, float value) noexcept
{
    if (count == kEngineBlockSize)
        std::fill(out, out + kEngineBlockSize, value);
    else
        std::fill(out, out + count, value);
}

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

    // Moves the last `history` samples of the block in front of it, before a new block. A
    // history is a dozen samples or so: copied in groups of four, each read whole before it is
    // written (the source lies above the destination, so a longer history that overlaps moves
    // right too), it costs a few moves instead of a call to the library's memmove.
    void shiftHistory() noexcept
    {
        constexpr int kGroup = 4;
        float* to = samples.data();
        const float* from = to + published.block;
        const int count = published.history;
        int n = 0;
        for (; n + kGroup <= count; n += kGroup)
        {
            float group[kGroup];
            std::memcpy(group, from + n, sizeof group);
            std::memcpy(to + n, group, sizeof group);
        }
        for (; n < count; ++n)
            to[n] = from[n];
    }

    void zero() noexcept { samples.zero(); }

    float* block() noexcept { return published.data; }
    SignalRecord& record() noexcept { return published; }
    const SignalRecord& record() const noexcept { return published; }

private:
    HeapArray<float> samples;
    SignalRecord published{};
};
