#pragma once

// An X server of the test's own: Xvfb on a display number it picks itself, started once and
// stopped when the object goes; DISPLAY points at it meanwhile. Every wait is bounded. Also the
// few X requests tests make of their own: a parent window, its pixels, its children.

#include "ChildProcess.h"

#include <memory>
#include <string>
#include <vector>

class XvfbServer
{
public:
    // started() tells whether it came up within a few seconds; options go to the server (e.g.
    // "-extension", "MIT-SHM" to leave shared memory out; "-screen", "0", "1280x1024x24" for a
    // larger screen than the 640 x 480 one).
    explicit XvfbServer(const std::vector<std::string>& options = {});
    ~XvfbServer();

    bool started() const { return !display.empty(); }
    const std::string& displayName() const { return display; }
    const std::string& failure() const { return reason; }

private:
    std::unique_ptr<ChildProcess> server;
    std::string display;
    std::string reason;
    std::string previousDisplay;
    bool hadDisplay = false;
};

// A top-level window on the test's server, mapped at (0, 0) of the screen.
class XTestWindow
{
public:
    XTestWindow(int width, int height);
    ~XTestWindow();
    XTestWindow(const XTestWindow&) = delete;
    XTestWindow& operator=(const XTestWindow&) = delete;

    bool valid() const { return window != 0; }
    unsigned long id() const { return window; }
    void* handle() const { return reinterpret_cast<void*>(window); }
    // The window's pixels (children included) as 0x00RRGGBB words, rows packed.
    std::vector<unsigned int> pixels(int x, int y, int width, int height);
    int childCount();
    // The keys that reached this window since the last call, in order: the key's symbol, as a
    // negative number for a release.
    std::vector<long> keysHeard();
    // Gives this window the keyboard; the window that has it (0 for none or the pointer's root).
    void takeKeyFocus();
    unsigned long keyFocus();

private:
    void* display = nullptr;
    unsigned long window = 0;
};

// A window mapped at the top of the screen's tree (a top-level window, a pop-up).
struct XScreenWindow
{
    unsigned long id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool popUp = false;  // override-redirect: a menu's
    std::string title;   // WM_NAME
    std::string message; // the support library's message text, for its dialogs
};
// The mapped windows at the top of the screen's tree, but except, bottom of the stack first.
std::vector<XScreenWindow> screenWindows(unsigned long except = 0);

// A window's pixels, its children included, as 0x00RRGGBB words, rows packed; empty when it
// cannot be read.
std::vector<unsigned int> screenWindowPixels(unsigned long window);

// The number of open file descriptors of this process (an X connection is one).
int openDescriptorCount();

// Runs xdotool with the arguments on the test's server; the process to wait for.
std::unique_ptr<ChildProcess> startXdotool(const std::vector<std::string>& arguments);
