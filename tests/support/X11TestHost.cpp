/*
 * Hosts the plug-in's editor in a real X window and lets a test drive it from outside. The
 * constructor starts a thread that loads the module and then loops in run(), taking queued calls
 * and sending idles; the test's thread keeps its own X connection for the window and for reading
 * pixels. Calls cross over through onEditorThread, which queues a task and waits for it. One mutex
 * guards the queue, the stop flag and the idle count. The destructor stops the loop and joins the
 * thread before the window goes.
 */
#include "X11TestHost.h"

#include "CDrawContext.h"
#include "ChildProcess.h"
#include "ImageTools.h"
#include "XvfbServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <limits>
#include <memory>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr auto kIdleInterval = std::chrono::milliseconds(50);

// Counts the children of w and, by recursion, theirs, but not w itself. A window that cannot be
// queried adds nothing below it.
int countBelow(Display* d, Window w)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count))
        return 0;
    int total = int(count);
    for (unsigned int i = 0; i < count; ++i)
        total += countBelow(d, children[i]);
    if (children != nullptr)
        XFree(children);
    return total;
}
} // namespace

HostAnswers noProductHost()
{
    HostAnswers answers;
    answers.vendor = "X11 test host";
    answers.product = "";
    return answers;
}

X11TestHost::X11TestHost(HostAnswers answers)
{
    std::promise<void> loaded;
    std::future<void> loadedNow = loaded.get_future();
    thread = std::thread(
        [this, answers, &loaded]() mutable
        {
            // The host object lives on this thread's stack, so loading, each dispatch and the
            // unloading happen on the same thread. The `host` pointer is good only until this
            // function ends.
            OfflineHost own(std::move(answers));
            if (own.load(tessaphonModulePath()))
            {
                ERect* rect = nullptr;
                // The size is asked before the editor is opened, because the window it will open
                // in has to be created with that size.
                own.dispatch(effEditGetRect, 0, 0, &rect);
                if (rect != nullptr)
                {
                    editorWidth = rect->right - rect->left;
                    editorHeight = rect->bottom - rect->top;
                }
                host = &own;
            }
            else
                failure = "tessaphon.so did not load: " + own.error();
            // Signalled after a failed load as well, so the constructor need not sit out its
            // timeout. The thread then still enters run() and waits there for the destructor.
            loaded.set_value();
            run();
            // The editor is closed here when the test did not close it, and before the module is
            // unloaded.
            if (editorOpen)
                own.dispatch(effEditClose);
            own.close();
            ended.set_value();
        });
    if (loadedNow.wait_for(std::chrono::seconds(20)) != std::future_status::ready ||
        host == nullptr)
    {
        if (failure.empty())
            failure = "the module took too long to load";
        return;
    }
    if (editorWidth <= 0 || editorHeight <= 0)
    {
        failure = "the editor gave no size";
        return;
    }
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr)
    {
        failure = "no X display";
        return;
    }
    display = d;
    const Window w =
        XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, unsigned(editorWidth),
                            unsigned(editorHeight), 0, 0, BlackPixel(d, DefaultScreen(d)));
    XStoreName(d, w, "tessaphon test host");
    XMapWindow(d, w);
    // Xlib buffers requests; the round trip makes the server handle the creation and mapping
    // before the window's id is given to the editor, which may use another connection.
    XSync(d, False);
    // Set last because ready() tests it: each earlier return leaves it at 0 with the reason in
    // `failure`.
    window = w;
}

