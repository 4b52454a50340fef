/*
 * Converts sample by sample from a small description of the format, which formatOf looks up once
 * per call. Values travel as unsigned integers, and putBytes and getBytes place their bytes by
 * shifting, so the result does not depend on the byte order of the machine. Floating-point samples
 * take the same path as raw bit patterns, copied with memcpy.
 */
#include "SampleConversion.h"

#include <cstring>

namespace
{
struct Format
{
    // Also the step from one sample to the next in both converters.
    int bytes;      // size of one sample in the buffer
    // Less than bytes for the padded containers: 18 bits in 4 bytes occupy 3, and putBytes leaves
    // the fourth alone.
    int valueBytes; // low-order bytes the value occupies
    int bits;       // significant bits of the integer value
    bool bigEndian;
    enum Kind
    {
        Integer,
        Float32,
        Float64,
        None
    } kind;
};

Format formatOf(SampleType type) noexcept
{
    switch (type)
    {
    case SampleType::Int16MSB:
        return {2, 2, 16, true, Format::Integer};
    case SampleType::Int16LSB:
        return {2, 2, 16, false, Format::Integer};
    case SampleType::Int24MSB:
        return {3, 3, 24, true, Format::Integer};
    case SampleType::Int24LSB:
        return {3, 3, 24, false, Format::Integer};
    case SampleType::Int32MSB:
        return {4, 4, 32, true, Format::Integer};
    case SampleType::Int32LSB:
        return {4, 4, 32, false, Format::Integer};
    case SampleType::Float32MSB:
        return {4, 4, 0, true, Format::Float32};
    case SampleType::Float32LSB:
        return {4, 4, 0, false, Format::Float32};
    case SampleType::Float64MSB:
        return {8, 8, 0, true, Format::Float64};
    case SampleType::Float64LSB:
        return {8, 8, 0, false, Format::Float64};
    case SampleType::Int32MSB16:
        return {4, 2, 16, true, Format::Integer};
    case SampleType::Int32LSB16:
        return {4, 2, 16, false, Format::Integer};
    case SampleType::Int32MSB18:
        return {4, 3, 18, true, Format::Integer};
    case SampleType::Int32LSB18:
        return {4, 3, 18, false, Format::Integer};
    case SampleType::Int32MSB20:
        return {4, 3, 20, true, Format::Integer};
    case SampleType::Int32LSB20:
        return {4, 3, 20, false, Format::Integer};
    case SampleType::Int32MSB24:
        return {4, 3, 24, true, Format::Integer};
    case SampleType::Int32LSB24:
        return {4, 3, 24, false, Format::Integer};
    }
    // Reached by a number outside the enumeration, such as one reported by a device. The zero size
    // and the kind None are what the callers test for.
    return {0, 0, 0, false, Format::None};
}

// The value's low-order `count` bytes into the sample at `sample`, most significant first for
// big-endian; a big-endian container's value bytes are its last ones.
void putBytes(uint8_t* sample, const Format& f, uint64_t value) noexcept
{
    // For Int32MSB18 the value starts at sample + 1 and the shifts run 16, 8, 0; for Int32LSB18 it
    // starts at sample and they run 0, 8, 16.
    uint8_t* at = f.bigEndian ? sample + (f.bytes - f.valueBytes) : sample;
    for (int i = 0; i < f.valueBytes; ++i)
    {
        const int shift = 8 * (f.bigEndian ? f.valueBytes - 1 - i : i);
        at[i] = static_cast<uint8_t>(value >> shift);
    }
}

// The reverse of putBytes, with the byte count given by the caller. Each byte is widened before
// the shift, because shifts reach 56 for 64-bit samples.
uint64_t getBytes(const uint8_t* sample, const Format& f, int count) noexcept
{
    const uint8_t* at = f.bigEndian ? sample + (f.bytes - count) : sample;
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
    {
        const int shift = 8 * (f.bigEndian ? count - 1 - i : i);
        value |= static_cast<uint64_t>(at[i]) << shift;
    }
    return value;
}

constexpr double kTwoToMinus31 = 1.0 / 2147483648.0;
constexpr double kInt16Scale = 3.0518509447574615e-05; // 1/32767
} // namespace

int sampleBytes(SampleType type) noexcept
{
    return formatOf(type).bytes;
}

void floatToDevice(SampleType type, const float* source, void* device, int frames) noexcept
{
    const Format f = formatOf(type);
    auto* out = static_cast<uint8_t*>(device);
    // Largest value of the format: 2^(bits-1) - 1. Scaled in double, so that 1.0 reaches
    // 2147483647 exactly for 32 bits.
    const double largest =
        f.kind == Format::Integer ? double((uint64_t(1) << (f.bits - 1)) - 1) : 0;
    for (int i = 0; i < frames; ++i, out += f.bytes)
    {
        switch (f.kind)
        {
        case Format::Integer:
        {
            // The cast cuts toward zero: 0.5 in 16 bits is 16383.5 and becomes 16383. Full scale
            // is symmetric, so -1.0 gives -32767 and not -32768. Nothing is clamped here, and at
            // 32 bits a source beyond the expected range would not fit the integer.
            const auto value = static_cast<int32_t>(double(source[i]) * largest);
            // Negative values keep their two's complement bits, and putBytes takes the low ones.
            // In 18 bits -1.0 is -131071, or 0xFFFE0001, stored as the bytes FE 00 01, so the
            // spare bits of the top byte repeat the sign.
            putBytes(out, f, static_cast<uint32_t>(value));
            break;
        }
        case Format::Float32:
        {
            uint32_t bits;
            std::memcpy(&bits, &source[i], 4);
            putBytes(out, f, bits);
            break;
        }
        case Format::Float64:
        {
            const double wide = source[i];
            uint64_t bits;
            std::memcpy(&bits, &wide, 8);
            putBytes(out, f, bits);
            break;
        }
        case Format::None:
            return;
        }
    }
}

void deviceToFloat(SampleType type, const void* device, float* destination, int frames) noexcept
{
    const Format f = formatOf(type);
    const auto* in = static_cast<const uint8_t*>(device);
    for (int i = 0; i < frames; ++i, in += f.bytes)
    {
        switch (f.kind)
        {
        case Format::Integer:
        {
            // The significant bits, taken from the low-order end, moved to the top of 32 bits.
            const int count = (f.bits + 7) / 8;
            const auto raw = static_cast<uint32_t>(getBytes(in, f, count));
            // The left shift puts the sign bit of the value at bit 31 and drops whatever the
            // container holds above it. For 18 bits, 0xFE0001 shifted by 14 becomes 0x80004000,
            // which the scaling below turns into -131071/131072.
            const auto top = static_cast<int32_t>(raw << (32 - f.bits));
            // 16-bit values are shifted back down with their sign, so that 32767 returns as 1.0,
            // matching the scale used for output. Wider formats reach exactly -1 at their lowest
            // value but stay just under 1 at their highest.
            if (f.bits == 16)
                destination[i] = float((top >> 16) * kInt16Scale);
            else
                destination[i] = float(top * kTwoToMinus31);
            break;
        }
        case Format::Float32:
        {
            const auto bits = static_cast<uint32_t>(getBytes(in, f, 4));
            std::memcpy(&destination[i], &bits, 4);
            break;
        }
        case Format::Float64:
        {
            const uint64_t bits = getBytes(in, f, 8);
            double wide;
            std::memcpy(&wide, &bits, 8);
            // Narrowing to float rounds away precision that the 64-bit sample may carry.
            destination[i] = float(wide);
            break;
        }
        case Format::None:
            return;
        }
    }
}
