/*
 * Shows a message with one button in a plain Xlib window and blocks until it is dismissed.
 * showMessageWindow opens its own display connection, wraps the text into a Layout, creates the
 * window and runs an event loop that calls paint and Layout::inButton with the same coordinates.
 * It returns false, with nothing shown, when there is no display or no font, so the caller can
 * deliver the message another way. While it runs, countError stands in as the process's error
 * handler and gErrors holds its count; the previous handler is put back before returning.
 */
#include "MessageWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 380;
constexpr int kMargin = 20;
constexpr int kLineHeight = 18;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr double kFontSize = 13.0;

// Xlib's error handler is the process's: our requests run under one that only counts, so a
// window closed under us cannot end the host.
int gErrors = 0;
// Returning is what matters: Xlib's default handler ends the process, and the value returned here
// is ignored.
int countError(Display*, XErrorEvent*)
{
    ++gErrors;
    return 0;
}

double textWidth(XFontStruct* font, const std::string& text)
{
    return XTextWidth(font, text.c_str(), int(text.size()));
}

// The text in lines no wider than width: its own line breaks kept, words moved down.
std::vector<std::string> wrap(XFontStruct* font, const std::string& text, double width)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size())
    {
        // Without a further line break find gives npos, and min turns that into the end of the
        // text.
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string paragraph = text.substr(start, end - start);
        std::string line;
        size_t word = 0;
        while (word < paragraph.size())
        {
            const size_t next = std::min(paragraph.find(' ', word), paragraph.size());
            const std::string piece = paragraph.substr(word, next - word);
            const std::string longer = line.empty() ? piece : line + " " + piece;
            // The test for an empty line lets a word wider than the window stand on a line of its
            // own, unbroken; otherwise an empty line would be pushed before it.
            if (!line.empty() && textWidth(font, longer) > width)
            {
                lines.push_back(line);
                line = piece;
            }
            else
                line = longer;
            word = next + 1;
        }
        // Pushed even when empty, so blank lines survive: "a\n\nb" gives three lines, and an empty
        // text gives one.
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Positions in window pixels, worked out once before the window exists and then shared by drawing
// and by hit testing, so the two cannot disagree.
struct Layout
{
    std::vector<std::string> lines;
    int height = 0;
    int buttonLeft = 0, buttonTop = 0;

    bool inButton(int x, int y) const
    {
        // Right and bottom edges are outside: with the button at x 146 and 88 wide, 146 to 233 hit
        // and 234 misses.
        return x >= buttonLeft && x < buttonLeft + kButtonWidth && y >= buttonTop &&
               y < buttonTop + kButtonHeight;
    }
};

// The server's own fonts: a message window needs no font library in the process.
XFontStruct* loadFont(Display* display, bool bold)
{
    const char* const names[] = {bold ? "-*-dejavu sans-bold-r-normal--13-*-*-*-*-*-iso10646-1"
                                      : "-*-dejavu sans-medium-r-normal--13-*-*-*-*-*-iso10646-1",
                                 bold ? "-*-helvetica-bold-r-normal--12-*-*-*-*-*-*-*"
                                      : "-*-helvetica-medium-r-normal--12-*-*-*-*-*-*-*",
                                 "fixed"};
    // The first name the server can match wins. The caller owns the font and frees it with
    // XFreeFont; null means that no name matched.
    for (const char* name : names)
        if (XFontStruct* font = XLoadQueryFont(display, name))
            return font;
    return nullptr;
}

// Packs the channels as 0xRRGGBB, the usual pixel layout of 24-bit TrueColor: (237, 237, 235)
// gives 0xEDEDEB. Each must lie in 0 to 255, since nothing is masked.
unsigned long rgb(int r, int g, int b)
{
    return (unsigned long)((r << 16) | (g << 8) | b);
}

// Redraws the whole window, background first, so it can be called at any time without knowing what
// was drawn before.
void paint(Display* display, Window window, GC gc, XFontStruct* font, XFontStruct* bold,
           const Layout& layout, const std::string& button, bool pressed)
{
    XSetForeground(display, gc, rgb(237, 237, 235));
    XFillRectangle(display, window, gc, 0, 0, kWidth, unsigned(layout.height));
    XSetForeground(display, gc, rgb(20, 20, 20));
    XSetFont(display, gc, font->fid);
    // The y given to XDrawString is the baseline, not the top: the first line sits at 33, the
    // second at 51.
    for (size_t i = 0; i < layout.lines.size(); ++i)
        XDrawString(display, window, gc, kMargin, kMargin + 13 + int(i) * kLineHeight,
                    layout.lines[i].c_str(), int(layout.lines[i].size()));
    XSetForeground(display, gc, pressed ? rgb(199, 204, 214) : rgb(250, 250, 250));
    XFillRectangle(display, window, gc, layout.buttonLeft, layout.buttonTop, kButtonWidth,
                   kButtonHeight);
    XSetForeground(display, gc, rgb(115, 120, 133));
    // XDrawRectangle covers one pixel more than the width and height it is given, so one is taken
    // off to keep the outline on the button.
    XDrawRectangle(display, window, gc, layout.buttonLeft, layout.buttonTop, kButtonWidth - 1,
                   kButtonHeight - 1);
    XSetForeground(display, gc, rgb(20, 20, 20));
    XSetFont(display, gc, bold->fid);
    const int w = XTextWidth(bold, button.c_str(), int(button.size()));
    XDrawString(display, window, gc, layout.buttonLeft + (kButtonWidth - w) / 2,
                layout.buttonTop + kButtonHeight / 2 + 5, button.c_str(), int(button.size()));
    XFlush(display);
}

// The length is in bytes, without the closing zero, as format 8 wants it; an earlier value is
// replaced.
void setTextProperty(Display* display, Window window, const char* name, const std::string& value)
{
    const Atom property = XInternAtom(display, name, False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, property, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value.c_str()), int(value.size()));
}

