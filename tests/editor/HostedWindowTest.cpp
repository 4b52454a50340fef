// tessaphon.so in a host's window on a real X server, driven with a real pointer (xdotool) as a
// player drives it: the window shows what the headless editor renders, knobs, switches and the
// pitch wheel follow the pointer, option menus pop up as windows of their own, the bar's name
// fields take typed names, the support library's messages are windows, and the fold between
// the pages runs in real time. Screenshots are kept as PNG files.

#include "BChoice.h"
#include "BarLayout.h"
#include "BitmapTable.h"
#include "InstalledProduct.h"
#include "PanelFixture.h"
#include "PresetStoreFixture.h"
#include "Tessaphon.h"
#include "TessaphonOpenControlPanel.h"
#include "Tessaphonpanel.h"
#include "X11TestHost.h"
#include "XvfbServer.h"
#include "XvfbSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace
{
using layout::kClosedControlPanel;
using layout::kKeyboardPanelLayout;
using layout::kOpenControlPanel;
using std::chrono::milliseconds;

const layout::WidgetRow& rowOf(const layout::PanelLayout& panel, int id)
{
    for (int i = 0; i < panel.count; ++i)
        if (panel.rows[i].parameter == id)
            return panel.rows[i];
    ADD_FAILURE() << "no row for parameter " << id;
    return panel.rows[0];
}

std::string text(long v)
{
    return std::to_string(v);
}

std::vector<std::string> at(CPoint p)
{
    return {"mousemove", text(p.x), text(p.y)};
}

std::vector<std::string> clickAt(CPoint p)
{
    return {"mousemove", text(p.x), text(p.y), "sleep", "0.1", "click", "1"};
}

// Every pixel of the headless editor, as the window holds them.
std::vector<unsigned int> headlessImage(PanelFixture& reference, int width, int height)
{
    reference.drawAll();
    reference.hostFrame().draw(); // the bar too, which is the host frame's own view
    std::vector<unsigned int> image;
    image.reserve(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.push_back(reference.pixel(CPoint(x, y)));
    return image;
}

long differences(const std::vector<unsigned int>& a, const std::vector<unsigned int>& b)
{
    if (a.size() != b.size())
        return -1;
    long count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i];
    return count;
}

std::vector<XScreenWindow> popUps(X11TestHost& host)
{
    std::vector<XScreenWindow> found;
    for (const XScreenWindow& w : host.otherWindows())
        if (w.popUp)
            found.push_back(w);
    return found;
}

std::vector<XScreenWindow> dialogs(X11TestHost& host)
{
    std::vector<XScreenWindow> found;
    for (const XScreenWindow& w : host.otherWindows())
        if (!w.popUp && !w.title.empty())
            found.push_back(w);
    return found;
}

// The centre of entry i of a pop-up menu (rows of 16 pixels below a one-pixel border).
CPoint entryOf(const XScreenWindow& menu, int i)
{
    return CPoint(menu.x + 30, menu.y + 1 + 16 * i + 8);
}

// The dialog's one button: centred, 20 pixels above its bottom edge, 26 high.
CPoint buttonOf(const XScreenWindow& dialog)
{
    return CPoint(dialog.x + dialog.width / 2, dialog.y + dialog.height - 20 - 13);
}

// A store with a factory bank and a user bank, both with presets the tests can tell apart.
std::vector<StoreBank> hostedStore()
{
    return {
        {"Analog FACTORY", {{"Bass", {{"Fat"}, {"Thin"}}}}},
        {"Mine", {{"Leads", {{"Solo"}, {"Duet", "CUT_OFF 0.625\n"}}}}},
    };
}
} // namespace

class HostedWindow : public XvfbSuite<HostedWindow>
{
protected:
    friend class XvfbSuite<HostedWindow>;
    static std::vector<std::string> serverOptions() { return {"-screen", "0", "1280x1024x24"}; }
    void SetUp() override
    {
        XvfbSuite::SetUp();
        if (IsSkipped())
            return;
        PresetStoreFixture(product.installDir()).write(hostedStore());
    }

