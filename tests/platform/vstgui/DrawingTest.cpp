/*
 * Draws into small in-memory images and compares the result pixel by pixel with a rule. Most tests
 * start from a white image, draw, and leave the comparison to expectPixels, which takes the
 * expected colour as a function of x and y. Bitmaps get their content from a provider while they
 * are constructed, so a provider local to a test is set just before and removed just after. Fills
 * and blits stop before a rectangle's right and bottom, while insideBox includes its bounds, so
 * expected boxes end one lower than the rectangles drawn.
 */
#include "CBitmap.h"
#include "CDrawContext.h"
#include "CFrame.h"
#include "ImageTools.h"
#include "RecordingContext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

namespace
{
constexpr CColor kRed = {255, 0, 0, 255};
constexpr CColor kGreen = {0, 255, 0, 255};

// The clip is reset first, or pixels outside an earlier clip would keep their old colour. The fill
// colour is left white, so a caller that fills afterwards has to set its own.
void paintWhite(CDrawContext& context)
{
    context.resetClipRect();
    context.setFillColor(kWhiteCColor);
    context.fillRect(CRect(0, 0, context.getWidth(), context.getHeight()));
}

// A white image, drawing in red.
std::unique_ptr<CDrawContext> canvas(long width, long height)
{
    auto context = std::make_unique<CDrawContext>(nullptr, width, height);
    paintWhite(*context);
    context->setFillColor(kRed);
    context->setFrameColor(kRed);
    return context;
}

// Every pixel of the image against a rule; the first wrong one is reported with a dump.
void expectPixels(const CDrawContext& context, const std::string& name,
                  const std::function<CColor(long, long)>& expected)
{
    // Returns at the first wrong pixel, so a shifted shape gives one message and one dump instead
    // of thousands. ADD_FAILURE does not end the test, so the remaining cases still run.
    for (long y = 0; y < context.getHeight(); ++y)
        for (long x = 0; x < context.getWidth(); ++x)
        {
            const CColor want = expected(x, y), got = context.getPixel(x, y);
            if (want != got)
            {
                ADD_FAILURE() << name << ": pixel (" << x << ", " << y << ") is (" << int(got.red)
                              << ", " << int(got.green) << ", " << int(got.blue) << "), not ("
                              << int(want.red) << ", " << int(want.green) << ", " << int(want.blue)
                              << "); image " << dumpPng(context, name);
                return;
            }
        }
}

// All four bounds are inside. A fill of CRect(10, 20, 40, 60) is therefore expected as 10, 20, 39,
// 59.
bool insideBox(long x, long y, long left, long top, long right, long bottom)
{
    return x >= left && x <= right && y >= top && y <= bottom;
}

// A provider of bitmaps given pixel by pixel, for the cases the id skin cannot show.
struct PixelsProvider
{
    long width;
    long height;
    // One 0xAARRGGBB value per pixel, width * height of them: 0xFFFE00FF is red 254, green 0, blue
    // 255, fully opaque.
    std::vector<uint32_t> pixels;

    // The id is ignored, so any bitmap created while this provider is set gets the same pixels.
    static bool provide(void* user, long, CBitmapResource& resource)
    {
        const PixelsProvider* p = static_cast<const PixelsProvider*>(user);
        resource.width = p->width;
        resource.height = p->height;
        resource.pixels = p->pixels;
        return true;
    }
};
} // namespace

