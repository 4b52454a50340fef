#include "XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace
{
const char* const kXvfb = "/usr/bin/Xvfb";
const char* const kXdotool = "/usr/bin/xdotool";
} // namespace

XvfbServer::XvfbServer(const std::vector<std::string>& options)
{
    if (access(kXvfb, X_OK) != 0)
    {
        reason = std::string(kXvfb) + " is not installed";
        return;
    }
    if (const char* old = std::getenv("DISPLAY"))
    {
        hadDisplay = true;
        previousDisplay = old;
    }
    // -displayfd: the server takes the first free display number and writes it on its standard
    // output once it accepts connections.
    std::vector<std::string> command{kXvfb,        "-displayfd", "1",   "-screen", "0",
                                     "640x480x24", "-nolisten",  "tcp", "-noreset"};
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
    display = ":" + *number;
    setenv("DISPLAY", display.c_str(), 1);
}

XvfbServer::~XvfbServer()
{
    if (server)
        server->kill();
    if (hadDisplay)
        setenv("DISPLAY", previousDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

XTestWindow::XTestWindow(int width, int height)
{
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr)
        return;
    display = d;
    window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, width, height, 0, 0,
                                 WhitePixel(d, DefaultScreen(d)));
    XMapWindow(d, window);
    XSync(d, False);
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

std::vector<unsigned int> XTestWindow::pixels(int x, int y, int width, int height)
{
    std::vector<unsigned int> out;
    Display* d = static_cast<Display*>(display);
    XSync(d, False);
    XImage* image = XGetImage(d, window, x, y, width, height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return out;
    out.reserve(static_cast<size_t>(width * height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            out.push_back(static_cast<unsigned int>(XGetPixel(image, column, row)) & 0xFFFFFF);
    XDestroyImage(image);
    return out;
}

int XTestWindow::childCount()
{
    Display* d = static_cast<Display*>(display);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XSync(d, False);
    if (!XQueryTree(d, window, &root, &parent, &children, &count))
        return -1;
    if (children != nullptr)
        XFree(children);
    return static_cast<int>(count);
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