    // Opens the editor in a new host and waits until the window shows the closed page.
    std::unique_ptr<X11TestHost> openHost()
    {
        auto host = std::make_unique<X11TestHost>();
        EXPECT_TRUE(host->ready()) << host->error();
        if (!host->ready())
            return nullptr;
        EXPECT_TRUE(host->open());
        X11TestHost::waitFor([&] { return host->idleCount() > 3; });
        return host;
    }

    // Folds to the open page with a click on the closed panel's strip; true once it shows.
    static bool foldOpen(X11TestHost& host, PanelFixture& reference)
    {
        EXPECT_TRUE(X11TestHost::xdo(clickAt(PanelFixture::toWindow(kClosedControlPanel, 10, 69))));
        return foldOpenShown(host, reference,
                             std::chrono::steady_clock::now() + std::chrono::seconds(3));
    }

    // Whether the open page's first knob shows in the window by the deadline.
    static bool foldOpenShown(X11TestHost& host, PanelFixture& reference,
                              std::chrono::steady_clock::time_point deadline)
    {
        const layout::WidgetRow& row = kOpenControlPanel.rows[0];
        const int bitmap = layout::kKnobStyles[row.style].bitmap;
        const CPoint probe =
            reference.probePoint(bitmap, PanelFixture::toWindow(kOpenControlPanel, row.x, row.y));
        for (;;)
        {
            const unsigned int seen = host.pixel(probe.x, probe.y);
            for (int f = 0; f < layout::kKnobStyles[row.style].frameCount; ++f)
                if (seen == reference.probeColour(bitmap, f))
                    return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(milliseconds(10));
        }
    }

    InstalledProduct product;
};

TEST_F(HostedWindow, TheWindowShowsTheHeadlessRenderOnBothPages)
{
    auto host = openHost();
    ASSERT_NE(host, nullptr);
    const int w = host->width(), h = host->height();
    for (int page : {0, 1})
    {
        SCOPED_TRACE(page);
        PanelFixture reference(page);
        const std::vector<unsigned int> expected = headlessImage(reference, w, h);
        if (page == 1)
        {
            ASSERT_TRUE(foldOpen(*host, reference));
        }
        long differing = -1;
        X11TestHost::waitFor(
            [&]
            {
                differing = differences(host->screenshot(), expected);
                return differing == 0;
            });
        const std::string name = page == 0 ? "hosted-closed-page" : "hosted-open-page";
        const std::string shot = host->saveScreenshot(name);
        EXPECT_EQ(differing, 0) << "screenshot " << shot << ", headless "
                                << X11TestHost::savePng(expected, w, h, name + "-headless");
        EXPECT_FALSE(shot.empty());
    }
}

