#pragma once

#include "EngineConstants.h"
#include "SignalRecord.h"

#include <algorithm>
#include <iterator>

// A matrix source that holds one value on every sample of its block and history.
struct ConstantSource
{
    static constexpr int kHistory = 12;

    explicit ConstantSource(float value)
    {
        std::fill(std::begin(samples), std::end(samples), value);
        record.constantOverBlock = 1;
        record.data = samples + kHistory;
        record.history = kHistory;
        record.block = kEngineBlockSize;
    }
    ConstantSource(const ConstantSource&) = delete;
    ConstantSource& operator=(const ConstantSource&) = delete;

    float samples[kHistory + kEngineBlockSize];
    SignalRecord record{};
};
