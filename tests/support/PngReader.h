#pragma once

// Reads an 8-bit RGB or RGBA PNG (from memory or a file) into 0xRRGGBB pixels, rows from the
// top; the alpha channel is dropped. An unreadable image gives width and height 0.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PngPixels
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;

    uint32_t at(int x, int y) const { return rgb[std::size_t(y) * width + x]; }
};

PngPixels readPng(const unsigned char* data, std::size_t size);
PngPixels readPngFile(const std::string& path);
