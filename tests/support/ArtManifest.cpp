/*
 * Reads the manifest line by line into bitmaps keyed by id, and computes from pixels the same
 * magenta hash that the manifest holds per frame, so that the two can be compared.
 */
#include "ArtManifest.h"

#include <fstream>
#include <sstream>

std::map<int, ManifestBitmap> readArtManifest(const std::string& path)
{
    std::map<int, ManifestBitmap> bitmaps;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        int id = 0;
        if (tag == "bitmap")
        {
            ManifestBitmap b;
            std::string transparency;
            words >> id >> b.width >> b.height >> b.frameCount >> b.frameHeight >> transparency >>
                b.kind;
            b.transparent = transparency == "transparent";
            // This replaces the whole entry, frames included, so a bitmap's line has to come
            // before the lines of its frames.
            bitmaps[id] = b;
        }
        else if (tag == "frame")
        {
            ManifestFrame f;
            int index = 0;
            words >> id >> index >> f.probeX >> f.probeY >> std::hex >> f.probeColour >> std::dec >>
                f.magentaPixels >> std::hex >> f.maskHash;
            // Frames are kept in the order of their lines; index is read only to step past it.
            bitmaps[id].frames.push_back(f);
        }
    }
    return bitmaps;
}

uint64_t magentaMaskHash(const std::vector<uint32_t>& rgb, int width, int y0, int height,
                         int* magentaPixels)
{
    uint64_t h = 1469598103934665603ull;
    int count = 0;
    for (int y = y0; y < y0 + height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const bool keyed = rgb[std::size_t(y) * width + x] == 0xFF00FF;
            count += keyed;
            // Unkeyed pixels also multiply the hash, so it depends on where the magenta lies and
            // not just on how much there is.
            h = (h ^ (keyed ? 1u : 0u)) * 1099511628211ull;
        }
    if (magentaPixels)
        *magentaPixels = count;
    return h;
}
