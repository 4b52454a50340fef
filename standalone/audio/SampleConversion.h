#pragma once

// Conversion between the program's float samples and the integer and float formats a device
// buffer may hold, numbered as callback-driven device interfaces number them. "MSB" formats are
// big-endian, "LSB" little-endian; the IntNN32 formats keep NN significant bits in the low-order
// bytes of a 4-byte container. Pure functions; any thread, no allocation.

#include <cstdint>

enum class SampleType : int32_t
{
    Int16MSB = 0,
    Int24MSB = 1, // 3-byte samples
    Int32MSB = 2,
    Float32MSB = 3,
    Float64MSB = 4,
    Int32MSB16 = 8,
    Int32MSB18 = 9,
    Int32MSB20 = 10,
    Int32MSB24 = 11,
    Int16LSB = 16,
    Int24LSB = 17,
    Int32LSB = 18,
    Float32LSB = 19,
    Float64LSB = 20,
    Int32LSB16 = 24,
    Int32LSB18 = 25,
    Int32LSB20 = 26,
    Int32LSB24 = 27,
};

// Bytes one sample takes in a device buffer; 0 for a type the converters do not handle.
int sampleBytes(SampleType type) noexcept;

// Writes frames samples into device in the type's format. Samples are expected within -1 to 1
// (the host limits them before they get here); integer formats scale by their largest value and
// cut toward zero. The bytes of a container that the type does not fill are left as they were.
// An unknown type writes nothing.
void floatToDevice(SampleType type, const float* source, void* device, int frames) noexcept;

// Reads frames samples of the type's format into destination. 16-bit values are scaled by
// 1/32767, wider integers are shifted to the top of a 32-bit value and scaled by 2^-31. An
// unknown type reads nothing.
void deviceToFloat(SampleType type, const void* device, float* destination, int frames) noexcept;
