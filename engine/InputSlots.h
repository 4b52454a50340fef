#pragma once

#include "SignalRecord.h"

#include <cstdint>

// The sources attached to one control input of one voice: up to six records, each filed under
// the id of its source. A control input reads the sum of their first samples once per block.
class InputSlots
{
public:
    static constexpr int kCapacity = 6;

    InputSlots() { clear(); }

    // Fills the first empty slot; 0, or 1 when all six are taken.
    int attach(const SignalRecord* record, int32_t sourceId) noexcept
    {
        for (int i = 0; i < kCapacity; ++i)
        {
            if (records[i] == nullptr)
            {
                records[i] = record;
                ids[i] = sourceId;
                ++used;
                return 0;
            }
        }
        return 1;
    }

    // Empties every slot that holds the source.
    void detach(int32_t sourceId) noexcept
    {
        for (int i = 0; i < kCapacity; ++i)
        {
            if (records[i] != nullptr && ids[i] == sourceId)
            {
                records[i] = nullptr;
                ids[i] = -1;
                --used;
            }
        }
    }

    void clear() noexcept
    {
        for (int i = 0; i < kCapacity; ++i)
        {
            records[i] = nullptr;
            ids[i] = -1;
        }
        used = 0;
    }

    bool empty() const noexcept { return used == 0; }
    int count() const noexcept { return used; }

    // Whether any slot's record passes the test.
    template <typename Test> bool any(Test test) const noexcept
    {
        if (used == 0)
            return false;
        for (int i = 0; i < kCapacity; ++i)
            if (records[i] != nullptr && test(records[i]))
                return true;
        return false;
    }

    // Most inputs have no source at all; those skip the walk over the slots.
    float sumFirstSamples() const noexcept
    {
        float sum = 0.0f;
        if (used == 0)
            return sum;
        for (int i = 0; i < kCapacity; ++i)
            if (records[i] != nullptr)
                sum += records[i]->data[0];
        return sum;
    }

private:
    const SignalRecord* records[kCapacity];
    int32_t ids[kCapacity];
    int used = 0;
};
