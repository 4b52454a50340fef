/*
 * Reads milliseconds from a replaceable source and falls back to the steady clock, counted from
 * its first use, when none is set.
 */
#include "Clock.h"

#include <atomic>
#include <chrono>

namespace
{
constexpr int64_t kFirstReadingMs = int64_t(1) << 31;

std::atomic<ClockSource> clockSource{nullptr};
std::atomic<void*> clockUser{nullptr};

int64_t steadyMs()
{
    using namespace std::chrono;
    static const steady_clock::time_point origin = steady_clock::now();
    return kFirstReadingMs + duration_cast<milliseconds>(steady_clock::now() - origin).count();
}
} // namespace

int64_t currentTimeMs()
{
    const ClockSource source = clockSource.load(std::memory_order_acquire);
    return source ? source(clockUser.load(std::memory_order_acquire)) : steadyMs();
}

void setClockSource(ClockSource source, void* user)
{
    // The user goes in first, so a reader that sees the new source also sees its user.
    clockUser.store(user, std::memory_order_release);
    clockSource.store(source, std::memory_order_release);
}
