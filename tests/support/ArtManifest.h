#pragma once

// The art generator's manifest (build/resources/art/manifest.txt): per bitmap its size and
// frames, per frame the probe point, its colour, and how many pixels are magenta with a hash of
// where.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ManifestFrame
{
    int probeX = 0; // in the frame
    int probeY = 0;
    uint32_t probeColour = 0; // 0xRRGGBB
    int magentaPixels = 0;
    uint64_t maskHash = 0; // FNV-1a over one byte a pixel, 1 where magenta, rows from the top
};

struct ManifestBitmap
{
    int width = 0;
    int height = 0;
    int frameCount = 0;
    int frameHeight = 0;
    bool transparent = false;
    std::string kind;
    std::vector<ManifestFrame> frames;
};

// Empty when the file cannot be read.
std::map<int, ManifestBitmap> readArtManifest(const std::string& path);

// The manifest's hash of one frame's magenta pixels.
uint64_t magentaMaskHash(const std::vector<uint32_t>& rgb, int width, int y0, int height,
                         int* magentaPixels);
