/*
 * Calls a function from its own thread, paced by a kernel timer on the monotonic clock, and passes
 * it the time at which the latest expiration was due. The thread sleeps in read, so stop waits for
 * the next expiration to wake it. As stop joins the thread, and start calls stop, neither may be
 * called from the tick.
 */
#include "TimerThread.h"

#include <cerrno>
#include <ctime>
#include <sys/timerfd.h>
#include <system_error>
#include <unistd.h>

namespace
{
constexpr int64_t kNanosecondsPerSecond = 1000000000;

timespec toTimespec(int64_t nanoseconds)
{
    timespec t{};
    t.tv_sec = time_t(nanoseconds / kNanosecondsPerSecond);
    t.tv_nsec = long(nanoseconds % kNanosecondsPerSecond);
    return t;
}
} // namespace

TimerThread::~TimerThread()
{
    stop();
}

int64_t TimerThread::now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * kNanosecondsPerSecond + t.tv_nsec;
}

bool TimerThread::start(std::chrono::nanoseconds period, Tick tick, void* user)
{
    stop();
    descriptor = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    if (descriptor < 0)
        return false;
    periodNs = int64_t(period.count());
    // Kept as an absolute time on the timer's own clock, so run can work out due times that do not
    // drift with wake-up delays.
    firstDue = now() + periodNs;
    itimerspec schedule{};
    schedule.it_value = toTimespec(firstDue);
    schedule.it_interval = toTimespec(periodNs);
    if (timerfd_settime(descriptor, TFD_TIMER_ABSTIME, &schedule, nullptr) != 0)
    {
        close(descriptor);
        descriptor = -1;
        return false;
    }
    // Set before the thread is created, since run reads these fields without a lock.
    function = tick;
    functionUser = user;
    stopping.store(false);
    try
    {
        thread = std::thread([this] { run(); });
    }
    catch (const std::system_error&)
    {
        close(descriptor);
        descriptor = -1;
        return false;
    }
    return true;
}

void TimerThread::stop()
{
    if (thread.joinable())
    {
        stopping.store(true);
        thread.join();
    }
    if (descriptor >= 0)
    {
        // Closed after the join, so the thread never reads a closed descriptor.
        close(descriptor);
        descriptor = -1;
    }
}

void TimerThread::run() noexcept
{
    uint64_t handled = 0;
    while (!stopping.load(std::memory_order_relaxed))
    {
        uint64_t expirations = 0;
        const ssize_t got = read(descriptor, &expirations, sizeof expirations);
        if (got != ssize_t(sizeof expirations))
        {
            if (got < 0 && errno == EINTR)
                continue;
            return;
        }
        if (stopping.load(std::memory_order_relaxed))
            return;
        // One read reports all expirations since the last, so a late thread makes one call for
        // several. With 3 handled and 2 more reported, the time passed is firstDue plus 4 periods.
        handled += expirations;
        function(functionUser, firstDue + int64_t(handled - 1) * periodNs);
    }
}
