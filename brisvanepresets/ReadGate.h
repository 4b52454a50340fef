#pragma once

// ReadGate: readers on any thread use what a writer published without a lock and without
// waiting, and the writer learns when no reader can still hold what it took out of publication.
//
//     const int side = gate.enter();                // reader, any thread: before the load
//     const Snapshot* snapshot = published.load();
//     ... read snapshot ...
//     gate.leave(side);
//
//     old = published.exchange(next);               // the writer
//     gate.waitForReaders();                        // no reader can still hold old
//     delete old;
//
// Readers count themselves in one of two counters. The writer first waits for the counter new
// readers do not use, then sends new readers to it and waits for the other one: every reader
// that entered before the exchange has then left, and readers that keep coming cannot hold the
// writer up, since they count in the counter it is not waiting for.

#include <atomic>

class ReadGate
{
public:
    // Any thread, wait-free: the side to leave by.
    int enter() const noexcept;
    void leave(int side) const noexcept;
    // Returns once every reader that entered before the call has left. One writer at a time; a
    // thread that is itself between enter and leave must not call it.
    void waitForReaders();

private:
    mutable std::atomic<int> mReaders[2]{{0}, {0}};
    std::atomic<int> mSide{0}; // where readers count; only waitForReaders changes it
};
