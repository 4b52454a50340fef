// Every variant of the engine's kernels plays the render scenarios to the same last bit: the
// x86-64 baseline, and the AVX2 and AVX-512 builds where this processor has them, each in its
// own tessaphon-<set>.so loaded beside the build of clones that hosts get.

#include "RenderScenarios.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct Variant
{
    const char* name;
    bool runs; // this processor has its instructions
};

std::string modulePath(const Variant& v)
{
    return std::string(TESSAPHON_VARIANT_DIR) + "/tessaphon-" + v.name + ".so";
}
} // namespace

TEST(InstructionSetVariants, EveryVariantThisProcessorRunsRendersAsTheClonesDo)
{
    const Variant variants[] = {{"baseline", true},
                                {"avx2", __builtin_cpu_supports("avx2") != 0},
                                {"avx512f", __builtin_cpu_supports("avx512f") != 0}};
    for (const Variant& v : variants)
        if (!v.runs)
            std::printf("this processor cannot run the %s variant; it is not compared\n", v.name);

    for (const RenderScenario& s : renderScenarios())
    {
        const StereoBlock clones = renderScenario(tessaphonModulePath(), s);
        ASSERT_FALSE(clones.left.empty()) << s.name;
        for (const Variant& v : variants)
        {
            if (!v.runs)
                continue;
            const StereoBlock render = renderScenario(modulePath(v), s);
            ASSERT_FALSE(render.left.empty()) << "cannot load " << modulePath(v);
            EXPECT_EQ(firstDifference(clones, render), -1) << v.name << ": " << s.name;
        }
    }
}
