#pragma once

#include "InstructionSets.h"

namespace simd
{
// How a run's table or line reads are taken: one by one (the plain path), eight lanes at a time
// with AVX2, or sixteen with AVX-512.
enum class RunReads
{
    OneByOne,
    Eight,
    Sixteen,
};

// The widest reads the processor and the build allow.
inline RunReads widestRunReads() noexcept
{
    return hasAvx512f() ? RunReads::Sixteen : hasAvx2() ? RunReads::Eight : RunReads::OneByOne;
}

// True when the processor and the build allow reads as wide as `reads`.
inline bool allows(RunReads reads) noexcept
{
    return static_cast<int>(reads) <= static_cast<int>(widestRunReads());
}

// A name for test messages.
inline const char* nameOf(RunReads reads) noexcept
{
    return reads == RunReads::OneByOne
               ? "one by one"
               : (reads == RunReads::Eight ? "eight at a time" : "sixteen at a time");
}
} // namespace simd
