#pragma once

#include "EngineConstants.h"

#include "HeapArray.h"
#include "SignalRecord.h"
#include "simd/Vectors.h"

#include <algorithm>
#include <cstring>

// Fills a block with one value. The compiler turns a loop or std::fill of zeros into a call to
// memset, or for an engine block into a string store, both slow to start for a block this
// short; an engine block is written as eleven stores of four samples instead.
inline void fillBlock(float* out, int count, float value) noexcept
{
    using simd::Float4;
    static_assert(kEngineBlockSize % 4 == 0, "an engine block is whole runs of four");
    if (count == kEngineBlockSize)
    {
        const Float4 four = Float4{} + value;
#pragma GCC unroll 11
        for (int n = 0; n < kEngineBlockSize; n += 4)
            std::memcpy(out + n, &four, sizeof four);
        return;
    }
    std::fill(out, out + count, value);
}

// Equal to the last bit, as a value resting where its steps leave it is: unlike ==, +0 and -0
// differ (a step from -0 gives +0).
inline bool sameBits(float a, float b) noexcept
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Moves the last `history` values of a block of `block` in front of it (`front` is the start
// of the history), before a new block. A history is a dozen values or so: copied in groups of
// four, each read whole before it is written (the source lies above the destination, so a
// longer history that overlaps moves right too), it costs a few moves instead of a call to the
// library's memmove.
template <typename T> inline void moveHistory(T* front, int history, int block) noexcept
{
    constexpr int kGroup = 4;
    const T* from = front + block;
    int n = 0;
    for (; n + kGroup <= history; n += kGroup)
    {
        T group[kGroup];
        std::memcpy(group, from + n, sizeof group);
        std::memcpy(front + n, group, sizeof group);
    }
    for (; n < history; ++n)
        front[n] = from[n];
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

    // Moves the last `history` samples of the block in front of it, before a new block.
    void shiftHistory() noexcept
    {
        moveHistory(samples.data(), published.history, published.block);
    }

    void zero() noexcept { samples.zero(); }

    float* block() noexcept { return published.data; }
    SignalRecord& record() noexcept { return published; }
    const SignalRecord& record() const noexcept { return published; }

private:
    HeapArray<float> samples;
    SignalRecord published{};
};
