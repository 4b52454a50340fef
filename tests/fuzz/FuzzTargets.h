#pragma once

// The instrument's readers of outside bytes, each as one target a fuzzer feeds: a chunk, a
// preset's parameter text, a ".tessbank" file, a tree cache, a MIDI-learn map, a stream of MIDI
// events and the standalone program's instrument document. Each target reads one input, plays what
// it read where it makes sound, and aborts (the fault a fuzzer reports) on a sample that is not
// finite or far beyond the instrument's normal range.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz
{
using Target = void (*)(const uint8_t* data, std::size_t size);

struct NamedTarget
{
    const char* name;
    Target run;
    std::vector<std::string> seeds; // inputs a fuzzer starts from
};

const std::vector<NamedTarget>& targets();
const NamedTarget* findTarget(const std::string& name);
} // namespace fuzz
