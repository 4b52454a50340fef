#pragma once

// Marks a kernel to be built for the named instruction sets beside the x86-64 baseline; the
// loader picks one for the processor through a resolver it runs while relocating the program.
// ThreadSanitizer instruments that resolver too, which then runs before the sanitizer is ready
// and crashes the program at start, so those builds take the baseline alone.
#if defined(__SANITIZE_THREAD__)
#define TESSAPHON_TARGET_CLONES(...)
#else
#define TESSAPHON_TARGET_CLONES(...) __attribute__((target_clones(__VA_ARGS__)))
#endif
