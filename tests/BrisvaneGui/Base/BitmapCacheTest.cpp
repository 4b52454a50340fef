/*
 * Checks that getBitmap builds one bitmap per id and keeps it until the count of users falls from
 * one to zero, and that an id without a picture still gives a usable object. The fixture puts a
 * counting provider behind the cache, so a higher count for an id means that its bitmap was built
 * again. Provider and cache are global state, so the tests clear the cache and take the provider
 * out when they end. The last test uses the embedded art instead and compares a drawn pixel with
 * the manifest.
 */
#include "BitmapCache.h"

#include "ArtManifest.h"
#include "BitmapTable.h"
#include "CBitmap.h"
#include "CFrame.h"
#include "EmbeddedArt.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// A provider that makes a small grey bitmap of every id it is asked for and counts the asking:
// one call is one bitmap constructed.
struct CountingProvider
{
    std::map<long, int> calls;

    static bool provide(void* user, long id, CBitmapResource& r)
    {
        // Counted before the id is judged, so a refused request counts as well.
        static_cast<CountingProvider*>(user)->calls[id]++;
        if (id < 0)
            return false;
        r.width = 4;
        r.height = 4;
        // One value per pixel: 4 * 4 = 16.
        r.pixels.assign(16, 0xFF808080u);
        return true;
    }
};

class BitmapCacheTest : public testing::Test
{
protected:
    CountingProvider provider;
    void SetUp() override { setBitmapProvider(CountingProvider::provide, &provider); }
    void TearDown() override
    {
        clearBitmapCache();
        // The global provider holds a pointer to this fixture's member, so it has to be unset
        // before the fixture is destroyed.
        setBitmapProvider(nullptr, nullptr);
    }
};
} // namespace

TEST_F(BitmapCacheTest, OneIdGivesOneObjectAndTwoIdsTwo)
{
    CBitmap* a = getBitmap(2029);
    EXPECT_EQ(getBitmap(2029), a);
    EXPECT_NE(getBitmap(2030), a);
    EXPECT_EQ(provider.calls[2029], 1);
    EXPECT_EQ(provider.calls[2030], 1);
}

TEST_F(BitmapCacheTest, TheLastOfTwoUsersForgetsEveryBitmapAndTheNextRequestBuildsAnew)
{
    acquireBitmapCache();
    acquireBitmapCache();
    CBitmap* first = getBitmap(1000);
    getBitmap(1001);
    releaseBitmapCache();
    EXPECT_EQ(getBitmap(1000), first) << "one editor left: the bitmaps stay";
    EXPECT_EQ(provider.calls[1000], 1);
    releaseBitmapCache(); // forgets both (ASan would see a double free or a leak)
    // The pointer in first may dangle by now, and a new bitmap could land at the same address, so
    // the rebuild is judged by the provider's count and not by comparing pointers.
    getBitmap(1000);
    getBitmap(1001);
    EXPECT_EQ(provider.calls[1000], 2);
    EXPECT_EQ(provider.calls[1001], 2);
}

TEST_F(BitmapCacheTest, ReleasesBeyondTheAcquiresClearOnlyWhenTheCountLaterFallsFromOneToZero)
{
    // The numbers below assume a count of 0 at the start. Three acquires and three releases bring
    // it back to 0 at the end.
    getBitmap(7000);      // while the count is 0: cached all the same
    releaseBitmapCache(); // 0 -> -1: nothing cleared
    getBitmap(7000);
    EXPECT_EQ(provider.calls[7000], 1);
    acquireBitmapCache(); // -1 -> 0
    releaseBitmapCache(); // 0 -> -1 again, still not a clear
    getBitmap(7000);
    EXPECT_EQ(provider.calls[7000], 1);
    acquireBitmapCache();
    acquireBitmapCache(); // 1
    releaseBitmapCache(); // 1 -> 0: cleared
    getBitmap(7000);
    EXPECT_EQ(provider.calls[7000], 2);
}

TEST_F(BitmapCacheTest, AnIdWithoutAPictureGivesABitmapThatDrawsNothing)
{
    // The provider refuses negative ids. The cache keeps the resulting object like any other, so
    // the second request returns the same pointer.
    CBitmap* missing = getBitmap(-5);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(getBitmap(-5), missing);
    EXPECT_EQ(missing->getWidth(), 0);
    CFrame frame(CRect(0, 0, 8, 8), nullptr, nullptr);
    CDrawContext* context = frame.getContext();
    context->setFillColor(CColor{10, 20, 30, 255});
    context->fillRect(CRect(0, 0, 8, 8));
    missing->draw(context, CRect(0, 0, 8, 8));
    missing->drawTransparent(context, CRect(0, 0, 8, 8));
    for (long y = 0; y < 8; ++y)
        for (long x = 0; x < 8; ++x)
        {
            const CColor c = context->getPixel(x, y);
            // Packs the three channels into one number, so a failure prints one value per pixel:
            // 10, 20, 30 gives 660510.
            EXPECT_EQ(c.red * 65536 + c.green * 256 + c.blue, 10 * 65536 + 20 * 256 + 30);
        }
}

// The embedded art through the cache: a knob frame drawn over its page at its place shows the
// probe colour the generator gave that frame.
TEST(EmbeddedArtCache, AKnobFrameOverItsPageShowsItsProbeColour)
{
    installEmbeddedArt();
    const std::map<int, ManifestBitmap> manifest =
        readArtManifest(TESSAPHON_ART_DIR "/manifest.txt");
    const layout::BitmapInfo* strip = layout::findBitmap(2029);
    ASSERT_NE(strip, nullptr);
    const layout::Placement place = layout::findPlacement(*strip);
    ASSERT_NE(place.widget, nullptr);
    CFrame frame(CRect(0, 0, layout::kWindowWidth, layout::kWindowHeight), nullptr, nullptr);
    CDrawContext* context = frame.getContext();
    getBitmap(layout::kOpenBackground)
        ->draw(context, CRect(0, 0, layout::kWindowWidth, layout::kWindowHeight));
    const int x = place.widget->x;
    // The widget's y counts from its panel, so the panel's top is added to get the row in the
    // window.
    const int y = place.widget->y + place.panel->backgroundTop;
    // Frames lie one below the other in the strip, so the source offset for this one is 40 *
    // frameHeight.
    const int f = 40;
    getBitmap(2029)->draw(context, CRect(x, y, x + strip->width, y + strip->frameHeight),
                          CPoint(0, f * strip->frameHeight));

    // The neighbours must not match: an offset wrong by one frame would otherwise go unnoticed.
    for (int shown : {f, 39, 41})
    {
        const ManifestFrame& probe = manifest.at(2029).frames.at(shown);
        const CColor c = context->getPixel(x + probe.probeX, y + probe.probeY);
        const uint32_t rgb = uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
        if (shown == f)
            EXPECT_EQ(rgb, probe.probeColour);
        else
            EXPECT_NE(rgb, probe.probeColour) << "frame " << shown << " is not the one drawn";
    }
    clearBitmapCache();
    setBitmapProvider(nullptr, nullptr);
}
