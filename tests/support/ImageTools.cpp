/*
 * Gives drawing tests pictures they can check by number. IdSkin supplies bitmaps whose colours
 * encode their own id and frame, so that decode() can tell from a drawn pixel which bitmap and
 * frame it came from. firstDifference and dumpPng serve the failure messages, one naming the first
 * differing pixel and the other saving the image.
 */
#include "ImageTools.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

std::string dumpPng(const CDrawContext& context, const std::string& name)
{
    const char* folder = std::getenv("TESSAPHON_PNG_DIR");
    // An empty variable counts as unset and falls back to the temporary folder.
    std::filesystem::path dir = folder != nullptr && folder[0] != 0
                                    ? std::filesystem::path(folder)
                                    : std::filesystem::temp_directory_path() / "tessaphon-png";
    std::error_code error;
    // With an error code this does not throw. If the folder could not be made, writing the file is
    // what fails, and the answer is the empty path.
    std::filesystem::create_directories(dir, error);
    const std::string path = (dir / (name + ".png")).string();
    return context.writePng(path.c_str()) ? path : std::string();
}

IdSkin::IdSkin()
{
    setBitmapProvider(&IdSkin::provide, this);
}

IdSkin::~IdSkin()
{
    // No earlier provider is put back, so a test should keep only one IdSkin alive at a time.
    setBitmapProvider(nullptr, nullptr);
}

void IdSkin::add(long id, long width, long frameHeight, long frames, bool keyed)
{
    strips[id] = {width, frameHeight, frames, keyed};
}

CColor IdSkin::colourOf(long id, long frame)
{
    // Id 1000 at frame 2 becomes (3, 232, 2), and decode() gets 3 * 256 + 232 = 1000 back. Ids
    // must stay below 65280, where red would reach 255, and frames below 256, or the round trip
    // breaks.
    return CColor{static_cast<unsigned char>(id >> 8), static_cast<unsigned char>(id & 255),
                  static_cast<unsigned char>(frame), 255};
}

IdSkin::Decoded IdSkin::decode(const CColor& pixel)
{
    // Red 255 is kept for pixels outside the code, which covers the key colour and also white.
    if (pixel.red == 255)
        return {-1, -1};
    return {pixel.red * 256L + pixel.green, pixel.blue};
}

bool IdSkin::provide(void* user, long id, CBitmapResource& resource)
{
    const IdSkin* skin = static_cast<const IdSkin*>(user);
    auto it = skin->strips.find(id);
    if (it == skin->strips.end())
        return false;
    const Strip& s = it->second;
    resource.width = s.width;
    resource.height = s.frameHeight * s.frames;
    resource.pixels.resize(static_cast<size_t>(resource.width * resource.height));
    for (long y = 0; y < resource.height; ++y)
        for (long x = 0; x < resource.width; ++x)
        {
            // With frames 20 high, row 45 belongs to frame 2, whose keyed pixel is at row 40.
            const long frame = y / s.frameHeight;
            const CColor c = (s.keyed && x == 0 && y % s.frameHeight == 0) ? kMagentaCColor
                                                                           : colourOf(id, frame);
            // Rows follow one another from the top without padding, each pixel packed as opaque
            // alpha, red, green, blue from the highest byte down.
            resource.pixels[static_cast<size_t>(y * resource.width + x)] =
                0xFF000000u | (uint32_t(c.red) << 16) | (uint32_t(c.green) << 8) | c.blue;
        }
    return true;
}

std::string firstDifference(const CDrawContext& a, const CDrawContext& b)
{
    std::ostringstream out;
    // Sizes are compared first, so the loops below read only pixels that both images have.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
    {
        out << "sizes " << a.getWidth() << "x" << a.getHeight() << " vs " << b.getWidth() << "x"
            << b.getHeight();
        return out.str();
    }
    for (long y = 0; y < a.getHeight(); ++y)
        for (long x = 0; x < a.getWidth(); ++x)
        {
            const CColor p = a.getPixel(x, y), q = b.getPixel(x, y);
            if (p != q)
            {
                // The casts print the channels as numbers; an unsigned char would come out as a
                // character.
                out << "(" << x << ", " << y << "): (" << int(p.red) << ", " << int(p.green) << ", "
                    << int(p.blue) << ") vs (" << int(q.red) << ", " << int(q.green) << ", "
                    << int(q.blue) << ")";
                return out.str();
            }
        }
    return "";
}
