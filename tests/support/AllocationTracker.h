#pragma once

#include <cstddef>

// Global operator new and delete are replaced in binaries that compile AllocationTracker.cpp:
// every allocation is counted, and a test can make one of the coming non-throwing allocations
// fail, as a machine out of memory would.
namespace allocation
{
std::size_t count();                  // allocations since the process started
std::size_t nothrowCount();           // of those, the ones that may answer null
void failNothrowAfter(std::size_t n); // the (n+1)-th next nothrow allocation answers null
void stopFailing();

// Counts the allocations made while it lives.
class Counter
{
public:
    Counter() : start(count()) {}
    std::size_t allocations() const { return count() - start; }

private:
    std::size_t start;
};
} // namespace allocation
