// tessaphon.so's editor in a host's window on an X server of its own (Xvfb): the time from
// effEditOpen to the first complete frame on the screen, cold (the bitmaps decoded) and warm;
// one idle of an unchanged surface; one full redraw and present; and the time from a press sent
// to the editor's window until its pixels change, with the host idling every 50 ms.

#include "PanelLayout.h"
#include "X11TestHost.h"
#include "XvfbServer.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// effEditOpen, then idles until the window's pixel at (x, y) is no longer the host's black.
double openToFirstFrame(X11TestHost& host, int x, int y)
{
    double ms = -1;
    host.onEditorThread(
        [&](OfflineHost& h)
        {
            const auto start = Clock::now();
            h.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(host.windowId()));
            while (host.pixel(x, y) == 0 && msSince(start) < 5000)
                h.dispatch(effEditIdle);
            ms = msSince(start);
        },
        std::chrono::seconds(10));
    return ms;
}

unsigned long editorWindow(Display* d, unsigned long parent)
{
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    unsigned long child = 0;
    if (XQueryTree(d, parent, &root, &up, &children, &count) && count > 0)
        child = children[0];
    if (children != nullptr)
        XFree(children);
    return child;
}
} // namespace

int main()
{
    XvfbServer server({"-screen", "0", "1280x1024x24"});
    if (!server.started())
    {
        std::printf("editor window: no X server (%s)\n", server.failure().c_str());
        return 0;
    }
    X11TestHost host;
    if (!host.ready())
    {
        std::printf("editor window: %s\n", host.error().c_str());
        return 1;
    }
    const int probeX = host.width() - 20, probeY = host.height() - 20;
    const double cold = openToFirstFrame(host, probeX, probeY);
    host.onEditorThread([](OfflineHost& h) { h.dispatch(effEditClose); });
    host.screenshot(); // the child window gone: the host's black again
    const double warm = openToFirstFrame(host, probeX, probeY);

    constexpr int kIdles = 200;
    double idleMs = 0;
    host.onEditorThread(
        [&](OfflineHost& h)
        {
            const auto start = Clock::now();
            for (int i = 0; i < kIdles; ++i)
                h.dispatch(effEditIdle);
            idleMs = msSince(start) / kIdles;
        });

    // A full redraw: the window's whole area exposed, then the idle that reads it draws every
    // view and puts the image to the window.
    Display* d = XOpenDisplay(nullptr);
    const unsigned long child = editorWindow(d, host.windowId());
    constexpr int kRedraws = 20;
    double redrawMs = 0;
    for (int i = 0; i < kRedraws; ++i)
    {
        XClearArea(d, child, 0, 0, 0, 0, True);
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        host.onEditorThread(
            [&](OfflineHost& h)
            {
                const auto start = Clock::now();
                h.dispatch(effEditIdle);
                redrawMs += msSince(start);
            });
    }
    redrawMs /= kRedraws;

    // A press on the closed panel's OSC 3 switch sent to the editor's window, while the host
    // idles every 50 ms by itself: the time until the switch's pixels change.
    host.onEditorThread([&](OfflineHost& h) { h.dispatch(effEditClose); });
    host.open();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const layout::PanelLayout& panel = layout::kClosedControlPanel;
    const layout::WidgetRow* row = nullptr;
    for (int i = 0; i < panel.count; ++i)
        if (panel.rows[i].parameter == 136)
            row = &panel.rows[i];
    double pressMs = -1;
    if (row != nullptr)
    {
        const int x = row->x + row->width / 2, y = row->y + row->height / 2 + panel.backgroundTop;
        const unsigned int before = host.pixel(x, y - 4);
        XEvent press{};
        press.xbutton.type = ButtonPress;
        press.xbutton.window = child;
        press.xbutton.root = DefaultRootWindow(d);
        press.xbutton.x = x;
        press.xbutton.y = y;
        press.xbutton.button = Button1;
        press.xbutton.same_screen = True;
        const auto start = Clock::now();
        XSendEvent(d, editorWindow(d, host.windowId()), False, ButtonPressMask, &press);
        XSync(d, False);
        while (host.pixel(x, y - 4) == before && msSince(start) < 2000)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        pressMs = msSince(start);
    }
    XCloseDisplay(d);
    host.close();

    std::printf("editor window (%d x %d, Xvfb)\n", host.width(), host.height());
    std::printf("  effEditOpen to the first complete frame, cold   %8.2f ms\n", cold);
    std::printf("  effEditOpen to the first complete frame, warm   %8.2f ms\n", warm);
    std::printf("  one idle of an unchanged surface                %8.3f ms\n", idleMs);
    std::printf("  one full redraw and present                     %8.2f ms\n", redrawMs);
    std::printf("  press sent to changed pixels (idle every 50 ms) %8.2f ms\n", pressMs);
    return 0;
}
