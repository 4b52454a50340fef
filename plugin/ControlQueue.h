#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// A bounded queue that any number of threads push into and one thread (the one that renders)
// takes from, without locks: each cell carries a sequence number that says whether it is free
// for the next writer or filled for the reader.
template <typename T, std::size_t Capacity> class ControlQueue
{
    static_assert((Capacity & (Capacity - 1)) == 0, "the capacity is a power of two");

public:
    ControlQueue()
    {
        for (std::size_t i = 0; i < Capacity; ++i)
            cells[i].sequence.store(i, std::memory_order_relaxed);
    }

    // Any thread; false when the queue is full.
    bool push(const T& value) noexcept
    {
        std::size_t position = writePosition.load(std::memory_order_relaxed);
        Cell* cell;
        for (;;)
        {
            cell = &cells[position & kMask];
            const std::size_t sequence = cell->sequence.load(std::memory_order_acquire);
            const auto lag = static_cast<std::ptrdiff_t>(sequence - position);
            if (lag == 0)
            {
                if (writePosition.compare_exchange_weak(position, position + 1,
                                                        std::memory_order_relaxed))
                    break;
            }
            else if (lag < 0)
            {
                return false;
            }
            else
            {
                position = writePosition.load(std::memory_order_relaxed);
            }
        }
        cell->value = value;
        cell->sequence.store(position + 1, std::memory_order_release);
        return true;
    }

    // The reading thread only: the oldest entry, left in the queue; false when empty.
    bool front(T& value) const noexcept
    {
        const Cell& cell = cells[readPosition & kMask];
        if (cell.sequence.load(std::memory_order_acquire) != readPosition + 1)
            return false;
        value = cell.value;
        return true;
    }

    // The reading thread only: drops the entry front() gave.
    void pop() noexcept
    {
        cells[readPosition & kMask].sequence.store(readPosition + Capacity,
                                                   std::memory_order_release);
        ++readPosition;
    }

private:
    static constexpr std::size_t kMask = Capacity - 1;

    struct Cell
    {
        std::atomic<std::size_t> sequence;
        T value;
    };

    std::array<Cell, Capacity> cells;
    alignas(64) std::atomic<std::size_t> writePosition{0};
    alignas(64) std::size_t readPosition = 0;
};