TEST_F(HostedWindow, KnobsSwitchesAndTheWheelFollowTheRealPointer)
{
    auto host = openHost();
    ASSERT_NE(host, nullptr);
    PanelFixture reference(0);

    // The cutoff knob dragged 64 pixels up: a quarter to three quarters, its new frame shown.
    host->setParameter(26, 0.25f);
    const layout::WidgetRow& cutoff = rowOf(kClosedControlPanel, 26);
    const CPoint knob = PanelFixture::centre(kClosedControlPanel, cutoff);
    std::vector<std::string> drag = at(knob);
    drag.insert(drag.end(), {"sleep", "0.1", "mousedown", "1", "sleep", "0.1"});
    for (int step = 8; step <= 64; step += 8)
        drag.insert(drag.end(), {"mousemove", text(knob.x), text(knob.y - step), "sleep", "0.03"});
    drag.insert(drag.end(), {"sleep", "0.1", "mouseup", "1"});
    ASSERT_TRUE(X11TestHost::xdo(drag));
    X11TestHost::waitFor([&] { return host->parameter(26) != 0.25f; });
    EXPECT_NEAR(host->parameter(26), 0.75f, 1e-3f);
    reference.instrument().setParameter(26, host->parameter(26));
    reference.idle();
    const int bitmap = layout::kKnobStyles[cutoff.style].bitmap;
    const CPoint probe = reference.probePoint(
        bitmap, PanelFixture::toWindow(kClosedControlPanel, cutoff.x, cutoff.y));
    const unsigned int wanted = reference.pixel(probe);
    EXPECT_TRUE(X11TestHost::waitFor(
        [&] { return host->screenshot()[size_t(probe.y * host->width() + probe.x)] == wanted; }))
        << "the knob's probe point does not show its frame for 0.75";
    bool isFrameColour = false;
    for (int f = 0; f < layout::kKnobStyles[cutoff.style].frameCount; ++f)
        isFrameColour = isFrameColour || wanted == reference.probeColour(bitmap, f);
    EXPECT_TRUE(isFrameColour);

    // A click on a switch toggles its parameter as the same click does headless.
    const CPoint osc3 = PanelFixture::centre(kClosedControlPanel, rowOf(kClosedControlPanel, 136));
    const float before = host->parameter(136);
    reference.instrument().setParameter(136, before);
    reference.click(osc3);
    const float expected = reference.instrument().getParameter(136);
    ASSERT_NE(expected, before);
    ASSERT_TRUE(X11TestHost::xdo(clickAt(osc3)));
    X11TestHost::waitFor([&] { return host->parameter(136) != before; });
    EXPECT_EQ(host->parameter(136), expected);

    // The pitch wheel dragged down moves on the screen, and let go springs back to the middle.
    const layout::WidgetRow& wheelRow = rowOf(kKeyboardPanelLayout, 12);
    const CPoint wheel = PanelFixture::centre(kKeyboardPanelLayout, wheelRow);
    const CPoint corner = PanelFixture::toWindow(kKeyboardPanelLayout, wheelRow.x, wheelRow.y);
    auto wheelPixels = [&]
    {
        const std::vector<unsigned int> shot = host->screenshot();
        std::vector<unsigned int> area;
        for (int y = corner.y; y < corner.y + wheelRow.height; ++y)
            for (int x = corner.x; x < corner.x + wheelRow.width; ++x)
                area.push_back(shot[size_t(y * host->width() + x)]);
        return area;
    };
    const std::vector<unsigned int> atRest = wheelPixels();
    std::vector<std::string> bend = at(wheel);
    bend.insert(bend.end(), {"sleep", "0.1", "mousedown", "1", "sleep", "0.05", "mousemove",
                             text(wheel.x), text(wheel.y + 30), "sleep", "0.1"});
    const bool bent = X11TestHost::xdo(bend);
    // The editor's thread is inside the wheel's drag: the screen shows the wheel moved.
    const bool moved = X11TestHost::waitFor([&] { return wheelPixels() != atRest; });
    ASSERT_TRUE(X11TestHost::xdo({"mouseup", "1"}));
    ASSERT_TRUE(bent);
    EXPECT_TRUE(moved) << "the wheel did not move under the pointer";
    EXPECT_TRUE(X11TestHost::waitFor([&] { return host->parameter(12) == 0.5f; }));
    EXPECT_TRUE(X11TestHost::waitFor([&] { return wheelPixels() == atRest; }));
}

TEST_F(HostedWindow, OptionMenusPopUpAsWindowsAndAnswerTheClickOrEscape)
{
    auto host = openHost();
    ASSERT_NE(host, nullptr);
    PanelFixture reference(1);
    ASSERT_TRUE(foldOpen(*host, reference));
    host->setParameter(119, 1.0f); // the matrix's slots on

    // Slot 1's source list: a pop-up window at the list's own place; "Lfo" chosen.
    const layout::WidgetRow& source = rowOf(kOpenControlPanel, 153);
    const CPoint list = PanelFixture::centre(kOpenControlPanel, source);
    ASSERT_TRUE(X11TestHost::xdo(clickAt(list)));
    std::vector<XScreenWindow> menus;
    ASSERT_TRUE(X11TestHost::waitFor([&] { return !(menus = popUps(*host)).empty(); }))
        << "no menu window";
    const CPoint corner = PanelFixture::toWindow(kOpenControlPanel, source.x, source.y);
    EXPECT_EQ(menus[0].x, corner.x);
    EXPECT_EQ(menus[0].y, corner.y);
    host->saveScreenCapture("hosted-source-menu");
    int lfo = -1;
    for (long i = 0; i < reference.root().getOpenPanel()->sourceList(1)->getMenu()->getNbEntries();
         ++i)
        if (std::string("Lfo") ==
            reference.root().getOpenPanel()->sourceList(1)->getMenu()->getEntry(i))
            lfo = int(i);
    ASSERT_GE(lfo, 0);
    ASSERT_TRUE(X11TestHost::xdo(clickAt(entryOf(menus[0], lfo))));
    EXPECT_TRUE(X11TestHost::waitFor([&] { return popUps(*host).empty(); }));
    EXPECT_TRUE(X11TestHost::waitFor([&] { return host->parameter(153) == 8.0f; }));
    host->saveScreenshot("hosted-source-lfo");

    // A second opening ended with Escape changes nothing.
    ASSERT_TRUE(X11TestHost::xdo(clickAt(list)));
    ASSERT_TRUE(X11TestHost::waitFor([&] { return !popUps(*host).empty(); }));
    ASSERT_TRUE(X11TestHost::xdo({"key", "Escape"}));
    EXPECT_TRUE(X11TestHost::waitFor([&] { return popUps(*host).empty(); }));
    EXPECT_EQ(host->parameter(153), 8.0f);
}

