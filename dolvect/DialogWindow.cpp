#include "DialogWindow.h"

#include "Dolvect.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 380;
constexpr int kMargin = 20;
constexpr int kLineHeight = 18;
constexpr int kTextToButtons = 24;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kButtonSpacing = 12;
constexpr int kNoAnswer = 0;

struct Button
{
    std::string label;
    int answer;
};

// Xlib's error handler is the process's: our requests run under one that only counts, so a
// window closed under us cannot end the host.
int gErrors = 0;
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
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string paragraph = text.substr(start, end - start);
        std::string line;
        size_t word = 0;
        while (word < paragraph.size())
        {
            const size_t next = std::min(paragraph.find(' ', word), paragraph.size());
            const std::string piece = paragraph.substr(word, next - word);
            const std::string longer = line.empty() ? piece : line + " " + piece;
            if (!line.empty() && textWidth(font, longer) > width)
            {
                lines.push_back(line);
                line = piece;
            }
            else
                line = longer;
            word = next + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The text's lines above one row of buttons, centred across the window.
struct Layout
{
    std::vector<std::string> lines;
    int height = 0;
    int buttonTop = 0;
    std::vector<int> buttonLefts;

    Layout(XFontStruct* font, const std::string& text, size_t buttons)
        : lines(wrap(font, text, kWidth - 2 * kMargin))
    {
        buttonTop = kMargin + int(lines.size()) * kLineHeight + kTextToButtons;
        height = buttonTop + kButtonHeight + kMargin;
        const int row = int(buttons) * kButtonWidth + (int(buttons) - 1) * kButtonSpacing;
        for (size_t i = 0; i < buttons; ++i)
            buttonLefts.push_back((kWidth - row) / 2 + int(i) * (kButtonWidth + kButtonSpacing));
    }

    // The button under (x, y), or -1.
    int buttonAt(int x, int y) const
    {
        for (size_t i = 0; i < buttonLefts.size(); ++i)
            if (x >= buttonLefts[i] && x < buttonLefts[i] + kButtonWidth && y >= buttonTop &&
                y < buttonTop + kButtonHeight)
                return int(i);
        return -1;
    }
};

// The server's own fonts: a dialog window needs no font library in the process.
XFontStruct* loadFont(Display* display, bool bold)
{
    const char* const names[] = {bold ? "-*-dejavu sans-bold-r-normal--13-*-*-*-*-*-iso10646-1"
                                      : "-*-dejavu sans-medium-r-normal--13-*-*-*-*-*-iso10646-1",
                                 bold ? "-*-helvetica-bold-r-normal--12-*-*-*-*-*-*-*"
                                      : "-*-helvetica-medium-r-normal--12-*-*-*-*-*-*-*",
                                 "fixed"};
    for (const char* name : names)
        if (XFontStruct* font = XLoadQueryFont(display, name))
            return font;
    return nullptr;
}

unsigned long rgb(int r, int g, int b)
{
    return (unsigned long)((r << 16) | (g << 8) | b);
}

struct Painter
{
    Display* display;
    Window window;
    GC gc;
    XFontStruct* font;
    XFontStruct* bold;

    // The default button (the first) is ringed in the accent colour and lightly tinted.
    void button(const Layout& layout, size_t i, const std::string& label, bool pressed) const
    {
        const int left = layout.buttonLefts[i];
        const int top = layout.buttonTop;
        const bool isDefault = i == 0;
        XSetForeground(display, gc,
                       pressed     ? rgb(199, 204, 214)
                       : isDefault ? rgb(232, 239, 250)
                                   : rgb(250, 250, 250));
        XFillRectangle(display, window, gc, left, top, kButtonWidth, kButtonHeight);
        XSetForeground(display, gc, isDefault ? rgb(52, 101, 164) : rgb(115, 120, 133));
        XDrawRectangle(display, window, gc, left, top, kButtonWidth - 1, kButtonHeight - 1);
        if (isDefault)
            XDrawRectangle(display, window, gc, left + 1, top + 1, kButtonWidth - 3,
                           kButtonHeight - 3);
        XSetForeground(display, gc, rgb(20, 20, 20));
        XSetFont(display, gc, bold->fid);
        const int w = int(textWidth(bold, label));
        XDrawString(display, window, gc, left + (kButtonWidth - w) / 2, top + kButtonHeight / 2 + 5,
                    label.c_str(), int(label.size()));
    }

    void paint(const Layout& layout, const std::vector<Button>& buttons, int pressed) const
    {
        XSetForeground(display, gc, rgb(237, 237, 235));
        XFillRectangle(display, window, gc, 0, 0, kWidth, unsigned(layout.height));
        XSetForeground(display, gc, rgb(20, 20, 20));
        XSetFont(display, gc, font->fid);
        for (size_t i = 0; i < layout.lines.size(); ++i)
            XDrawString(display, window, gc, kMargin, kMargin + 13 + int(i) * kLineHeight,
                        layout.lines[i].c_str(), int(layout.lines[i].size()));
        for (size_t i = 0; i < buttons.size(); ++i)
            button(layout, i, buttons[i].label, int(i) == pressed);
        XFlush(display);
    }
};

void setTextProperty(Display* display, Window window, const char* name, const std::string& value)
{
    const Atom property = XInternAtom(display, name, False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, property, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value.c_str()), int(value.size()));
}

