/*
 * Puts a question in a fixed-size X11 window and blocks until it is answered. The event loop in
 * askInWindow redraws through draw and drawButton and tests clicks with inside, all from the same
 * button constants, so the picture and the hit areas move together. Each call uses a display
 * connection of its own and keeps nothing for the next.
 */
#include "QuestionWindow.h"

#include "Dolvect.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstring>
#include <string>

namespace
{
constexpr int kWidth = 420;
constexpr int kHeight = 110;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 26;
constexpr int kButtonTop = 68;
// The buttons stand either side of the middle, 20 pixels apart: OK takes x 110 to 199 and Cancel
// starts at 220.
constexpr int kOkLeft = kWidth / 2 - kButtonWidth - 10;
constexpr int kCancelLeft = kWidth / 2 + 10;

bool inside(int x, int y, int left)
{
    return x >= left && x < left + kButtonWidth && y >= kButtonTop &&
           y < kButtonTop + kButtonHeight;
}

void drawButton(Display* display, Window window, GC gc, int left, const char* label)
{
    XDrawRectangle(display, window, gc, left, kButtonTop, kButtonWidth, kButtonHeight);
    const int length = static_cast<int>(std::strlen(label));
    // Centres the label by reckoning 6 pixels a character, without measuring the font: "Cancel"
    // starts at 220 + 45 - 18 = 247.
    XDrawString(display, window, gc, left + kButtonWidth / 2 - 3 * length, kButtonTop + 17, label,
                length);
}

void draw(Display* display, Window window, GC gc, const std::string& text)
{
    XClearWindow(display, window);
    XDrawString(display, window, gc, 16, 32, text.c_str(), static_cast<int>(text.size()));
    drawButton(display, window, gc, kOkLeft, "OK");
    drawButton(display, window, gc, kCancelLeft, "Cancel");
    XFlush(display);
}
} // namespace

int askInWindow(const char* title, const char* text)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return kDolvectFailed;
    const int screen = DefaultScreen(display);
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWidth, kHeight, 1,
                            BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, title != nullptr ? title : "");
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = kWidth;
    hints.min_height = hints.max_height = kHeight;
    XSetWMNormalHints(display, window, &hints);
    // Has the window manager send a message on closing; without it, the manager would usually cut
    // the connection and Xlib would end the process.
    Atom closing = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &closing, 1);
    // Selected before the window is mapped, so that the first Expose, which draws the content, is
    // not missed.
    XSelectInput(display, window, ExposureMask | ButtonReleaseMask | KeyPressMask);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, BlackPixel(display, screen));
    XMapRaised(display, window);
    const std::string question = text != nullptr ? text : "";
    // Zero stands for no answer yet, so both answer constants must be nonzero or the loop would
    // keep waiting.
    int answer = 0;
    while (answer == 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        // The count is how many Expose events are still to follow, so one redraw at the last
        // serves the whole group.
        if (event.type == Expose && event.xexpose.count == 0)
            draw(display, window, gc, question);
        else if (event.type == ButtonRelease && event.xbutton.button == Button1)
        {
            if (inside(event.xbutton.x, event.xbutton.y, kOkLeft))
                answer = kDolvectAnswerOk;
            else if (inside(event.xbutton.x, event.xbutton.y, kCancelLeft))
                answer = kDolvectAnswerCancel;
        }
        else if (event.type == KeyPress)
        {
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            if (key == XK_Return || key == XK_KP_Enter)
                answer = kDolvectAnswerOk;
            else if (key == XK_Escape)
                answer = kDolvectAnswerCancel;
        }
        else if (event.type == ClientMessage &&
                 static_cast<Atom>(event.xclient.data.l[0]) == closing)
            answer = kDolvectAnswerCancel;
    }
    // The GC and the window are released through the connection, so it is closed last.
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return answer;
}