TEST_F(HostedWindow, ANameWithABlankAndTheLogoShowTheirMessagesAsWindows)
{
    auto host = openHost();
    ASSERT_NE(host, nullptr);
    // The user bank's first preset, chosen through the bank menu's sub-menus.
    const layout::BarControlRow* bank = nullptr;
    const layout::BarControlRow* presetName = nullptr;
    for (const layout::BarControlRow& row : layout::kBarControls)
    {
        if (row.tag == 120)
            bank = &row;
        if (row.tag == 5003)
            presetName = &row;
    }
    ASSERT_TRUE(bank != nullptr && presetName != nullptr);
    ASSERT_TRUE(X11TestHost::xdo(
        clickAt(CPoint((bank->left + bank->right) / 2, (bank->top + bank->bottom) / 2))));
    std::vector<XScreenWindow> menus;
    ASSERT_TRUE(X11TestHost::waitFor([&] { return !(menus = popUps(*host)).empty(); }));
    host->saveScreenCapture("hosted-bank-menu");
    // "Mine" (below "Analog" and a separator), then its sub-bank, then its second preset; each
    // level opens beside the last.
    ASSERT_TRUE(X11TestHost::xdo(at(entryOf(menus[0], 2))));
    ASSERT_TRUE(X11TestHost::waitFor([&] { return (menus = popUps(*host)).size() >= 2; }));
    ASSERT_TRUE(X11TestHost::xdo(at(entryOf(menus[1], 0))));
    ASSERT_TRUE(X11TestHost::waitFor([&] { return (menus = popUps(*host)).size() >= 3; }));
    host->saveScreenCapture("hosted-bank-sub-menus");
    ASSERT_TRUE(X11TestHost::xdo(clickAt(entryOf(menus[2], 1))));
    ASSERT_TRUE(X11TestHost::waitFor([&] { return popUps(*host).empty(); }));
    EXPECT_TRUE(X11TestHost::waitFor([&] { return host->parameter(26) == 0.625f; }))
        << "the preset chosen was not loaded";

    // A name with a blank typed into the preset's field: the message is a dialog window.
    const CPoint field((presetName->left + presetName->right) / 2,
                       (presetName->top + presetName->bottom) / 2);
    ASSERT_TRUE(X11TestHost::xdo(clickAt(field)));
    std::this_thread::sleep_for(milliseconds(150));
    ASSERT_TRUE(X11TestHost::xdo({"key", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "type",
                                  "--delay", "20", "Two words"}));
    std::this_thread::sleep_for(milliseconds(150));
    host->saveScreenshot("hosted-name-typed");
    ASSERT_TRUE(X11TestHost::xdo({"key", "Return"}));
    std::vector<XScreenWindow> shown;
    ASSERT_TRUE(X11TestHost::waitFor([&] { return !(shown = dialogs(*host)).empty(); }))
        << "no dialog window";
    EXPECT_EQ(shown[0].title, "Unable to rename");
    EXPECT_EQ(shown[0].message, "This name contains invalid characters");
    std::this_thread::sleep_for(milliseconds(100));
    X11TestHost::savePng(screenWindowPixels(shown[0].id), shown[0].width, shown[0].height,
                         "hosted-invalid-name-dialog");
    ASSERT_TRUE(X11TestHost::xdo(clickAt(buttonOf(shown[0]))));
    EXPECT_TRUE(X11TestHost::waitFor([&] { return dialogs(*host).empty(); }));

    // The logo zone opens the version box the same way.
    const layout::WidgetRow& logo = kKeyboardPanelLayout.rows[kKeyboardPanelLayout.count - 1];
    ASSERT_TRUE(X11TestHost::xdo(clickAt(PanelFixture::centre(kKeyboardPanelLayout, logo))));
    ASSERT_TRUE(X11TestHost::waitFor([&] { return !(shown = dialogs(*host)).empty(); }));
    EXPECT_EQ(shown[0].message.rfind("Version 1.6", 0), 0u) << shown[0].message;
    std::this_thread::sleep_for(milliseconds(100));
    X11TestHost::savePng(screenWindowPixels(shown[0].id), shown[0].width, shown[0].height,
                         "hosted-version-dialog");
    ASSERT_TRUE(X11TestHost::xdo(clickAt(buttonOf(shown[0]))));
    EXPECT_TRUE(X11TestHost::waitFor([&] { return dialogs(*host).empty(); }));
}

