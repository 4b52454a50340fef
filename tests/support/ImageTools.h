#pragma once

// Images of drawing tests: PNG dumps for failure messages, a skin of bitmaps whose pixels tell
// which id and frame they come from, and comparisons of two contexts' pixels.

#include "CBitmap.h"
#include "CDrawContext.h"

#include <map>
#include <string>

// Writes the context's image to <folder>/<name>.png, the folder from TESSAPHON_PNG_DIR or a
// "tessaphon-png" folder under the temporary folder; answers the path ("" when it failed).
std::string dumpPng(const CDrawContext& context, const std::string& name);

// A resource provider for tests: each registered id is a strip of frames stacked vertically,
// every pixel of frame f coloured (id >> 8, id & 255, f); a keyed id has the key colour
// (255, 0, 255) at the top-left pixel of each frame. Installed while the object lives.
class IdSkin
{
public:
    IdSkin();
    ~IdSkin();
    IdSkin(const IdSkin&) = delete;
    IdSkin& operator=(const IdSkin&) = delete;

    void add(long id, long width, long frameHeight, long frames, bool keyed = false);

    struct Decoded
    {
        long id;
        long frame;
    };
    static CColor colourOf(long id, long frame);
    // The id and frame a skin pixel shows; id -1 for a pixel no skin bitmap gives.
    static Decoded decode(const CColor& pixel);

private:
    struct Strip
    {
        long width, frameHeight, frames;
        bool keyed;
    };
    static bool provide(void* user, long id, CBitmapResource& resource);
    std::map<long, Strip> strips;
};

// The first pixel where two images differ, as "(x, y): a vs b", or "" when they are the same.
std::string firstDifference(const CDrawContext& a, const CDrawContext& b);
