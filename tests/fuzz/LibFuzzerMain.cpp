// One fuzz target under libFuzzer (clang's -fsanitize=fuzzer); TESSAPHON_FUZZ_TARGET names it.

#include "FuzzTargets.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const fuzz::NamedTarget* target = fuzz::findTarget(TESSAPHON_FUZZ_TARGET);
    if (target == nullptr)
        std::abort();
    target->run(data, size);
    return 0;
}