// A fixed-size dialog window centred across the screen, a third of the way down, mapped.
Window openWindow(Display* display, const std::string& title, const std::string& text,
                  const Layout& layout)
{
    const int screen = DefaultScreen(display);
    const int left = std::max(0, (DisplayWidth(display, screen) - kWidth) / 2);
    const int top = std::max(0, (DisplayHeight(display, screen) - layout.height) / 3);
    XSetWindowAttributes set{};
    set.background_pixel = WhitePixel(display, screen);
    set.event_mask =
        ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | StructureNotifyMask;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), left, top, kWidth,
                                        unsigned(layout.height), 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWBackPixel | CWEventMask, &set);
    XStoreName(display, window, title.c_str());
    setTextProperty(display, window, "_NET_WM_NAME", title);
    // The text as a property too: read by assistive tools and by tests.
    setTextProperty(display, window, "_DOLVECT_MESSAGE_TEXT", text);
    const Atom dialogType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dialogType), 1);
    XSizeHints hints{};
    hints.flags = PPosition | PMinSize | PMaxSize;
    hints.x = left;
    hints.y = top;
    hints.min_width = hints.max_width = kWidth;
    hints.min_height = hints.max_height = layout.height;
    XSetWMNormalHints(display, window, &hints);
    return window;
}

// Return presses the default button; Escape the last, which is Cancel where there are two.
int keyAnswer(XKeyEvent& event, const std::vector<Button>& buttons)
{
    const KeySym sym = XLookupKeysym(&event, 0);
    if (sym == XK_Return || sym == XK_KP_Enter)
        return buttons.front().answer;
    if (sym == XK_Escape)
        return buttons.back().answer;
    // Space dismisses a message; a question's yes comes only from Return or its button.
    if (sym == XK_space && buttons.size() == 1)
        return buttons.front().answer;
    return kNoAnswer;
}

// Shows the window modal until a button is pressed, an answer key typed or the window closed
// (the last button's answer, as is anything that goes wrong with the window); kDolvectFailed
// without a display or a font.
int runDialogWindow(const char* title, const char* text, const std::vector<Button>& buttons)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return kDolvectFailed;
    gErrors = 0;
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(countError);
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
        return kDolvectFailed;
    }

    const std::string textString = text != nullptr ? text : "";
    const Layout layout(font, textString, buttons.size());
    const Window window = openWindow(display, title != nullptr ? title : "", textString, layout);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    XMapRaised(display, window);
    XSync(display, False);
    const Painter painter{display, window, XCreateGC(display, window, 0, nullptr), font, bold};

    const int closed = buttons.back().answer;
    int answer = gErrors != 0 ? closed : kNoAnswer;
    int pressed = -1; // the button the pointer went down on
    while (answer == kNoAnswer)
    {
        if (XPending(display) == 0)
        {
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            if (poll(&connection, 1, 200) < 0)
            {
                answer = closed;
                break;
            }
            if (XPending(display) == 0)
                continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type)
        {
        case Expose:
            if (event.xexpose.count == 0)
                painter.paint(layout, buttons, pressed);
            break;
        case ButtonPress:
            if (event.xbutton.button == Button1)
            {
                pressed = layout.buttonAt(event.xbutton.x, event.xbutton.y);
                painter.paint(layout, buttons, pressed);
            }
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1 && pressed >= 0)
            {
                if (layout.buttonAt(event.xbutton.x, event.xbutton.y) == pressed)
                    answer = buttons[size_t(pressed)].answer;
                pressed = -1;
                painter.paint(layout, buttons, pressed);
            }
            break;
        case KeyPress:
            answer = keyAnswer(event.xkey, buttons);
            break;
        case ClientMessage:
            if (Atom(event.xclient.data.l[0]) == deleteWindow)
                answer = closed;
            break;
        case DestroyNotify:
            answer = closed;
            break;
        default:
            break;
        }
    }
    XFreeGC(display, painter.gc);
    XFreeFont(display, font);
    XFreeFont(display, bold);
    XDestroyWindow(display, window);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return answer;
}
} // namespace

bool showMessageWindow(const char* title, const char* text, const char* button)
{
    const std::string label = button != nullptr && *button != '\0' ? button : "OK";
    return runDialogWindow(title, text, {{label, kDolvectAnswerOk}}) != kDolvectFailed;
}

int askInWindow(const char* title, const char* text)
{
    return runDialogWindow(title, text,
                           {{"OK", kDolvectAnswerOk}, {"Cancel", kDolvectAnswerCancel}});
}
