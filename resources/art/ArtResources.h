#pragma once

// The instrument's bitmaps, drawn at build time by tools/artgen and embedded in the library as
// PNG files, one per resource id. Decoding is the drawing layer's: `findEmbeddedImage` only lends
// the bytes, which live as long as the library.

#include <cstddef>

namespace art
{
struct EmbeddedImage
{
    const unsigned char* data; // null for an id the library holds no picture for
    std::size_t size;
};

// Any thread.
EmbeddedImage findEmbeddedImage(int id);
int embeddedImageCount();
int embeddedImageId(int index); // ids in ascending order, index 0 to count - 1
} // namespace art