bool isAnswerKey(XKeyEvent& event)
{
    // Index 0 is the key's symbol without Shift, so held modifiers do not change the result.
    const KeySym sym = XLookupKeysym(&event, 0);
    return sym == XK_Return || sym == XK_KP_Enter || sym == XK_Escape || sym == XK_space;
}
} // namespace

bool showMessageWindow(const char* title, const char* text, const char* button)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    gErrors = 0;
    // Installed before the first window request, since errors arrive later than the requests that
    // cause them.
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(countError);

    const std::string titleText = title != nullptr ? title : "";
    const std::string bodyText = text != nullptr ? text : "";
    // A missing or empty label becomes "OK", so the button is never blank.
    const std::string buttonText = button != nullptr && *button != '\0' ? button : "OK";
    const int screen = DefaultScreen(display);
    XFontStruct* font = loadFont(display, false);
    XFontStruct* bold = loadFont(display, true);
    if (font == nullptr || bold == nullptr)
    {
        if (font != nullptr)
            XFreeFont(display, font);
        if (bold != nullptr)
            XFreeFont(display, bold);
        XSetErrorHandler(previous);
        XCloseDisplay(display);
        return false; // no font to write the message with: it goes to stderr
    }

    Layout layout;
    layout.lines = wrap(font, bodyText, kWidth - 2 * kMargin);
    // One line of text gives a button top of 20 + 18 + 14 = 52 and a height of 52 + 26 + 20 = 98;
    // each further line adds 18 to both.
    layout.buttonTop = kMargin + int(layout.lines.size()) * kLineHeight + 14;
    layout.buttonLeft = (kWidth - kButtonWidth) / 2;
    layout.height = layout.buttonTop + kButtonHeight + kMargin;

    // Centred across, a third of the spare height from the top: 98 high on a 1920 by 1080 screen
    // gives 770 and 327. The lower bound of 0 keeps the corner visible on a small screen.
    const int left = std::max(0, (DisplayWidth(display, screen) - kWidth) / 2);
    const int top = std::max(0, (DisplayHeight(display, screen) - layout.height) / 3);
    XSetWindowAttributes set{};
    set.background_pixel = WhitePixel(display, screen);
    // Structure events are asked for because DestroyNotify, which ends the loop below, comes with
    // them.
    set.event_mask =
        ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | StructureNotifyMask;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), left, top, kWidth,
                                        unsigned(layout.height), 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWBackPixel | CWEventMask, &set);
    XStoreName(display, window, titleText.c_str());
    setTextProperty(display, window, "_NET_WM_NAME", titleText);
    // The message as a property too: read by assistive tools and by tests.
    setTextProperty(display, window, "_DOLVECT_MESSAGE_TEXT", bodyText);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    // With this protocol the window manager sends a message when the user closes the window.
    // Without it, it may cut the connection, which Xlib treats as fatal to the process.
    XSetWMProtocols(display, window, const_cast<Atom*>(&deleteWindow), 1);
    const Atom dialogType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    // Xlib takes format 32 data as an array of long, which matches the size of Atom, so its
    // address can be passed directly.
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dialogType), 1);
    // A fixed size: the layout does not stretch.
    XSizeHints hints{};
    hints.flags = PPosition | PMinSize | PMaxSize;
    hints.x = left;
    hints.y = top;
    hints.min_width = hints.max_width = kWidth;
    hints.min_height = hints.max_height = layout.height;
    XSetWMNormalHints(display, window, &hints);
    XMapRaised(display, window);
    // Waits until the server has handled everything so far, so that errors from creating the
    // window are counted before gErrors is read.
    XSync(display, False);

    GC gc = XCreateGC(display, window, 0, nullptr);

    // Modal: returns once the button is clicked, an answer key pressed, or the window closed.
    bool pressedOnButton = false;
    // After an error there may be no window and so no event to end the loop; it is then not
    // entered.
    bool done = gErrors != 0;
    while (!done)
    {
        // Xlib's own queue is checked first: events it has already read no longer make the socket
        // readable, and poll would sleep over them.
        if (XPending(display) == 0)
        {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            if (poll(&connection, 1, 200) < 0)
                break;
            if (XPending(display) == 0)
                continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type)
        {
        case Expose:
            // A count above 0 says that more expose events follow; painting on the last one avoids
            // repeated full redraws.
            if (event.xexpose.count == 0)
                paint(display, window, gc, font, bold, layout, buttonText, pressedOnButton);
            break;
        case ButtonPress:
            if (event.xbutton.button == Button1 &&
                layout.inButton(event.xbutton.x, event.xbutton.y))
            {
                // Pressing does not answer yet. The release decides, so the user can still drag
                // off the button to back out.
                pressedOnButton = true;
                paint(display, window, gc, font, bold, layout, buttonText, true);
            }
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1 && pressedOnButton)
            {
                // Released outside, the button is merely drawn as unpressed again and the loop
                // goes on.
                done = layout.inButton(event.xbutton.x, event.xbutton.y);
                pressedOnButton = false;
                paint(display, window, gc, font, bold, layout, buttonText, false);
            }
            break;
        case KeyPress:
            done = isAnswerKey(event.xkey);
            break;
        case ClientMessage:
            // Other protocol messages arrive as the same event type, so the atom is compared.
            done = Atom(event.xclient.data.l[0]) == deleteWindow;
            break;
        case DestroyNotify:
            done = true;
            break;
        default:
            break;
        }
    }
    XFreeGC(display, gc);
    XFreeFont(display, font);
    XFreeFont(display, bold);
    XDestroyWindow(display, window);
    // Destroying a window that is already gone raises an error. Syncing before the handler is
    // restored lets countError receive it, not the host's handler.
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return true;
}