TEST_F(HostedWindow, TheFoldRunsThroughItsNineFramesInRealTime)
{
    auto host = openHost();
    ASSERT_NE(host, nullptr);
    PanelFixture reference(0);
    const CPoint probe = reference.probePoint(layout::kFirstFoldFrame,
                                              PanelFixture::toWindow(kClosedControlPanel, 0, 0));
    auto frameShown = [&](unsigned int seen)
    {
        for (int i = 0; i < layout::kFoldFrameCount; ++i)
            if (seen == reference.probeColour(layout::kFirstFoldFrame + i, 0))
                return i + 1;
        return 0;
    };
    const auto clicked = std::chrono::steady_clock::now();
    ASSERT_TRUE(X11TestHost::xdo({"mousemove", "10",
                                  text(PanelFixture::toWindow(kClosedControlPanel, 10, 69).y),
                                  "click", "1"}));
    // The probe pixel read about every 10 ms; a screenshot kept about every 50 ms.
    std::vector<int> frames;
    auto lastShot = clicked - milliseconds(100);
    int shots = 0;
    while (std::chrono::steady_clock::now() - clicked < std::chrono::milliseconds(1500))
    {
        const int frame = frameShown(host->pixel(probe.x, probe.y));
        if (frame != 0 && (frames.empty() || frames.back() != frame))
            frames.push_back(frame);
        if (std::chrono::steady_clock::now() - lastShot >= milliseconds(50) && frame != 0)
        {
            host->saveScreenshot("hosted-fold-" + std::to_string(++shots));
            lastShot = std::chrono::steady_clock::now();
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
    // The frames run in order from the first to the last. On a busy machine a late idle may
    // fall after a frame's time and show the next one, so every frame is not required.
    ASSERT_FALSE(frames.empty());
    std::string seen;
    for (int f : frames)
        seen += std::to_string(f) + " ";
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end())) << seen;
#if !defined(__SANITIZE_ADDRESS__)
    // Under the address sanitizer drawing is several times slower and the idles later still:
    // only the order holds there.
    EXPECT_EQ(frames.front(), 1) << seen;
    EXPECT_EQ(frames.back(), layout::kFoldFrameCount) << seen;
#endif
    EXPECT_TRUE(foldOpenShown(*host, reference, clicked + milliseconds(1100)));
}

TEST_F(HostedWindow, FiftyOpenAndCloseCyclesLeaveNoWindowBehind)
{
    auto host = std::make_unique<X11TestHost>();
    ASSERT_TRUE(host->ready()) << host->error();
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        ASSERT_TRUE(host->open()) << cycle;
        EXPECT_EQ(host->windowsBelow(), 1) << cycle;
        host->close();
        ASSERT_EQ(host->windowsBelow(), 0) << cycle;
    }
    EXPECT_TRUE(host->otherWindows().empty());
}
