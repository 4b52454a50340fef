#include "MessageWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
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
int countError(Display*, XErrorEvent*)
{
    ++gErrors;
    return 0;
}

void selectFont(cairo_t* cr, bool bold)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kFontSize);
}

double textWidth(cairo_t* cr, const std::string& text)
{
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

// The text in lines no wider than width: its own line breaks kept, words moved down.
std::vector<std::string> wrap(cairo_t* cr, const std::string& text, double width)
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
            if (!line.empty() && textWidth(cr, longer) > width)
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

struct Layout
{
    std::vector<std::string> lines;
    int height = 0;
    int buttonLeft = 0, buttonTop = 0;

    bool inButton(int x, int y) const
    {
        return x >= buttonLeft && x < buttonLeft + kButtonWidth && y >= buttonTop &&
               y < buttonTop + kButtonHeight;
    }
};

void paint(cairo_t* cr, const Layout& layout, const std::string& button, bool pressed)
{
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.92);
    cairo_paint(cr);
    selectFont(cr, false);
    cairo_set_source_rgb(cr, 0.08, 0.08, 0.08);
    for (size_t i = 0; i < layout.lines.size(); ++i)
    {
        cairo_move_to(cr, kMargin, kMargin + 13 + double(i) * kLineHeight);
        cairo_show_text(cr, layout.lines[i].c_str());
    }
    const double x = layout.buttonLeft + 0.5, y = layout.buttonTop + 0.5;
    cairo_rectangle(cr, x, y, kButtonWidth - 1, kButtonHeight - 1);
    if (pressed)
        cairo_set_source_rgb(cr, 0.78, 0.80, 0.84);
    else
        cairo_set_source_rgb(cr, 0.98, 0.98, 0.98);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.45, 0.47, 0.52);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    selectFont(cr, true);
    cairo_set_source_rgb(cr, 0.08, 0.08, 0.08);
    const double w = textWidth(cr, button);
    cairo_move_to(cr, layout.buttonLeft + (kButtonWidth - w) / 2,
                  layout.buttonTop + kButtonHeight / 2 + 5);
    cairo_show_text(cr, button.c_str());
    cairo_surface_flush(cairo_get_target(cr));
}

void setTextProperty(Display* display, Window window, const char* name, const std::string& value)
{
    const Atom property = XInternAtom(display, name, False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, property, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value.c_str()), int(value.size()));
}

bool isAnswerKey(XKeyEvent& event)
{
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
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(countError);

    const std::string titleText = title != nullptr ? title : "";
    const std::string bodyText = text != nullptr ? text : "";
    const std::string buttonText = button != nullptr && *button != '\0' ? button : "OK";
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);

    // The lines are measured on a scratch surface before the window's height is known.
    Layout layout;
    {
        cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        cairo_t* cr = cairo_create(scratch);
        selectFont(cr, false);
        layout.lines = wrap(cr, bodyText, kWidth - 2 * kMargin);
        cairo_destroy(cr);
        cairo_surface_destroy(scratch);
    }
    layout.buttonTop = kMargin + int(layout.lines.size()) * kLineHeight + 14;
    layout.buttonLeft = (kWidth - kButtonWidth) / 2;
    layout.height = layout.buttonTop + kButtonHeight + kMargin;

    const int left = std::max(0, (DisplayWidth(display, screen) - kWidth) / 2);
    const int top = std::max(0, (DisplayHeight(display, screen) - layout.height) / 3);
    XSetWindowAttributes set{};
    set.background_pixel = WhitePixel(display, screen);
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
    XSetWMProtocols(display, window, const_cast<Atom*>(&deleteWindow), 1);
    const Atom dialogType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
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
    XSync(display, False);

    cairo_surface_t* surface =
        cairo_xlib_surface_create(display, window, visual, kWidth, layout.height);
    cairo_t* cr = cairo_create(surface);

    // Modal: returns once the button is clicked, an answer key pressed, or the window closed.
    bool pressedOnButton = false;
    bool done = gErrors != 0;
    while (!done)
    {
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
            if (event.xexpose.count == 0)
                paint(cr, layout, buttonText, pressedOnButton);
            break;
        case ButtonPress:
            if (event.xbutton.button == Button1 &&
                layout.inButton(event.xbutton.x, event.xbutton.y))
            {
                pressedOnButton = true;
                paint(cr, layout, buttonText, true);
            }
            break;
        case ButtonRelease:
            if (event.xbutton.button == Button1 && pressedOnButton)
            {
                done = layout.inButton(event.xbutton.x, event.xbutton.y);
                pressedOnButton = false;
                paint(cr, layout, buttonText, false);
            }
            break;
        case KeyPress:
            done = isAnswerKey(event.xkey);
            break;
        case ClientMessage:
            done = Atom(event.xclient.data.l[0]) == deleteWindow;
            break;
        case DestroyNotify:
            done = true;
            break;
        default:
            break;
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    XDestroyWindow(display, window);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return true;
}
