#pragma once

#include "EngineConstants.h"

#include <cstdint>

// Sets of voices as bit masks, bit v for voice v: the loops over a block's voices visit the few
// with something to do, lowest first, rather than test every voice.
namespace voicebits
{
static_assert(kNumVoices <= 32, "a voice set is one 32-bit mask");

constexpr uint32_t bit(int voice) noexcept
{
    return uint32_t{1} << voice;
}

// Voices 0 to count - 1.
constexpr uint32_t first(int count) noexcept
{
    return count >= kNumVoices ? ~uint32_t{0} : count <= 0 ? 0u : bit(count) - 1;
}

// The set with the voice in it (in) or out of it.
constexpr uint32_t with(uint32_t set, int voice, bool in) noexcept
{
    return in ? set | bit(voice) : set & ~bit(voice);
}

// The lowest voice of a set that is not empty.
inline int lowest(uint32_t set) noexcept
{
    return __builtin_ctz(set);
}
} // namespace voicebits
