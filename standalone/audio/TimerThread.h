#pragma once

// A thread woken at a fixed period by a timerfd on the monotonic clock. The ticks keep to one
// schedule: the k-th is due at the start time plus k periods, so a late tick does not shift the
// ones after it, and ticks missed while one ran long are handed over as one.
//
// start and stop run on one controlling thread; the tick function on the timer's own.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

class TimerThread
{
public:
    // dueNanoseconds: when the latest expiry handled was due, on CLOCK_MONOTONIC.
    using Tick = void (*)(void* user, int64_t dueNanoseconds) noexcept;

    TimerThread() = default;
    ~TimerThread(); // stops
    TimerThread(const TimerThread&) = delete;
    TimerThread& operator=(const TimerThread&) = delete;

    // Starts ticking, the first tick one period from now; false when the timer or the thread
    // cannot be made (nothing then runs). A running timer is stopped first.
    bool start(std::chrono::nanoseconds period, Tick tick, void* user);
    // Sets the stop flag and joins the thread, which ends within one period.
    void stop();
    bool running() const { return thread.joinable(); }

    // CLOCK_MONOTONIC now, in nanoseconds.
    static int64_t now();

private:
    void run() noexcept;

    int descriptor = -1;
    int64_t firstDue = 0;
    int64_t periodNs = 0;
    Tick function = nullptr;
    void* functionUser = nullptr;
    std::atomic<bool> stopping{false};
    std::thread thread;
};
