#pragma once

// The editor's arrangement for the tree's tests: a headless host frame 1016 x 700, the toolkit
// frame at (0, 27) in it and a grey root panel 1016 x 673 hanging in the frame. The host frame
// owns the toolkit frame, which owns the root.

#include "BFrame.h"
#include "BPanel.h"
#include "ProbeComponent.h"

constexpr CColor kRed = {255, 0, 0, 255};
constexpr CColor kGrey = {128, 128, 128, 255};
constexpr CColor kBlue = {0, 0, 255, 255};
constexpr CColor kGreen = {0, 255, 0, 255};

// A panel that paints its background grey.
class GreyPanel : public BPanel
{
public:
    GreyPanel(int x, int y, int width, int height) : BPanel(nullptr, nullptr)
    {
        setBounds(x, y, width, height);
    }
    void drawBackground(CDrawContext* context, const CRect& dest, const CPoint&, int) override
    {
        ++backgrounds;
        context->setFillColor(kGrey);
        context->fillRect(dest);
    }
    int backgrounds = 0;
};

// A pop-up window filled by one probe, hint or not, counting its openings and closings.
class ProbeWindow : public BWindow
{
public:
    ProbeWindow(const char* name, bool hint, int width = 192, int height = 30,
                CColor colour = kBlue)
        : fill(name, 0, 0, width, height, colour), hint(hint)
    {
        setBounds(0, 0, width, height);
        addChild(&fill);
    }
    bool isHint() override { return hint; }
    void onOpened() override { ++opened; }
    void onClosed() override { ++closed; }

    ProbeComponent fill;
    bool hint;
    int opened = 0;
    int closed = 0;
};

struct Surface
{
    Surface()
        : host(CRect(0, 0, 1016, 700), nullptr, nullptr),
          frame(new BFrame(CRect(0, 27, 1016, 700), nullptr, 0, CPoint(0, 0), &host)),
          root(new GreyPanel(0, 0, 1016, 673))
    {
        host.addView(frame);
        frame->setRootPanel(root);
    }
    // The frame draws as the host frame draws it on an idle.
    void draw() { frame->redraw(); }
    // A pixel in root coordinates, as the screen shows it.
    CColor pixel(int x, int y) const { return host.getContext()->getPixel(x, y + 27); }

    CFrame host;
    BFrame* frame;
    GreyPanel* root;
};
