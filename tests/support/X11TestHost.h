#pragma once

// A host of tessaphon.so on the tests' X server: a top-level window the editor's size, the
// module loaded through the offline host, and the editor opened with the window's id. Every
// call to the module runs on one thread of the host's own, the editor's user-interface thread,
// which sends effEditIdle every 50 ms while the editor is open; a menu or a dialog the editor
// runs keeps that thread inside its loop while the test drives the pointer with xdotool and
// looks at the screen from its own thread. Every wait is bounded.
//
//     X11TestHost host(noProductHost());
//     ASSERT_TRUE(host.ready()) << host.error();
//     ASSERT_TRUE(host.open());
//     host.xdo({"mousemove", "100", "200", "click", "1"});
//     host.saveScreenshot("hosted-closed-page");

#include "OfflineHost.h"
#include "XvfbServer.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A host that answers no product string (knobs then drag in a straight line).
HostAnswers noProductHost();

class X11TestHost
{
public:
    explicit X11TestHost(HostAnswers answers = noProductHost());
    ~X11TestHost(); // closes the editor, unloads the module, takes the window away
    X11TestHost(const X11TestHost&) = delete;
    X11TestHost& operator=(const X11TestHost&) = delete;

    bool ready() const { return window != 0; }
    const std::string& error() const { return failure; }
    int width() const { return editorWidth; }
    int height() const { return editorHeight; }
    unsigned long windowId() const { return window; }

    // effEditOpen with the window's id, effEditClose: true when the editor answered 1.
    bool open();
    void close();
    bool isOpen() const { return editorOpen; }
    // Runs call on the editor's thread between two idles; false when it did not run within
    // the timeout (the thread is inside a modal loop).
    bool onEditorThread(const std::function<void(OfflineHost&)>& call,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // A parameter as the instrument holds it; NaN when the editor's thread is busy.
    float parameter(int index);
    void setParameter(int index, float value);
    // The idles sent so far.
    long idleCount() const;

    // The window's pixels, its children included: 0x00RRGGBB words, rows packed.
    std::vector<unsigned int> screenshot();
    // One pixel of the window, 0x00RRGGBB.
    unsigned int pixel(int x, int y);
    // Saved as <name>.png in the tests' PNG folder (TESSAPHON_PNG_DIR); the path.
    std::string saveScreenshot(const std::string& name);
    // The screen over the window's place, pop-ups and dialogs above it included, saved the same
    // way.
    std::string saveScreenCapture(const std::string& name);
    static std::string savePng(const std::vector<unsigned int>& pixels, int width, int height,
                               const std::string& name);

    // Runs xdotool with the arguments to its end (at most 10 s); true when it ended well.
    static bool xdo(const std::vector<std::string>& arguments);
    // Polls done() every 10 ms until it holds or the timeout passes; its last answer.
    static bool waitFor(const std::function<bool()>& done,
                        std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // The windows mapped on the screen other than the host's own, top of the stack last.
    std::vector<XScreenWindow> otherWindows();
    // The X windows under the host's window, at any depth.
    int windowsBelow();

private:
    void run();

    std::thread thread;
    std::promise<void> ended; // the thread's last step
    mutable std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
    bool editorOpen = false;
    long idles = 0;

    OfflineHost* host = nullptr; // the thread's
    void* display = nullptr;     // the test thread's connection
    unsigned long window = 0;
    int editorWidth = 0, editorHeight = 0;
    std::string failure;
};
