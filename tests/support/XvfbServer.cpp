/*
 * Runs a private X server as a child process for tests and reads back what is drawn and typed on
 * it. The server object has to come up first, because the helpers connect with
 * XOpenDisplay(nullptr), which follows the DISPLAY variable its constructor sets. XTestWindow
 * holds one connection for its lifetime, while the free functions that inspect windows open their
 * own and close it before returning. Both ways of reading pixels end in pixelsOf.
 */
#include "XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace
{
const char* const kXvfb = "/usr/bin/Xvfb";
const char* const kXdotool = "/usr/bin/xdotool";
} // namespace

// On each early return display stays empty and reason is filled in, so started() is false and
// failure() says why.
XvfbServer::XvfbServer(const std::vector<std::string>& options)
{
    if (access(kXvfb, X_OK) != 0)
    {
        reason = std::string(kXvfb) + " is not installed";
        return;
    }
    // Copied before setenv below replaces the variable, since the pointer from getenv need not
    // survive that call.
    if (const char* old = std::getenv("DISPLAY"))
    {
        hadDisplay = true;
        previousDisplay = old;
    }
    // -displayfd: the server takes the first free display number and writes it on its standard
    // output once it accepts connections.
    std::vector<std::string> command{kXvfb, "-displayfd", "1", "-nolisten", "tcp", "-noreset"};
    // A screen of the options' own, or a small one.
    if (std::find(options.begin(), options.end(), "-screen") == options.end())
        command.insert(command.end(), {"-screen", "0", "640x480x24"});
    // The caller's options follow the defaults: {"-extension", "MIT-SHM"} gives "... -noreset
    // -screen 0 640x480x24 -extension MIT-SHM".
    command.insert(command.end(), options.begin(), options.end());
    server = std::make_unique<ChildProcess>(command);
    if (!server->started())
    {
        reason = "Xvfb did not start";
        return;
    }
    const std::optional<std::string> number = server->readLine(std::chrono::seconds(10));
    if (!number || number->empty())
    {
        reason = "Xvfb gave no display number within 10 s";
        server->kill();
        return;
    }
    // A line "99" becomes ":99". Filling display comes last, once the server has answered, because
    // it is what turns started() true.
    display = ":" + *number;
    setenv("DISPLAY", display.c_str(), 1);
}

XvfbServer::~XvfbServer()
{
    // There is no child to stop when the constructor returned before creating one.
    if (server)
        server->kill();
    if (hadDisplay)
        setenv("DISPLAY", previousDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

// Without a connection window stays 0 and valid() is false. Callers must check that first, as the
// methods that talk to the server use display unchecked.
XTestWindow::XTestWindow(int width, int height)
{
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr)
        return;
    display = d;
    window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, width, height, 0, 0,
                                 WhitePixel(d, DefaultScreen(d)));
    // Selected before the window is mapped, so no key event can reach it unselected.
    XSelectInput(d, window, KeyPressMask | KeyReleaseMask);
    XMapWindow(d, window);
    XSync(d, False);
}

std::vector<long> XTestWindow::keysHeard()
{
    Display* d = static_cast<Display*>(display);
    std::vector<long> keys;
    // Waits until the server has handled earlier requests, which also brings the events it has
    // already sent into the local queue. The loop below then drains that queue without blocking.
    XSync(d, False);
    XEvent event;
    while (XCheckWindowEvent(d, window, KeyPressMask | KeyReleaseMask, &event))
    {
        // Index 0 is the key's unshifted symbol, so Shift+A also counts as "a": 97 when pressed,
        // -97 when released.
        const long symbol = static_cast<long>(XLookupKeysym(&event.xkey, 0));
        keys.push_back(event.type == KeyPress ? symbol : -symbol);
    }
    return keys;
}

void XTestWindow::takeKeyFocus()
{
    Display* d = static_cast<Display*>(display);
    // The server refuses the focus to a window that is not viewable, so this relies on the mapping
    // done in the constructor.
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
    XSync(d, False);
}

unsigned long XTestWindow::keyFocus()
{
    Display* d = static_cast<Display*>(display);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    // None is already 0, but PointerRoot is 1 and would otherwise pass for a window id.
    return focus == PointerRoot ? 0 : focus;
}

XTestWindow::~XTestWindow()
{
    if (display == nullptr)
        return;
    Display* d = static_cast<Display*>(display);
    if (window != 0)
        XDestroyWindow(d, window);
    XCloseDisplay(d);
}

namespace
{
std::vector<unsigned int> pixelsOf(Display* d, unsigned long window, int x, int y, int width,
                                   int height)
{
    std::vector<unsigned int> out;
    XSync(d, False);
    // The rectangle must lie within the window and on the screen; the server answers others with a
    // BadMatch error.
    XImage* image =
        XGetImage(d, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return out;
    out.reserve(static_cast<size_t>(width * height));
    // Row by row, so in a 10 pixel wide rectangle column 2 of row 1 lands at index 12. The mask
    // drops whatever lies above the 24 colour bits.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            out.push_back(static_cast<unsigned int>(XGetPixel(image, column, row)) & 0xFFFFFF);
    XDestroyImage(image);
    return out;
}
} // namespace

std::vector<unsigned int> XTestWindow::pixels(int x, int y, int width, int height)
{
    return pixelsOf(static_cast<Display*>(display), window, x, y, width, height);
}

std::vector<unsigned int> screenWindowPixels(unsigned long window)
{
    std::vector<unsigned int> out;
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr)
        return out;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(d, window, &attributes))
        out = pixelsOf(d, window, 0, 0, attributes.width, attributes.height);
    XCloseDisplay(d);
    return out;
}

int XTestWindow::childCount()
{
    Display* d = static_cast<Display*>(display);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XSync(d, False);
    // -1 marks a failed query, distinct from 0 for a window without children. Only direct children
    // count, not their descendants.
    if (!XQueryTree(d, window, &root, &parent, &children, &count))
        return -1;
    if (children != nullptr)
        XFree(children);
    return static_cast<int>(count);
}

namespace
{
std::string textProperty(Display* d, Window w, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // The length is in 32-bit units, so at most 16384 bytes are read and longer text is cut there.
    // A property that is not set also returns Success, and the text stays empty.
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 4096, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        data != nullptr)
    {
        // Only with 8-bit items does count equal the number of bytes.
        if (format == 8)
            text.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return text;
}

} // namespace

std::vector<XScreenWindow> screenWindows(unsigned long except)
{
    std::vector<XScreenWindow> found;
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr)
        return found;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
    {
        XCloseDisplay(d);
        return found;
    }
    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;
        // No window has the id 0, so the default for except leaves nothing out.
        if (children[i] == except || !XGetWindowAttributes(d, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        XScreenWindow w;
        w.id = children[i];
        w.x = attributes.x;
        w.y = attributes.y;
        w.width = attributes.width;
        w.height = attributes.height;
        w.popUp = attributes.override_redirect != 0;
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name != nullptr)
        {
            w.title = name;
            XFree(name);
        }
        w.message = textProperty(d, children[i], "_DOLVECT_MESSAGE_TEXT");
        found.push_back(w);
    }
    if (children != nullptr)
        XFree(children);
    XCloseDisplay(d);
    return found;
}

int openDescriptorCount()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd"))
    {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        closedir(dir);
        // With descriptors 0, 1 and 2 open, the listing shows four entries and the answer is 3.
        --count; // the listing's own descriptor
    }
    return count;
}

std::unique_ptr<ChildProcess> startXdotool(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command{kXdotool};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return std::make_unique<ChildProcess>(command);
}
