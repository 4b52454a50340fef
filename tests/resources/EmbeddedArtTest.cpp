/*
 * Checks the pictures compiled into the plugin against the layout table, the art manifest and the
 * art generator's output. Most tests walk layout::kBitmaps, decode a picture by its id and compare
 * pixels, so the table supplies the sizes and the manifest the expected colours and masks. A
 * bitmap is a vertical strip: frame f begins at row f * frameHeight, and the frame coordinates
 * used here are offset by that. The generator test instead runs the external program into a
 * temporary folder and compares files.
 */
#include "ArtManifest.h"
#include "ArtResources.h"
#include "BitmapTable.h"
#include "PngReader.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace
{
const std::string kArtDir = TESSAPHON_ART_DIR;

// Decodes the picture anew on each call and doesn't check the lookup, so pass only ids that have a
// picture; for others the data pointer is null.
PngPixels embedded(int id)
{
    const art::EmbeddedImage image = art::findEmbeddedImage(id);
    return readPng(image.data, image.size);
}

// Exact 0xFF00FF is excluded because it is the key colour itself. 0xF010F0 (240, 16, 240) counts
// as near; 0xBE00BE doesn't, since 190 is not above 190.
bool nearMagenta(uint32_t c)
{
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return c != 0xFF00FF && r > 190 && b > 190 && g < 70;
}

} // namespace

TEST(EmbeddedArt, EveryBitmapHasItsFramesAndMagentaExactlyWhereTheManifestSays)
{
    const std::map<int, ManifestBitmap> manifest = readArtManifest(kArtDir + "/manifest.txt");
    // Equal counts, together with manifest.at(b.id) below, which throws on a missing id, also rule
    // out surplus manifest entries as long as the table's ids are distinct.
    ASSERT_EQ(int(manifest.size()), layout::kBitmapCount);
    ASSERT_EQ(art::embeddedImageCount(), layout::kBitmapCount);
    for (int i = 0; i < layout::kBitmapCount; ++i)
    {
        const layout::BitmapInfo& b = layout::kBitmaps[i];
        SCOPED_TRACE(testing::Message() << "bitmap " << b.id);
        const PngPixels png = embedded(b.id);
        ASSERT_EQ(png.width, b.width);
        // These sizes must hold before the frame loop, which computes its rows from them. A strip
        // of 3 frames, each 20 high, has to be 60 rows tall.
        ASSERT_EQ(png.height, b.frameHeight * b.frameCount);
        const ManifestBitmap& m = manifest.at(b.id);
        EXPECT_EQ(m.frameCount, b.frameCount);
        EXPECT_EQ(m.frameHeight, b.frameHeight);
        EXPECT_EQ(m.transparent, b.transparent);
        ASSERT_EQ(int(m.frames.size()), b.frameCount);
        for (int f = 0; f < b.frameCount; ++f)
        {
            SCOPED_TRACE(testing::Message() << "frame " << f);
            int magenta = 0;
            const uint64_t mask =
                magentaMaskHash(png.rgb, png.width, f * b.frameHeight, b.frameHeight, &magenta);
            EXPECT_EQ(magenta, m.frames[f].magentaPixels);
            EXPECT_EQ(mask, m.frames[f].maskHash);
            if (!b.transparent) // opaque strips, lamps, pages, fold frames, the bar
            {
                EXPECT_EQ(magenta, 0);
            }
            else if (b.kind != layout::BitmapKind::Key)
            {
                // Bitmaps of kind Key are exempt: they may be marked transparent and still hold no
                // magenta.
                EXPECT_GT(magenta, 0) << "a keyed strip shows its shape on the page";
            }
            // The probe's y counts from the top of its frame: with frames 20 high, probeY 5 in
            // frame 2 reads row 45 of the strip.
            EXPECT_EQ(png.at(m.frames[f].probeX, f * b.frameHeight + m.frames[f].probeY),
                      m.frames[f].probeColour);
        }
        int near = 0;
        for (uint32_t c : png.rgb)
            near += nearMagenta(c);
        EXPECT_EQ(near, 0) << "near-magenta pixels would show as a pink fringe";
    }
}

TEST(EmbeddedArt, IdsNoWidgetLoadsHaveNoPicture)
{
    for (int id : {100, 200 + 1, 1100, 1201, 4100, 4208, 7001, 7008, 3065, 142})
        EXPECT_EQ(art::findEmbeddedImage(id).data, nullptr) << id;
}

