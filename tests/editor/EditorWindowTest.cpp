// tessaphon.so as a Linux host loads it: its editor opens as a child window of the window the
// host hands over, shows the bar and the page there, and takes the child window away again at
// the close.

#include "BitmapCache.h"
#include "CBitmap.h"
#include "EmbeddedArt.h"
#include "OfflineHost.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace
{
// Pixel (x, y) of a bitmap of the embedded art, as the window holds it (0x00RRGGBB).
unsigned int artPixel(int id, long x, long y)
{
    CBitmap* bitmap = getBitmap(id);
    COffscreenContext image(nullptr, bitmap->getWidth(), bitmap->getHeight());
    bitmap->draw(&image, CRect(0, 0, bitmap->getWidth(), bitmap->getHeight()));
    const CColor p = image.getPixel(x, y);
    return (unsigned(p.red) << 16) | (unsigned(p.green) << 8) | unsigned(p.blue);
}
} // namespace

TEST(EditorWindow, TheModulesEditorOpensAsAChildOfTheHostsWindow)
{
    XvfbServer server;
    if (!server.started())
        GTEST_SKIP() << "no X server for the window test: " << server.failure();
    installEmbeddedArt();
    acquireBitmapCache();

    XTestWindow parent(1016, 700);
    ASSERT_TRUE(parent.valid());
    OfflineHost host;
    ASSERT_TRUE(host.load(tessaphonModulePath())) << host.error();
    ASSERT_EQ(host.dispatch(effEditOpen, 0, 0, parent.handle()), 1);
    EXPECT_EQ(parent.childCount(), 1);

    // The bar's art, then the closed page's, once the exposure is drawn.
    const std::vector<unsigned int> expected = {artPixel(1001, 500, 10), artPixel(1000, 500, 300)};
    std::vector<unsigned int> shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline)
    {
        host.dispatch(effEditIdle);
        shown = {parent.pixels(500, 10, 1, 1)[0], parent.pixels(500, 300, 1, 1)[0]};
        if (shown == expected)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(shown, expected);

    host.dispatch(effEditClose);
    EXPECT_EQ(parent.childCount(), 0);
    host.close();
    releaseBitmapCache();
}
