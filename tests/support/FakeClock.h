#pragma once

// The user interface's clock, held still and moved by the test. Installed for its lifetime.
//
//     FakeClock clock;      // reads 2^31 ms, as the real clock's first reading
//     clock.advance(1000);  // a hover's delay has passed

#include "Clock.h"

#include <cstdint>

class FakeClock
{
public:
    explicit FakeClock(int64_t start = int64_t(1) << 31) : now(start)
    {
        setClockSource(read, this);
    }
    ~FakeClock() { setClockSource(nullptr, nullptr); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void advance(int64_t ms) { now += ms; }
    void set(int64_t ms) { now = ms; }
    int64_t read() const { return now; }

private:
    static int64_t read(void* user) { return static_cast<FakeClock*>(user)->now; }

    int64_t now;
};
