// Every fuzz target, fed for a bounded time by a plain driver that needs no fuzzing compiler:
// its seeds, then inputs mutated from them with a seeded generator (bytes flipped, replaced,
// inserted, cut, and whole random inputs). A target aborts on what it must never give; the
// driver adds that no input may take long. TESSAPHON_FUZZ_SECONDS (default 1) sets the time
// each target runs, TESSAPHON_FUZZ_SEED (default 21) the generator's seed; scripts/fuzz runs
// the targets under libFuzzer for as long as one likes.

#include "FuzzTargets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace
{
double secondsPerTarget()
{
    const char* set = std::getenv("TESSAPHON_FUZZ_SECONDS");
    return set != nullptr ? std::atof(set) : 1.0;
}

unsigned seed()
{
    const char* set = std::getenv("TESSAPHON_FUZZ_SEED");
    return set != nullptr ? static_cast<unsigned>(std::strtoul(set, nullptr, 10)) : 21u;
}

// Bytes a hostile input is made of more often than chance: the edges of numbers and texts.
const char* const kWords[] = {"1e30", "-1e30", "nan", "inf",   "3.4e38", "1000",  "-1",
                              "\n",   " ",     "#",   "@ATTR", "=",      "AUTO_", "\0"};

std::string mutate(std::string input, std::mt19937& random)
{
    std::uniform_int_distribution<int> byte(0, 255);
    const int edits = 1 + static_cast<int>(random() % 8);
    for (int e = 0; e < edits; ++e)
    {
        const std::size_t at = input.empty() ? 0 : random() % (input.size() + 1);
        switch (random() % 6)
        {
        case 0:
            if (at < input.size())
                input[at] = static_cast<char>(input[at] ^ (1 << (random() % 8)));
            break;
        case 1:
            if (at < input.size())
                input[at] = static_cast<char>(byte(random));
            break;
        case 2:
            input.insert(at, 1, static_cast<char>(byte(random)));
            break;
        case 3:
            input.erase(at, random() % 16);
            break;
        case 4:
            input.insert(at, kWords[random() % std::size(kWords)]);
            break;
        default:
            if (at < input.size())
                input.insert(at, input.substr(at, random() % 64)); // a part repeated
            break;
        }
    }
    return input;
}
} // namespace

class FuzzReplay : public testing::TestWithParam<std::string>
{
};

TEST_P(FuzzReplay, NoInputCrashesHangsOrGivesANonFiniteSample)
{
    const fuzz::NamedTarget* target = fuzz::findTarget(GetParam());
    ASSERT_NE(target, nullptr);
    std::mt19937 random(seed());
    const auto runFor = std::chrono::duration<double>(secondsPerTarget());
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> pool = target->seeds;
    int inputs = 0;
    for (std::size_t n = 0; n == 0 || std::chrono::steady_clock::now() - start < runFor; ++n)
    {
        std::string input;
        if (n < target->seeds.size())
            input = target->seeds[n];
        else if (n % 16 == 0)
            input = mutate(std::string(random() % 1024, '\0'), random);
        else
            input = mutate(pool[random() % pool.size()], random);
        const auto begun = std::chrono::steady_clock::now();
        target->run(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        ASSERT_LT(took, 2.0) << "input " << n << " of " << input.size() << " bytes";
        if (pool.size() < 256)
            pool.push_back(input);
        ++inputs;
    }
    RecordProperty("inputs", inputs);
    std::printf("%s: %d inputs\n", target->name, inputs);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay,
                         testing::Values("chunk", "preset_text", "bank_file", "cache_file",
                                         "midi_map", "midi_events", "instrument_document"),
                         [](const testing::TestParamInfo<std::string>& info)
                         { return info.param; });
