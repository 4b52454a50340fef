/*
 * Keeps one pair of indexes over a fixed block of floats. Reads and region requests go through
 * regionAt, which splits the span at the wrap and moves the index before the samples are touched,
 * so a caller must first make sure that n samples are readable or free. The indexes are plain
 * integers, with no locking here.
 */
#include "RingBuffer.h"

#include <algorithm>
#include <cassert>

void RingBuffer::allocate(int size, int initialWrite)
{
    // Equal indexes mean empty, so the start index must stay below size. A start index of 3 in a
    // ring of 8 makes three zero samples readable at once.
    assert(size > 0 && initialWrite >= 0 && initialWrite < size);
    samples.assign(static_cast<size_t>(size), 0.0f);
    length = size;
    readAt = 0;
    writeAt = initialWrite;
}

void RingBuffer::release()
{
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<float>().swap(samples);
    length = 0;
    readAt = 0;
    writeAt = 0;
}

void RingBuffer::clear() noexcept
{
    std::fill(samples.begin(), samples.end(), 0.0f);
    readAt = 0;
    writeAt = 0;
}

int RingBuffer::readable() const noexcept
{
    return writeAt >= readAt ? writeAt - readAt : writeAt - readAt + length;
}

int RingBuffer::contiguousReadable() const noexcept
{
    return writeAt < readAt ? length - readAt : writeAt - readAt;
}

int RingBuffer::contiguousWritable() const noexcept
{
    return writeAt >= readAt ? length - writeAt : readAt - writeAt;
}

RingBuffer::Region RingBuffer::regionAt(int& index, int n) noexcept
{
    assert(n >= 0 && n <= length);
    Region region;
    // After release the length is 0, and the modulo below would divide by zero.
    if (length == 0)
        return region;
    region.first = samples.data() + index;
    region.firstLength = std::min(n, length - index);
    region.second = samples.data();
    region.secondLength = n - region.firstLength;
    // With length 8, index 6 and n 5, the parts are 2 and 3 samples long and the index becomes 11
    // % 8 = 3.
    index = (index + n) % length;
    return region;
}

RingBuffer::Region RingBuffer::readRegion(int n) noexcept
{
    return regionAt(readAt, n);
}

RingBuffer::Region RingBuffer::writeRegion(int n) noexcept
{
    return regionAt(writeAt, n);
}

void RingBuffer::read(float* destination, int n) noexcept
{
    const Region region = readRegion(n);
    if (destination == nullptr)
        return;
    std::copy_n(region.first, region.firstLength, destination);
    std::copy_n(region.second, region.secondLength, destination + region.firstLength);
}

void RingBuffer::readInt16Interleaved(int16_t* destination, int start, int n) noexcept
{
    const Region region = readRegion(n);
    int16_t* out = destination + start;
    for (int i = 0; i < region.firstLength; ++i, out += 2)
        *out = static_cast<int16_t>(region.first[i] * 32767.0f);
    for (int i = 0; i < region.secondLength; ++i, out += 2)
        *out = static_cast<int16_t>(region.second[i] * 32767.0f);
}

void RingBuffer::makeContiguousReadable(int n) noexcept
{
    const int available = readable();
    if (available == 0)
    {
        readAt = 0;
        writeAt = 0;
        return;
    }
    // The smaller of the two counts, so that asking for more than is there does not rotate samples
    // that already lie in one piece.
    if (contiguousReadable() >= std::min(n, available))
        return;
    // The readable samples wrap: [read, size) then [0, write). Rotating the whole ring left by
    // read puts them at [0, available) in order; std::rotate works in place.
    std::rotate(samples.begin(), samples.begin() + readAt, samples.end());
    readAt = 0;
    writeAt = available;
}