X11TestHost::~X11TestHost()
{
    {
        // Changed under the lock, so run() cannot miss it between testing the flag and going to
        // sleep.
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    wake.notify_all();
    // A test that failed inside a drag, a menu or a dialog leaves the editor's thread in its
    // loop: the pointer's button is let go and Escape pressed until it comes out, for at most
    // ten seconds; a thread still inside ends the program rather than hang it.
    std::future<void> out = ended.get_future();
    for (int attempt = 0; thread.joinable() && attempt < 10; ++attempt)
    {
        // The wait comes first, so a thread that leaves within a second gets no stray key or
        // button events.
        if (out.wait_for(std::chrono::seconds(1)) == std::future_status::ready)
            break;
        xdo({"mouseup", "1", "key", "Escape", "key", "Return"});
    }
    if (thread.joinable() && out.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    {
        std::fprintf(stderr, "X11TestHost: the editor's thread did not come out of its loop\n");
        std::abort();
    }
    if (thread.joinable())
        thread.join();
    // Reached only after the join, so the editor was closed while its parent window still existed.
    if (display != nullptr)
    {
        Display* d = static_cast<Display*>(display);
        if (window != 0)
            XDestroyWindow(d, window);
        XCloseDisplay(d);
    }
}

// Tasks go before idles, and the lock is released around both: tasks take it themselves, and the
// test must be able to queue calls while the editor is inside a modal loop. Tasks still queued
// when stopping is set are not run.
void X11TestHost::run()
{
    auto nextIdle = Clock::now();
    std::unique_lock<std::mutex> guard(lock);
    while (!stopping)
    {
        if (!tasks.empty())
        {
            std::function<void()> task = std::move(tasks.front());
            tasks.pop_front();
            guard.unlock();
            task();
            guard.lock();
            continue;
        }
        if (editorOpen && Clock::now() >= nextIdle)
        {
            guard.unlock();
            host->dispatch(effEditIdle);
            guard.lock();
            ++idles;
            // Counted from the end of the idle, so a long one is not followed by a burst: after an
            // idle of 200 ms the next is due 50 ms later.
            nextIdle = Clock::now() + kIdleInterval;
            continue;
        }
        // A new task or the destructor wakes the loop early. With the editor closed no idle is
        // due, and the one second is just an upper bound.
        wake.wait_until(guard, editorOpen ? nextIdle : Clock::now() + std::chrono::seconds(1));
    }
}

// Call it from the test's thread only. From the editor's thread it would wait for a task that this
// same thread has to run, and give up at the timeout.
bool X11TestHost::onEditorThread(const std::function<void(OfflineHost&)>& call,
                                 std::chrono::milliseconds timeout)
{
    if (host == nullptr)
        return false;
    // The call holds the caller's references: it runs only while the caller waits for it. One
    // not started by the timeout is taken back; one started is waited for to its end.
    struct State
    {
        bool started = false;
        bool cancelled = false;
        bool done = false;
    };
    // Shared with the task, because a cancelled task stays in the queue after this function has
    // returned. It then reads only this state and leaves without touching `call` or `finished`,
    // which are gone by then.
    auto state = std::make_shared<State>();
    std::condition_variable finished;
    std::unique_lock<std::mutex> guard(lock);
    tasks.push_back(
        [this, &call, &finished, state]
        {
            {
                std::lock_guard<std::mutex> inner(lock);
                if (state->cancelled)
                    return;
                state->started = true;
            }
            call(*host);
            std::lock_guard<std::mutex> inner(lock);
            state->done = true;
            // Notified with the lock held: the caller cannot wake, return and destroy `finished`
            // until this thread lets go of the lock.
            finished.notify_all();
        });
    wake.notify_all();
    if (finished.wait_for(guard, timeout, [&] { return state->done; }))
        return true;
    if (!state->started)
    {
        // Tested and set under the lock that the task takes to set `started`, so either the call
        // starts or it is cancelled, never both.
        state->cancelled = true;
        return false;
    }
    finished.wait(guard, [&] { return state->done; });
    return true;
}

bool X11TestHost::open()
{
    bool opened = false;
    const bool ran = onEditorThread(
        [&](OfflineHost& h)
        {
            opened = h.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window)) == 1;
            // The flag is raised on the editor's thread, after the open has answered, so no idle
            // goes out before the editor exists.
            std::lock_guard<std::mutex> guard(lock);
            editorOpen = opened;
        });
    return ran && opened;
}

