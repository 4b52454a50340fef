/*
 * Replaces the global operator new and delete so that allocations are counted and a chosen
 * non-throwing one can be made to fail. Each form of new goes through allocateOrThrow or
 * allocateNothrow, which share allocate, and each form of delete ends in free. The counters and
 * the countdown are atomics shared by all threads, so a count or a requested failure covers the
 * whole process, not just the calling thread.
 */
#include "AllocationTracker.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The replacements must be visible to the shared libraries (libstdc++ allocates and frees
// through them too), whatever the build's default visibility.
#define REPLACEMENT __attribute__((visibility("default")))

namespace
{
std::atomic<std::size_t> gAllocations{0};
std::atomic<std::size_t> gNothrowAllocations{0};
std::atomic<long long> gNothrowCountdown{-1}; // -1: never fail

// Answers null on failure and leaves the reaction to its callers. The count goes up before the
// memory is asked for, so a failed attempt is counted too.
void* allocate(std::size_t size, std::size_t alignment)
{
    ++gAllocations;
    // malloc may answer null for zero bytes, which the callers would take for a failure.
    if (size == 0)
        size = 1;
    // Plain new passes alignment 0 and ends here, since malloc already aligns for max_align_t.
    // Larger alignments need posix_memalign, whose memory free accepts as well.
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    void* p = nullptr;
    return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}

void* allocateOrThrow(std::size_t size, std::size_t alignment)
{
    void* p = allocate(size, alignment);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

// A requested failure returns before allocate, so it raises gNothrowAllocations but not
// gAllocations.
void* allocateNothrow(std::size_t size, std::size_t alignment) noexcept
{
    ++gNothrowAllocations;
    long long left = gNothrowCountdown.load();
    while (left >= 0)
    {
        // When another thread changed the countdown first, the exchange fails, reloads left and
        // the loop tries again. After failNothrowAfter(2), three calls see 2, 1 and 0: the third
        // answers null and leaves -1, so later calls succeed again.
        if (gNothrowCountdown.compare_exchange_weak(left, left - 1))
        {
            if (left == 0)
                return nullptr;
            break;
        }
    }
    return allocate(size, alignment);
}
} // namespace

namespace allocation
{
std::size_t count()
{
    return gAllocations.load();
}

std::size_t nothrowCount()
{
    return gNothrowAllocations.load();
}

void failNothrowAfter(std::size_t n)
{
    gNothrowCountdown = static_cast<long long>(n);
}

void stopFailing()
{
    gNothrowCountdown = -1;
}
} // namespace allocation

REPLACEMENT void* operator new(std::size_t n)
{
    return allocateOrThrow(n, 0);
}
REPLACEMENT void* operator new[](std::size_t n)
{
    return allocateOrThrow(n, 0);
}
REPLACEMENT void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return allocateNothrow(n, 0);
}
REPLACEMENT void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return allocateNothrow(n, 0);
}
REPLACEMENT void* operator new(std::size_t n, std::align_val_t a)
{
    return allocateOrThrow(n, static_cast<std::size_t>(a));
}
REPLACEMENT void* operator new[](std::size_t n, std::align_val_t a)
{
    return allocateOrThrow(n, static_cast<std::size_t>(a));
}
REPLACEMENT void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateNothrow(n, static_cast<std::size_t>(a));
}
REPLACEMENT void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateNothrow(n, static_cast<std::size_t>(a));
}

REPLACEMENT void operator delete(void* p) noexcept
{
    std::free(p);
}
REPLACEMENT void operator delete[](void* p) noexcept
{
    std::free(p);
}
REPLACEMENT void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
REPLACEMENT void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
REPLACEMENT void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
REPLACEMENT void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
REPLACEMENT void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
REPLACEMENT void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
REPLACEMENT void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
REPLACEMENT void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
REPLACEMENT void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
REPLACEMENT void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}
