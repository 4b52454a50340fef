#include "ReadGate.h"

#include <thread>

// Sequentially consistent throughout: a reader's count must be seen by a writer that exchanged
// the published object after the reader loaded it (a store followed by a load on each side).

int ReadGate::enter() const noexcept
{
    const int side = mSide.load();
    mReaders[side].fetch_add(1);
    return side;
}

void ReadGate::leave(int side) const noexcept
{
    mReaders[side].fetch_sub(1);
}

void ReadGate::waitForReaders()
{
    const int current = mSide.load();
    const int other = current ^ 1;
    // Readers that took the other side before the previous wait switched sides.
    while (mReaders[other].load() != 0)
        std::this_thread::yield();
    mSide.store(other);
    while (mReaders[current].load() != 0)
        std::this_thread::yield();
}