// If the thread stays busy past the timeout the editor remains open, and the thread closes it
// itself once run() ends.
void X11TestHost::close()
{
    onEditorThread(
        [&](OfflineHost& h)
        {
            h.dispatch(effEditClose);
            std::lock_guard<std::mutex> guard(lock);
            editorOpen = false;
        });
}

float X11TestHost::parameter(int index)
{
    float value = std::numeric_limits<float>::quiet_NaN();
    float seen = value;
    if (onEditorThread([&](OfflineHost& h) { seen = h.getParameter(index); }))
        value = seen;
    return value;
}

// The result is dropped: when the editor's thread is busy past the timeout, the change is not
// made.
void X11TestHost::setParameter(int index, float value)
{
    onEditorThread([&](OfflineHost& h) { h.setParameter(index, value); });
}

long X11TestHost::idleCount() const
{
    std::lock_guard<std::mutex> guard(lock);
    return idles;
}

std::vector<unsigned int> X11TestHost::screenshot()
{
    return screenWindowPixels(window);
}

unsigned int X11TestHost::pixel(int x, int y)
{
    Display* d = static_cast<Display*>(display);
    XImage* image = XGetImage(d, window, x, y, 1, 1, AllPlanes, ZPixmap);
    // Real colours are masked to 24 bits below, so this value cannot be mistaken for one.
    if (image == nullptr)
        return 0xFFFFFFFFu;
    const unsigned int value = static_cast<unsigned int>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return value;
}

std::string X11TestHost::saveScreenCapture(const std::string& name)
{
    Display* d = static_cast<Display*>(display);
    const std::vector<unsigned int> screen = screenWindowPixels(DefaultRootWindow(d));
    const int screenWidth = DisplayWidth(d, DefaultScreen(d));
    std::vector<unsigned int> area;
    area.reserve(size_t(editorWidth) * size_t(editorHeight));
    // Cuts the editor's area out of the screen's top left corner, where the constructor asked for
    // the window; it must still be there. On a screen 1280 wide, x = 5 and y = 2 is word 2 * 1280
    // + 5 = 2565. An empty capture gives zeros.
    for (int y = 0; y < editorHeight; ++y)
        for (int x = 0; x < editorWidth; ++x)
            area.push_back(screen.empty() ? 0
                                          : screen[size_t(y) * size_t(screenWidth) + size_t(x)]);
    return savePng(area, editorWidth, editorHeight, name);
}

std::string X11TestHost::saveScreenshot(const std::string& name)
{
    return savePng(screenshot(), editorWidth, editorHeight, name);
}

std::string X11TestHost::savePng(const std::vector<unsigned int>& pixels, int width, int height,
                                 const std::string& name)
{
    // A failed or partial capture has the wrong number of words and gives an empty path instead of
    // a file.
    if (pixels.size() != size_t(width) * size_t(height) || pixels.empty())
        return "";
    std::vector<unsigned int> copy = pixels;
    CDrawContext image(nullptr, width, height, copy.data());
    return dumpPng(image, name);
}

bool X11TestHost::xdo(const std::vector<std::string>& arguments)
{
    std::unique_ptr<ChildProcess> tool = startXdotool(arguments);
    const std::optional<int> status = tool->wait(std::chrono::seconds(10));
    return status.has_value() && *status == 0;
}

bool X11TestHost::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;)
    {
        // Asked before the deadline is looked at, so the condition is tested at least once even
        // with a timeout of zero, and once more after the last sleep.
        if (done())
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<XScreenWindow> X11TestHost::otherWindows()
{
    return screenWindows(window);
}

int X11TestHost::windowsBelow()
{
    // -1 tells a missing display from a window with nothing below it, which gives 0.
    if (display == nullptr)
        return -1;
    Display* d = static_cast<Display*>(display);
    XSync(d, False);
    return countBelow(d, window);
}
