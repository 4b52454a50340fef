/*
 * Checks the conversion of float samples to and from the byte containers of audio devices. A table
 * gives the expected bytes as hex text; each row is converted to bytes, compared, and the same
 * bytes are then converted back, so the second half depends on what the first wrote. A last test
 * passes a type number that is no known format and expects both buffers untouched.
 */
#include "SampleConversion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::string hex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    // Two digits, a space and the terminating zero fill this exactly.
    char two[4];
    for (uint8_t b : bytes)
    {
        std::snprintf(two, sizeof two, "%02X ", b);
        text += two;
    }
    // Drops the space after the last byte; the check is needed because pop_back on an empty string
    // is undefined.
    if (!text.empty())
        text.pop_back();
    return text;
}
} // namespace

// One row per format: a sample value, the container it becomes (AA: a byte the format leaves
// as it was), and the value read back from those bytes.
TEST(SampleConversion, EveryFormatBothWays)
{
    struct Case
    {
        SampleType type;
        float value;
        const char* bytes;
        // Differs from value where the format loses precision. Int16 turns 0.5 into 16383, which
        // reads back as 16383 / 32767; a full-scale 24-bit sample is 0x7FFFFF, one step below 1.0.
        double back;
    };
    const Case cases[] = {
        {SampleType::Int16MSB, 1.0f, "7F FF", 1.0},
        {SampleType::Int16LSB, 1.0f, "FF 7F", 1.0},
        {SampleType::Int16LSB, -1.0f, "01 80", -1.0}, // -32767
        {SampleType::Int16MSB, 0.5f, "3F FF", 16383 / 32767.0},
        {SampleType::Int24MSB, 1.0f, "7F FF FF", 1.0 - 0x1p-23},
        {SampleType::Int24LSB, -0.5f, "01 00 C0", -1073741568 * 0x1p-31},
        {SampleType::Int32MSB, 1.0f, "7F FF FF FF", 1.0},   // 2147483647
        {SampleType::Int32MSB, -1.0f, "80 00 00 01", -1.0}, // -2147483647
        {SampleType::Int32LSB, 0.25f, "FF FF FF 1F", 0.25},
        {SampleType::Float32MSB, 0.5f, "3F 00 00 00", 0.5},
        {SampleType::Float32LSB, -0.25f, "00 00 80 BE", -0.25},
        {SampleType::Float64MSB, 0.5f, "3F E0 00 00 00 00 00 00", 0.5},
        {SampleType::Float64LSB, -1.0f, "00 00 00 00 00 00 F0 BF", -1.0},
        {SampleType::Int32MSB16, 1.0f, "AA AA 7F FF", 1.0},
        {SampleType::Int32LSB16, -1.0f, "01 80 AA AA", -1.0},
        {SampleType::Int32MSB18, 1.0f, "AA 01 FF FF", 1.0 - 0x1p-17},
        {SampleType::Int32LSB18, -1.0f, "01 00 FE AA", -(1.0 - 0x1p-17)},
        {SampleType::Int32MSB20, 0.5f, "AA 03 FF FF", 0x3FFFF000 * 0x1p-31},
        {SampleType::Int32LSB20, 1.0f, "FF FF 07 AA", 1.0 - 0x1p-19},
        {SampleType::Int32MSB24, -1.0f, "AA 80 00 01", -(1.0 - 0x1p-23)},
        {SampleType::Int32LSB24, 1.0f, "FF FF 7F AA", 1.0 - 0x1p-23},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " value " << c.value);
        const int bytes = sampleBytes(c.type);
        constexpr int kFrames = 3; // each container alike: the stride is right
        // Prefilled so that padding bytes a format must not write still read AA afterwards.
        std::vector<uint8_t> device(size_t(bytes * kFrames), 0xAA);
        const float source[kFrames] = {c.value, c.value, c.value};
        floatToDevice(c.type, source, device.data(), kFrames);
        for (int f = 0; f < kFrames; ++f)
            EXPECT_EQ(hex({device.begin() + f * bytes, device.begin() + (f + 1) * bytes}), c.bytes);

        // 9.0 lies outside the range of samples, so a frame that was skipped is noticed.
        float back[kFrames] = {9.0f, 9.0f, 9.0f};
        deviceToFloat(c.type, device.data(), back, kFrames);
        // The expected value is narrowed to float first, as a quotient such as 16383 / 32767.0 has
        // no exact float and would not equal the result as a double.
        for (float v : back)
            EXPECT_EQ(v, float(c.back));
    }
}

TEST(SampleConversion, AnUnknownFormatIsNeitherWrittenNorRead)
{
    // Room for two frames of the widest container, eight bytes each.
    std::vector<uint8_t> device(16, 0xAA);
    const float source[2] = {0.5f, -0.5f};
    floatToDevice(SampleType(5), source, device.data(), 2);
    EXPECT_EQ(device, std::vector<uint8_t>(16, 0xAA));
    float back[2] = {9.0f, 9.0f};
    deviceToFloat(SampleType(5), device.data(), back, 2);
    EXPECT_EQ(back[0], 9.0f);
    EXPECT_EQ(sampleBytes(SampleType(5)), 0);
}
