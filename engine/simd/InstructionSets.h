#pragma once

// The instruction sets the engine's kernels are built for, and the run-time queries that choose
// among hand-written paths (marked [[gnu::target("avx2")]] or
// [[gnu::target("avx512f")]], and called only where the query says so).
//
// A kernel marked TESSAPHON_CLONES(top) is built for each instruction set of the list from
// `top` down to the x86-64 baseline (avx512f, avx2, default); the loader picks one for the
// processor through a resolver it runs while relocating the program:
//
//     TESSAPHON_CLONES(avx2) void mixLanes(...);     // avx2 and the baseline
//     TESSAPHON_CLONES(avx512f) void runSaturator(...); // avx512f, avx2 and the baseline
//
// A build can force one set instead (TESSAPHON_INSTRUCTION_SET, from CMake): "baseline" builds
// no clone and runs the plain paths everywhere; "avx2" and "avx512f" build each kernel for that
// set alone (or the highest of its list below it), as the loader would pick them on a processor
// that has it, so that every variant can run, and be compared, on one machine.
// ThreadSanitizer instruments the loader's resolver too, which then runs before the sanitizer
// is ready and crashes the program at start, so those builds take the baseline alone.

#define TESSAPHON_CLONES(top) TESSAPHON_CLONES_##top

#if defined(TESSAPHON_INSTRUCTION_SET_BASELINE) || defined(__SANITIZE_THREAD__)
#define TESSAPHON_CLONES_avx512f
#define TESSAPHON_CLONES_avx2
#elif defined(TESSAPHON_INSTRUCTION_SET_AVX2)
#define TESSAPHON_CLONES_avx512f __attribute__((target("avx2")))
#define TESSAPHON_CLONES_avx2 __attribute__((target("avx2")))
#elif defined(TESSAPHON_INSTRUCTION_SET_AVX512F)
#define TESSAPHON_CLONES_avx512f __attribute__((target("avx512f")))
#define TESSAPHON_CLONES_avx2 __attribute__((target("avx2")))
#else
#define TESSAPHON_CLONES_avx512f __attribute__((target_clones("avx512f", "avx2", "default")))
#define TESSAPHON_CLONES_avx2 __attribute__((target_clones("avx2", "default")))
#endif

namespace simd
{
// True where the hand-written AVX2 paths may run: the processor has AVX2 and the build does not
// force the baseline.
inline bool hasAvx2() noexcept
{
#if defined(TESSAPHON_INSTRUCTION_SET_BASELINE) || !defined(__x86_64__)
    return false;
#else
    return __builtin_cpu_supports("avx2");
#endif
}

// True where the hand-written AVX-512 paths may run: the processor has AVX-512F and the build
// forces neither the baseline nor AVX2 (a forced set runs what the loader would pick on a
// processor with that set alone).
inline bool hasAvx512f() noexcept
{
#if defined(TESSAPHON_INSTRUCTION_SET_BASELINE) || defined(TESSAPHON_INSTRUCTION_SET_AVX2) ||      \
    !defined(__x86_64__)
    return false;
#else
    return __builtin_cpu_supports("avx512f");
#endif
}
} // namespace simd
