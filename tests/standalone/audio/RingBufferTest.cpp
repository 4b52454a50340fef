/*
 * Checks the ring buffer and the JACK channels built on it. One test opens an input and an output
 * for several periods and compares the resulting sizes, another drives random rings beside a queue
 * that holds the expected samples, and the last reads a wrapped ring into interleaved 16-bit
 * output. The random test relies on its queue being changed in step with the ring at each write
 * and read.
 */
#include "RingBuffer.h"
#include "JackChannels.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

TEST(ChannelRings, AreSizedFromTheDevicePeriod)
{
    struct Case
    {
        int period;
        // Both rings hold four periods. For 256 the input first rounds up to 264 (6 * 44), giving
        // 1056, while the output keeps 256 and gets 1024.
        int inputRing, inputReadable, outputRing;
    };
    // Inputs round the period up to a multiple of 44 and start with that many silent samples.
    for (const Case& c : {Case{256, 1056, 264, 1024}, Case{264, 1056, 264, 1056},
                          Case{1, 176, 44, 4}, Case{1024, 4224, 1056, 4096}})
    {
        SCOPED_TRACE(testing::Message() << "period " << c.period);
        JackAudioIn in(0, "in");
        JackAudioOut out(0, "out");
        ASSERT_EQ(in.open(c.period), 0);
        ASSERT_EQ(out.open(c.period), 0);
        EXPECT_EQ(in.ring().size(), c.inputRing);
        EXPECT_EQ(in.ring().readable(), c.inputReadable);
        EXPECT_EQ(in.bufferFrames(), c.inputReadable);
        EXPECT_EQ(out.ring().size(), c.outputRing);
        EXPECT_EQ(out.ring().readable(), 0);
        EXPECT_EQ(out.writableFrames(), c.period);
    }
}

// Random rings in random states, driven beside a plain queue: after makeContiguousReadable the
// readable samples are the same, in order, and as many as were asked for lie in one piece.
TEST(RingBufferContiguity, AgreesWithAPlainQueue)
{
    // The fixed seed repeats the same run, so the trial and step named in a failure can be reached
    // again.
    std::mt19937 random(38);
    // Each written sample is a new whole number, so a lost, doubled or swapped one shows. At most
    // 3000 * 12 * 47 are written, well below 2^24, where float stops counting in ones.
    float next = 1.0f;
    for (int trial = 0; trial < 3000; ++trial)
    {
        const int size = std::uniform_int_distribution<int>(2, 48)(random);
        RingBuffer ring;
        ring.allocate(size, std::uniform_int_distribution<int>(0, size - 1)(random));
        std::deque<float> reference(size_t(ring.readable()), 0.0f);
        for (int step = 0; step < 12; ++step)
        {
            SCOPED_TRACE(testing::Message() << "trial " << trial << " step " << step);
            const int action = std::uniform_int_distribution<int>(0, 2)(random);
            if (action == 0) // write up to the free space
            {
                // One slot stays unused, or a full ring would look like an empty one: size 8 holds
                // at most 7 samples.
                const int free = size - 1 - ring.readable();
                const int n = std::uniform_int_distribution<int>(0, free)(random);
                // The region may be split at the ring's end, so the loop goes on in second once
                // first is full. No commit follows: the samples count as readable from this call.
                const RingBuffer::Region region = ring.writeRegion(n);
                for (int i = 0; i < n; ++i, next += 1.0f)
                {
                    (i < region.firstLength ? region.first[i]
                                            : region.second[i - region.firstLength]) = next;
                    reference.push_back(next);
                }
            }
            else if (action == 1) // read some
            {
                const int n = std::uniform_int_distribution<int>(0, ring.readable())(random);
                std::vector<float> got(static_cast<size_t>(n));
                ring.read(got.data(), n);
                for (int i = 0; i < n; ++i)
                {
                    ASSERT_EQ(got[size_t(i)], reference.front());
                    reference.pop_front();
                }
            }
            else
            {
                // May ask for more than is readable; the check below therefore expects only the
                // smaller of the two.
                const int n = std::uniform_int_distribution<int>(0, size)(random);
                ring.makeContiguousReadable(n);
                ASSERT_EQ(ring.readable(), int(reference.size()));
                ASSERT_GE(ring.contiguousReadable(), std::min(n, ring.readable()));
                if (reference.empty())
                {
                    EXPECT_EQ(ring.readIndex(), 0);
                    EXPECT_EQ(ring.writeIndex(), 0);
                }
                const float* first = ring.data() + ring.readIndex();
                for (int i = 0; i < ring.contiguousReadable(); ++i)
                    ASSERT_EQ(first[i], reference[size_t(i)]);
            }
        }
    }
}

TEST(RingBufferInt16, FillsEveryOtherSlotAcrossTheWrap)
{
    RingBuffer ring;
    ring.allocate(6, 4); // read 0, write 4
    // Discards the four silent samples, a null target being allowed here, and leaves both indices
    // at 4, two slots before the end.
    ring.read(nullptr, 4);
    const float values[4] = {0.5f, -1.0f, 0.99999f, -0.00001f};
    const RingBuffer::Region region = ring.writeRegion(4); // wraps after two
    ASSERT_EQ(region.firstLength, 2);
    region.first[0] = values[0];
    region.first[1] = values[1];
    region.second[0] = values[2];
    region.second[1] = values[3];

    // The filler shows which slots are left alone: channel 1 owns the odd ones, and the tenth
    // stays as it was because only four samples are read. Values are cut toward zero: 0.5 * 32767
    // is 16383.5 and becomes 16383.
    std::vector<int16_t> interleaved(10, 0x7777);
    ring.readInt16Interleaved(interleaved.data(), 1, 4);
    EXPECT_EQ(interleaved, (std::vector<int16_t>{0x7777, 16383, 0x7777, -32767, 0x7777, 32766,
                                                 0x7777, 0, 0x7777, 0x7777}));
    EXPECT_EQ(ring.readable(), 0);
}
