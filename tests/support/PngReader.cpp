/*
 * Decodes with libpng's simplified API, header first and pixels second, and packs each pixel into
 * one integer. A file is read whole and handed to the memory reader, so both share its failure
 * results.
 */
#include "PngReader.h"

#include <png.h>

#include <fstream>
#include <iterator>

PngPixels readPng(const unsigned char* data, std::size_t size)
{
    PngPixels out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (data == nullptr || png_image_begin_read_from_memory(&image, data, size) == 0)
        return out;
    // Set before the buffer is sized, since PNG_IMAGE_SIZE depends on the format.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0)
        return out;
    // Set after the last failure exit, so a half-decoded image still reports size 0.
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgb.resize(std::size_t(out.width) * out.height);
    for (std::size_t i = 0; i < out.rgb.size(); ++i)
        out.rgb[i] =
            uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
    return out;
}

PngPixels readPngFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    return readPng(bytes.data(), bytes.size());
}
