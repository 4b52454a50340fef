#pragma once

// What the generator writes besides the pictures: the manifest, the embedding, the contact sheet
// and both pages composed.

#include "ArtCanvas.h"
#include "BitmapTable.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace artgen
{
inline constexpr uint32_t kMagenta = 0xFF00FF;

// A frame's probe point and colour, and its magenta pixels: their count and an FNV-1a hash over
// one byte a pixel (1 where magenta), rows from the top.
struct FrameRecord
{
    int probeX = 0;
    int probeY = 0;
    uint32_t probeColour = 0;
    int magentaCount = 0;
    uint64_t maskHash = 0;
};

// One bitmap as drawn: all its frames stacked in one surface.
struct Picture
{
    const layout::BitmapInfo* info;
    Surface surface;
    std::vector<FrameRecord> frames;
};

bool writeManifest(const std::vector<Picture>& pictures, const std::filesystem::path& out);
bool writeEmbedding(const std::vector<Picture>& pictures, const std::filesystem::path& out);
bool writeContactSheet(const std::vector<Picture>& pictures, const std::filesystem::path& out);

// A page with every widget over `background`: at rest (knobs at their middle frame, switches
// off, keys up), or `varied` as a sound would set them.
Surface composePage(const std::vector<Picture>& pictures, cairo_surface_t* background, bool open,
                    bool varied);
bool writePageRender(const std::vector<Picture>& pictures, cairo_surface_t* background, bool open,
                     const std::filesystem::path& out);
} // namespace artgen