TEST(Drawing, ShapesCoverExactlyTheirPixels)
{
    struct Case
    {
        const char* name;
        std::function<void(CDrawContext&)> draw;
        std::function<bool(long, long)> covered;
    };
    // Outlines and fills treat the far edges differently: drawRect to 39, 59 colours column 39 and
    // row 59, while fillRect needs 40, 60 to cover the same box. Lines colour both their ends,
    // whichever way they are drawn.
    const Case cases[] = {
        {"outline of a 30 x 40 box", [](CDrawContext& c) { c.drawRect(CRect(10, 20, 39, 59)); },
         [](long x, long y)
         { return insideBox(x, y, 10, 20, 39, 59) && (x == 10 || x == 39 || y == 20 || y == 59); }},
        {"fill stops before right and bottom",
         [](CDrawContext& c) { c.fillRect(CRect(10, 20, 40, 60)); },
         [](long x, long y) { return insideBox(x, y, 10, 20, 39, 59); }},
        {"empty fill", [](CDrawContext& c) { c.fillRect(CRect(10, 20, 10, 60)); },
         [](long, long) { return false; }},
        {"horizontal line, both ends",
         [](CDrawContext& c)
         {
             c.moveTo(CPoint(5, 7));
             c.lineTo(CPoint(25, 7));
         },
         [](long x, long y) { return y == 7 && x >= 5 && x <= 25; }},
        {"vertical line, both ends",
         [](CDrawContext& c)
         {
             c.moveTo(CPoint(3, 30));
             c.lineTo(CPoint(3, 10));
         },
         [](long x, long y) { return x == 3 && y >= 10 && y <= 30; }},
        {"diagonal of a 12 x 12 box",
         [](CDrawContext& c)
         {
             c.moveTo(CPoint(40, 5));
             c.lineTo(CPoint(51, 16));
         },
         [](long x, long y) { return x - 40 == y - 5 && x >= 40 && x <= 51; }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A new image per case, so no shape can hide behind the pixels of the one before.
        std::unique_ptr<CDrawContext> image = canvas(60, 80);
        CDrawContext& context = *image;
        test.draw(context);
        expectPixels(context, test.name,
                     [&](long x, long y) { return test.covered(x, y) ? kRed : kWhiteCColor; });
    }
}

TEST(Drawing, KeyedBlitLeavesExactlyTheKeyColour)
{
    // Source: magenta, a near-magenta, and green.
    PixelsProvider source{3, 1, {0xFFFF00FF, 0xFFFE00FF, 0xFF00FF00}};
    setBitmapProvider(&PixelsProvider::provide, &source);
    CBitmap bitmap(1);
    // The bitmap took its pixels in its constructor. Removing the provider here keeps later
    // bitmaps from reaching for the local source after the test.
    setBitmapProvider(nullptr, nullptr);
    ASSERT_EQ(bitmap.getWidth(), 3);

    // One step of red away from the key. It must be drawn in both modes, which shows that the key
    // is matched exactly and not within a tolerance.
    const CColor nearMagenta = {254, 0, 255, 255};
    struct Case
    {
        const char* name;
        CBlitMode mode;
        CColor expected[3];
    };
    const Case cases[] = {
        {"keyed", CBlitMode::Transparent, {kRed, nearMagenta, kGreen}},
        {"opaque draws the original", CBlitMode::Opaque, {kMagentaCColor, nearMagenta, kGreen}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Two pixels wider than the bitmap, which lands on pixels 1 to 3, so pixels 0 and 4 show
        // whether the blit spills to either side. Where the key is left out, the red background
        // stays.
        CDrawContext context(nullptr, 5, 1);
        context.setFillColor(kRed);
        context.fillRect(CRect(0, 0, 5, 1));
        if (test.mode == CBlitMode::Transparent)
            bitmap.drawTransparent(&context, CRect(1, 0, 4, 1));
        else
            bitmap.draw(&context, CRect(1, 0, 4, 1));
        EXPECT_EQ(context.getPixel(0, 0), kRed);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(context.getPixel(1 + i, 0), test.expected[i]) << "pixel " << 1 + i;
        EXPECT_EQ(context.getPixel(4, 0), kRed);
    }
}

TEST(Drawing, AlphaBlendMixesByTheGivenAlpha)
{
    PixelsProvider black{4, 4, std::vector<uint32_t>(16, 0xFF000000)};
    setBitmapProvider(&PixelsProvider::provide, &black);
    CBitmap bitmap(1);
    setBitmapProvider(nullptr, nullptr);

    for (int alpha : {255, 128})
    {
        SCOPED_TRACE(alpha);
        CDrawContext context(nullptr, 4, 4);
        paintWhite(context);
        bitmap.drawAlphaBlend(&context, CRect(0, 0, 4, 4), CPoint(0, 0),
                              static_cast<unsigned char>(alpha));
        for (long y = 0; y < 4; ++y)
            for (long x = 0; x < 4; ++x)
            {
                const CColor p = context.getPixel(x, y);
                for (int channel : {p.red, p.green, p.blue})
                {
                    // Black at full alpha replaces white entirely. At 128 the white keeps 255 *
                    // (255 - 128) / 255 = 127; blending with a divisor of 256 gives 127.5, so 128
                    // is accepted as well.
                    if (alpha == 255)
                        EXPECT_EQ(channel, 0);
                    else
                        EXPECT_TRUE(channel == 127 || channel == 128) << channel;
                }
            }
    }
}

TEST(Drawing, SourceOffsetSelectsTheFilmstripFrame)
{
    IdSkin skin;
    skin.add(1234, 8, 5, 6);
    CBitmap strip(1234);
    // The frames are stacked downwards: 6 frames of 5 rows make 30.
    ASSERT_EQ(strip.getHeight(), 30);
    CDrawContext context(nullptr, 30, 30);
    paintWhite(context);
    // An offset of 3 * 5 = 15 rows starts at frame 3. The target is 5 rows high, so nothing of
    // frame 4 may appear; it covers x 10 to 17 and y 10 to 14.
    strip.draw(&context, CRect(10, 10, 18, 15), CPoint(0, 3 * 5));
    expectPixels(context, "frame 3",
                 [](long x, long y) {
                     return insideBox(x, y, 10, 10, 17, 14) ? IdSkin::colourOf(1234, 3)
                                                            : kWhiteCColor;
                 });
    EXPECT_EQ(IdSkin::decode(context.getPixel(12, 12)).frame, 3);
}

TEST(Drawing, UnknownBitmapIsEmptyAndDrawsNothing)
{
    // Nothing is added to the skin, so it has no bitmap for the id asked for.
    IdSkin skin;
    CBitmap missing(4242);
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_EQ(missing.getWidth(), 0);
    EXPECT_EQ(missing.getHeight(), 0);
    CDrawContext context(nullptr, 10, 10);
    paintWhite(context);
    // Both ways of drawing must cope with a bitmap of no size and leave the image white.
    missing.draw(&context, CRect(0, 0, 10, 10));
    missing.drawTransparent(&context, CRect(0, 0, 10, 10));
    expectPixels(context, "missing bitmap", [](long, long) { return kWhiteCColor; });
}

TEST(Drawing, PngResourcesDecodeToTheirPixels)
{
    // A PNG written from an image, handed back by the provider as bytes.
    CDrawContext original(nullptr, 6, 4);
    original.setFillColor(kGreen);
    original.fillRect(CRect(0, 0, 6, 4));
    original.setFillColor(kMagentaCColor);
    // Colours x 2 to 3 and y 1 to 2, the hole that the keyed draw below has to leave.
    original.fillRect(CRect(2, 1, 4, 3));
    const std::string path = dumpPng(original, "png-resource");
    ASSERT_FALSE(path.empty());
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration. The vector must live until both bitmaps are made, because the provider hands
    // out its address.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    struct Png
    {
        const std::vector<unsigned char>* bytes;
        static bool provide(void* user, long id, CBitmapResource& resource)
        {
            const auto* data = static_cast<Png*>(user)->bytes;
            resource.png = data->data();
            resource.pngSize = id == 7 ? data->size() : data->size() / 2; // 8: truncated
            return true;
        }
    } png{&bytes};
    setBitmapProvider(&Png::provide, &png);
    CBitmap bitmap(7);
    CBitmap truncated(8);
    setBitmapProvider(nullptr, nullptr);
    // The bytes are in memory by now, so the dumped file is no longer needed.
    std::remove(path.c_str());

    ASSERT_EQ(bitmap.getWidth(), 6);
    ASSERT_EQ(bitmap.getHeight(), 4);
    // Half a PNG must count as not loaded, not as a partly filled image.
    EXPECT_FALSE(truncated.isLoaded());
    CDrawContext context(nullptr, 6, 4);
    paintWhite(context);
    bitmap.drawTransparent(&context, CRect(0, 0, 6, 4));
    expectPixels(context, "png keyed",
                 [](long x, long y)
                 { return insideBox(x, y, 2, 1, 3, 2) ? kWhiteCColor : kGreen; });
}

TEST(Drawing, NothingLeavesTheClip)
{
    IdSkin skin;
    skin.add(500, 60, 60, 1);
    CBitmap bitmap(500);
    struct Case
    {
        const char* name;
        std::function<void(CDrawContext&)> draw;
    };
    // The bitmap cases hold a reference to the bitmap above, which has to outlive them. Several
    // shapes reach past the image as well as the clip, such as the fill from -5 to 100.
    const Case cases[] = {
        {"fill", [](CDrawContext& c) { c.fillRect(CRect(-5, -5, 100, 100)); }},
        {"outline", [](CDrawContext& c) { c.drawRect(CRect(10, 20, 30, 30)); }},
        {"line",
         [](CDrawContext& c)
         {
             c.moveTo(CPoint(0, 0));
             c.lineTo(CPoint(59, 59));
         }},
        {"bitmap", [&](CDrawContext& c) { bitmap.draw(&c, CRect(0, 0, 60, 60)); }},
        {"keyed bitmap", [&](CDrawContext& c) { bitmap.drawTransparent(&c, CRect(0, 0, 60, 60)); }},
        {"alpha bitmap", [&](CDrawContext& c) { bitmap.drawAlphaBlend(&c, CRect(0, 0, 60, 60)); }},
        {"text",
         [](CDrawContext& c)
         {
             c.setFont(kNormalFont, 40, kBoldFace);
             c.drawString("WWWWWW", CRect(0, 0, 60, 60), true, kCenterText);
         }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::unique_ptr<CDrawContext> image = canvas(60, 60);
        CDrawContext& context = *image;
        // The canvas sets only the fill and frame colours, so text needs a colour of its own that
        // differs from white.
        context.setFontColor(kGreen);
        // Clip in view coordinates under an offset, as containers draw.
        context.setOffset(CPoint(4, 2));
        // The offset moves the clip too: 16 + 4 and 18 + 2 put its corner at 20, 20, and 36 + 4
        // and 38 + 2 end it before 40, 40. The pixels that may change are therefore 20 to 39 both
        // ways.
        context.setClipRect(CRect(16, 18, 36, 38));
        test.draw(context);
        context.setOffset(CPoint(0, 0));
        // Without this, a case that draws nothing at all would pass.
        bool changedInside = false;
        for (long y = 0; y < 60; ++y)
            for (long x = 0; x < 60; ++x)
            {
                const bool inside = insideBox(x, y, 20, 20, 39, 39);
                const bool white = context.getPixel(x, y) == kWhiteCColor;
                changedInside = changedInside || (inside && !white);
                if (!inside && !white)
                {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") outside the clip; image "
                                  << dumpPng(context, std::string("clip-") + test.name);
                    // Ends the outer loop as the break ends the inner one, so a case reports only
                    // its first stray pixel.
                    y = 60;
                    break;
                }
            }
        EXPECT_TRUE(changedInside);
    }
}

TEST(Drawing, TextStaysInItsRectangleAndIsLogged)
{
    CFrame frame(CRect(0, 0, 120, 40), nullptr, nullptr);
    RecordingContext log;
    frame.setDrawObserver(&log);
    // Created for the frame, because the observer that logs the text is set on the frame.
    COffscreenContext context(&frame, 120, 40, kWhiteCColor);
    const CColor colour = {20, 40, 200, 255};
    const CRect rect(10, 8, 70, 24);

    struct Case
    {
        const char* text;
        long font;
        long size;
        long style;
        CHoriTxtAlign align;
    };
    const Case cases[] = {
        {"Lfo -> CutOff", kNormalFontSmall, 12, kPlainFace, kLeftText},
        {"Learning...", kNormalFontSmall, 12, kBoldFace, kCenterText},
        {"A text far too wide for its box", kNormalFont, 12, kPlainFace, kCenterText},
        {"Right", kNormalFont, 11, kPlainFace, kRightText},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.text);
        paintWhite(context);
        log.clear();
        context.setFontColor(colour);
        context.setFont(test.font, test.size, test.style);
        context.drawString(test.text, rect, false, test.align);

        // Both start outside the 120 pixels of the image. If no ink is found, inkRight stays -1,
        // below inkLeft, and the ASSERT_GE after the loops stops the test.
        long inkLeft = 1000, inkRight = -1;
        for (long y = 0; y < 40; ++y)
            for (long x = 0; x < 120; ++x)
                if (context.getPixel(x, y) != kWhiteCColor)
                {
                    EXPECT_TRUE(rect.pointInside(CPoint(x, y)))
                        << "ink at (" << x << ", " << y << "); image "
                        << dumpPng(context, "text-outside");
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
        ASSERT_GE(inkRight, inkLeft) << "no text drawn";
        // The slack allows for the blank edge of a letter: left-aligned ink must begin by x 12,
        // right-aligned ink must reach x 67, and the middle of centred ink must lie within 3 of x
        // 40. The text too wide for its box is centred, so it has to be cut evenly on both sides.
        if (test.align == kLeftText)
        {
            EXPECT_LE(inkLeft, rect.left + 2);
        }
        else if (test.align == kRightText)
        {
            EXPECT_GE(inkRight, rect.right - 3);
        }
        else
        {
            EXPECT_NEAR((inkLeft + inkRight) / 2.0, (rect.left + rect.right) / 2.0, 3.0);
        }

        // One drawString makes one record, with the whole text even where the box cuts it off, and
        // with the rectangle as it was passed in.
        ASSERT_EQ(log.texts.size(), 1u);
        const CTextRecord& record = log.texts[0];
        EXPECT_EQ(record.text, test.text);
        EXPECT_EQ(record.fontId, test.font);
        EXPECT_EQ(record.fontSize, test.size);
        EXPECT_EQ(record.fontStyle, test.style);
        EXPECT_EQ(record.color, colour);
        EXPECT_EQ(record.rect, rect);
        EXPECT_EQ(record.align, test.align);
    }
}

TEST(Drawing, CopyFromPutsTheAreaAtTheSourceOffset)
{
    IdSkin skin;
    skin.add(300, 20, 10, 2);
    CBitmap strip(300);
    COffscreenContext offscreen(nullptr, 20, 20, kBlackCColor);
    // Fills the offscreen image with both frames: frame 0 in rows 0 to 9, frame 1 in rows 10 to
    // 19.
    strip.draw(&offscreen, CRect(0, 0, 20, 20));
    CDrawContext screen(nullptr, 40, 40);
    paintWhite(screen);
    screen.setOffset(CPoint(5, 5)); // the destination in view coordinates
    // The screen's offset moves the destination from 10, 10 to 15, 15, so 20 by 10 pixels end at
    // 34, 24. The source point is not moved by it: row 10 is where frame 1 begins.
    offscreen.copyFrom(&screen, CRect(10, 10, 30, 20), CPoint(0, 10));
    screen.setOffset(CPoint(0, 0));
    expectPixels(screen, "copy",
                 [](long x, long y) {
                     return insideBox(x, y, 15, 15, 34, 24) ? IdSkin::colourOf(300, 1)
                                                            : kWhiteCColor;
                 });
}
