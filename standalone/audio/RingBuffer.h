#pragma once

// A ring of float samples with one writer and one reader. Readable samples are
// (write - read) modulo size; the ring is empty when the indexes are equal and has no full
// state: producers never write more than the free space. Regions come in two parts at the wrap.
// Only allocate and the destructor allocate or free; everything else may run on the audio thread.

#include <cstdint>
#include <vector>

class RingBuffer
{
public:
    // One stretch of n samples: its first part from the current index, and the part that wraps
    // to the start of the data (length 0 when it does not wrap).
    struct Region
    {
        float* first = nullptr;
        int firstLength = 0;
        float* second = nullptr;
        int secondLength = 0;
    };

    // Frees any old data; size zeroed samples, the read index 0, the write index given. UI thread.
    void allocate(int size, int initialWrite);
    // Frees the data; the ring is empty and has size 0.
    void release();
    // Both indexes 0, the samples zeroed.
    void clear() noexcept;

    int size() const noexcept { return length; }
    int readIndex() const noexcept { return readAt; }
    int writeIndex() const noexcept { return writeAt; }
    int readable() const noexcept;
    int contiguousReadable() const noexcept; // write < read: size - read, else write - read
    int contiguousWritable() const noexcept; // write >= read: size - write, else read - write

    // Copies n samples out in two parts at the wrap (destination null: only advances).
    void read(float* destination, int n) noexcept;
    // n samples from the read index, each times 32767 cut toward zero to 16 bits, written at
    // every second position of destination from start on (one channel of an interleaved
    // stereo buffer). Samples are expected within -1 to 1.
    void readInt16Interleaved(int16_t* destination, int start, int n) noexcept;
    // The n samples from the read (write) index, and that index advanced by n modulo size.
    Region readRegion(int n) noexcept;
    Region writeRegion(int n) noexcept;
    // When fewer than n of the readable samples lie in one piece, rotates the content in place
    // so that all of them do; an empty ring resets both indexes to 0. Allocates nothing.
    void makeContiguousReadable(int n) noexcept;

    // The samples themselves, for the region pointers and tests.
    float* data() noexcept { return samples.data(); }

private:
    Region regionAt(int& index, int n) noexcept;

    std::vector<float> samples;
    int length = 0;
    int readAt = 0;
    int writeAt = 0;
};