TEST(EmbeddedArt, BothPagesShareTheBarAndTheKeyboardPanel)
{
    const PngPixels closed = embedded(layout::kClosedBackground);
    const PngPixels open = embedded(layout::kOpenBackground);
    ASSERT_EQ(closed.height, layout::kWindowHeight);
    ASSERT_EQ(open.height, layout::kWindowHeight);
    for (int y = 0; y < layout::kWindowHeight; ++y)
    {
        const bool shared = y < layout::kBarHeight || y >= layout::kKeyboardPanelTop;
        int differing = 0;
        for (int x = 0; x < layout::kWindowWidth; ++x)
            differing += closed.at(x, y) != open.at(x, y);
        // Rows between the bar and the keyboard panel may differ freely.
        if (shared)
        {
            EXPECT_EQ(differing, 0) << "row " << y;
        }
    }
    // And the control panels do differ.
    EXPECT_NE(closed.rgb, open.rgb);
}

TEST(EmbeddedArt, EveryFrameOfAPageHasAProbeColourOfItsOwn)
{
    const std::map<int, ManifestBitmap> manifest = readArtManifest(kArtDir + "/manifest.txt");
    for (int page : {layout::kClosedPage, layout::kOpenPage, layout::kBetweenPages})
    {
        // Maps a probe colour to the bitmap id and frame that first used it. It starts empty for
        // each page, so a colour may recur on pages that are never checked together.
        std::map<uint32_t, std::pair<int, int>> seen;
        for (int i = 0; i < layout::kBitmapCount; ++i)
        {
            const layout::BitmapInfo& b = layout::kBitmaps[i];
            if ((layout::pagesShowing(b) & page) == 0)
                continue;
            const ManifestBitmap& m = manifest.at(b.id);
            for (int f = 0; f < int(m.frames.size()); ++f)
            {
                // emplace leaves an existing entry alone, so on a clash `it` still names the
                // earlier holder for the message.
                const auto [it, fresh] =
                    seen.emplace(m.frames[f].probeColour, std::make_pair(b.id, f));
                EXPECT_TRUE(fresh) << b.id << " frame " << f << " shares its probe colour with "
                                   << it->second.first << " frame " << it->second.second;
            }
        }
    }
}

TEST(ArtGenerator, TwoRunsWriteTheSameBytes)
{
    TempFolder folder;
    const std::string command =
        std::string("timeout 60 ") + TESSAPHON_ARTGEN + " " + folder.path() + " 2>/dev/null";
    // timeout exits with a nonzero status if the generator overruns 60 seconds, so a hang fails
    // here too.
    ASSERT_EQ(std::system(command.c_str()), 0);
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kArtDir + "/png"))
    {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        EXPECT_EQ(readTextFile(folder / ("png/" + name)), readTextFile(entry.path().string()));
        ++compared;
    }
    // Without this count, an empty png folder would pass the loop unnoticed.
    EXPECT_EQ(compared, layout::kBitmapCount);
    EXPECT_EQ(readTextFile(folder / "manifest.txt"), readTextFile(kArtDir + "/manifest.txt"));
}

TEST(EmbeddedArt, OpaqueStripsCarryThePageUnderTheirWidgetInEveryFrame)
{
    const PngPixels pages[] = {embedded(layout::kClosedBackground),
                               embedded(layout::kOpenBackground)};
    int checked = 0;
    for (int i = 0; i < layout::kBitmapCount; ++i)
    {
        const layout::BitmapInfo& b = layout::kBitmaps[i];
        const layout::Placement place = layout::findPlacement(b);
        if (b.transparent || place.widget == nullptr)
            continue;
        SCOPED_TRACE(testing::Message() << "bitmap " << b.id);
        const PngPixels& page = pages[place.panel == &layout::kOpenControlPanel ? 1 : 0];
        const PngPixels strip = embedded(b.id);
        const int x = place.widget->x;
        // The widget's y is relative to its panel; backgroundTop moves it to the row on the full
        // page picture.
        const int y = place.widget->y + place.panel->backgroundTop;
        // The corners lie outside every round knob, wheel and lamp.
        for (int f = 0; f < b.frameCount; ++f)
            for (const auto& [cx, cy] :
                 {std::pair{0, 0}, std::pair{b.width - 1, 0}, std::pair{0, b.frameHeight - 1},
                  std::pair{b.width - 1, b.frameHeight - 1}})
                EXPECT_EQ(strip.at(cx, f * b.frameHeight + cy), page.at(x + cx, y + cy))
                    << "frame " << f << " corner " << cx << "," << cy;
        ++checked;
    }
    // Guards against a pass in which every bitmap was skipped.
    EXPECT_GT(checked, 0);
}
