/*
 * Shows the editor's picture in a child window of the host's and reads its input over a display
 * connection of its own. create() checks the parent and sets up a pixel buffer, which present()
 * copies to the window area by area. readEvents() drains the queue into an Events receiver, while
 * nextInput() hands out single events to a loop that holds the grab. X11Popup borrows its owner's
 * connection and graphics context, so it must be destroyed before the owner.
 */
#include "X11Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <poll.h>

#include <bitset>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{
// Xlib's error handler is the process's; a host's bad window id or a window destroyed under us
// must not end the host. Our calls run with a handler that counts, restored afterwards.
int gErrorCount = 0;
int countError(Display*, XErrorEvent*)
{
    ++gErrorCount;
    return 0;
}

// The counter is shared by the process, so a second trap opened inside a first would reset the
// errors the first has counted.
class ErrorTrap
{
public:
    explicit ErrorTrap(Display* display) : display(display)
    {
        gErrorCount = 0;
        previous = XSetErrorHandler(countError);
    }
    // Errors arrive with the server's later answers. One still on its way when the old handler
    // returns goes to that handler, so a function whose requests bring no reply calls sync()
    // before its trap ends.
    ~ErrorTrap() { XSetErrorHandler(previous); }
    // Waits for the server's answers to everything sent; true when none was an error.
    bool sync()
    {
        XSync(display, False);
        return gErrorCount == 0;
    }

private:
    Display* display;
    int (*previous)(Display*, XErrorEvent*);
};

// Modifiers share one number with the button bits 1, 2 and 4: a left press with Shift and Control
// held is 1 | 8 | 16 = 25.
long modifierBits(unsigned int state)
{
    long bits = 0;
    if (state & ShiftMask)
        bits |= 8;
    if (state & ControlMask)
        bits |= 16;
    if (state & Mod1Mask)
        bits |= 32;
    return bits;
}

// The virtual key codes of VstKeyCode for the keys that have one.
unsigned char virtualKey(KeySym sym)
{
    switch (sym)
    {
    case XK_BackSpace:
        return VKEY_BACK;
    case XK_Tab:
        return VKEY_TAB;
    case XK_Return:
        return VKEY_RETURN;
    case XK_Escape:
        return VKEY_ESCAPE;
    case XK_space:
        return VKEY_SPACE;
    case XK_Next:
        return VKEY_NEXT;
    case XK_End:
        return VKEY_END;
    case XK_Home:
        return VKEY_HOME;
    case XK_Left:
        return VKEY_LEFT;
    case XK_Up:
        return VKEY_UP;
    case XK_Right:
        return VKEY_RIGHT;
    case XK_Down:
        return VKEY_DOWN;
    case XK_Prior:
        return VKEY_PAGEUP;
    case XK_KP_Enter:
        return VKEY_ENTER;
    case XK_Insert:
        return VKEY_INSERT;
    case XK_Delete:
        return VKEY_DELETE;
    default:
        return 0;
    }
}
VstKeyCode keyOf(XKeyEvent& event)
{
    char text[8] = {};
    KeySym sym = NoSymbol;
    XLookupString(&event, text, sizeof text - 1, &sym, nullptr);
    VstKeyCode key{};
    key.virt = virtualKey(sym);
    // The character is filled in just for keys without a virtual code. XLookupString() has already
    // applied the modifiers: Shift with a gives 'A', Control with a gives the control character 1,
    // and a key without text leaves 0.
    key.character = key.virt == 0 ? static_cast<unsigned char>(text[0]) : 0;
    const unsigned int state = event.state;
    key.modifier = static_cast<unsigned char>(((state & ShiftMask) ? MODIFIER_SHIFT : 0) |
                                              ((state & Mod1Mask) ? MODIFIER_ALTERNATE : 0) |
                                              ((state & ControlMask) ? MODIFIER_CONTROL : 0));
    return key;
}

long buttonBit(unsigned int button)
{
    // Other buttons, the wheel's 4 and 5 among them, give 0.
    return button == Button1 ? 1 : button == Button2 ? 2 : button == Button3 ? 4 : 0;
}
} // namespace

struct X11Window::Impl
{
    Display* display = nullptr;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    // Tells how the pixel buffer was obtained, and so how present() sends it and the destructor
    // releases it.
    bool shared = false;
    bool exposedMeanwhile = false; // an exposure read by a modal loop
    Window parent = 0;
    // The keys whose press went on to the parent, so that their release follows it there.
    std::bitset<256> passedOn;
    // The window that had the keyboard before a text field took it; it gets it back after.
    Window focusBefore = 0;
};

std::unique_ptr<X11Window> X11Window::open(unsigned long parent, const CRect& place)
{
    std::unique_ptr<X11Window> window(new X11Window());
    // On failure the destructor cleans up a half-built window, so create() must store what it has
    // made in the members before it can return.
    if (!window->create(parent, place))
        return nullptr;
    return window;
}

bool X11Window::create(unsigned long parent, const CRect& place)
{
    width = place.width();
    height = place.height();
    if (width <= 0 || height <= 0)
        return false;
    impl = std::make_unique<Impl>();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "editor: no X display; the editor draws without a window\n");
        return false;
    }
    impl->display = display;
    impl->parent = parent;

    ErrorTrap trap(display);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, parent, &attributes) == 0 || !trap.sync())
    {
        std::fprintf(stderr, "editor: parent window 0x%lx not found\n", parent);
        return false;
    }
    Visual* visual = attributes.visual;
    // Pixels are sent as they lie in the buffer, as 0xRRGGBB words, with no conversion to other
    // layouts. The window copies its depth and visual from the parent, so checking the parent
    // covers both.
    if (attributes.depth != 24 || visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
        visual->blue_mask != 0xFF)
    {
        std::fprintf(stderr, "editor: the parent window is not 24-bit true colour\n");
        return false;
    }

    XSetWindowAttributes set{};
    set.background_pixmap = None; // the image paints every pixel; no flash of a background
    // Releases and motion are not selected here. They come through the mask of grabInput(), and
    // without a grab queryPointer() reads the state instead.
    set.event_mask = ExposureMask | ButtonPressMask | KeyPressMask | KeyReleaseMask;
    window = XCreateWindow(display, parent, place.left, place.top, width, height, 0, CopyFromParent,
                           InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &set);
    impl->gc = XCreateGC(display, window, 0, nullptr);
    if (!trap.sync())
    {
        std::fprintf(stderr, "editor: cannot create a window in 0x%lx\n", parent);
        return false;
    }

    // Shared memory where the server offers it (a local server), plain requests otherwise.
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    // The server reads shared memory directly and nobody swaps bytes on the way, so it must use
    // the buffer's own byte order. On the plain path Xlib swaps where needed.
    if (XShmQueryExtension(display) && ImageByteOrder(display) == LSBFirst)
    {
        XImage* image =
            XShmCreateImage(display, visual, 24, ZPixmap, nullptr, &impl->shm, width, height);
        // Drawing expects rows without padding: a width of 300 must give exactly 1200 bytes per
        // line. Another layout falls back to the plain image.
        if (image != nullptr && image->bytes_per_line == width * 4 && image->bits_per_pixel == 32)
        {
            impl->shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            void* address = impl->shm.shmid >= 0 ? shmat(impl->shm.shmid, nullptr, 0) : nullptr;
            // shmat() reports failure as -1, not null. Null here means that no segment was
            // created.
            if (address != nullptr && address != reinterpret_cast<void*>(-1))
            {
                impl->shm.shmaddr = image->data = static_cast<char*>(address);
                impl->shm.readOnly = False;
                // XShmAttach() just queues the request. Whether the server could really reach the
                // segment shows in sync(), which also makes sure that it has attached before the
                // segment is marked for removal.
                const bool attached = XShmAttach(display, &impl->shm) && trap.sync();
                shmctl(impl->shm.shmid, IPC_RMID, nullptr); // gone once both sides detach
                if (attached)
                {
                    impl->image = image;
                    impl->shared = true;
                    data = address;
                }
                else
                {
                    shmdt(address);
                    // The failed attach was counted as an error. Left standing, it would make the
                    // last sync() report failure although the plain image works.
                    gErrorCount = 0;
                }
            }
            else if (impl->shm.shmid >= 0)
                shmctl(impl->shm.shmid, IPC_RMID, nullptr);
        }
        if (!impl->shared && image != nullptr)
        {
            // After a failed attach this still points to the detached memory, so it is cleared
            // before the image is destroyed.
            image->data = nullptr;
            XDestroyImage(image);
        }
    }
    if (!impl->shared)
    {
        data = std::calloc(bytes, 1);
        impl->image = XCreateImage(display, visual, 24, ZPixmap, 0, static_cast<char*>(data), width,
                                   height, 32, width * 4);
        impl->image->byte_order = LSBFirst; // how the drawing lays the words out
    }
    // Shown once the buffer exists. The Expose event this brings waits in the queue until
    // readEvents() asks for the first painting.
    XMapWindow(display, window);
    return trap.sync();
}

X11Window::~X11Window()
{
    // create() may have stopped before there was a connection, and then nothing else was made
    // either.
    if (!impl || impl->display == nullptr)
        return;
    Display* display = impl->display;
    {
        // The host may have destroyed the parent, and this window with it. The requests below then
        // fail, and the trap takes their errors.
        ErrorTrap trap(display);
        if (impl->shared)
            XShmDetach(display, &impl->shm);
        if (window != 0)
            XDestroyWindow(display, window);
        if (impl->gc != nullptr)
            XFreeGC(display, impl->gc);
        trap.sync();
    }
    if (impl->image != nullptr)
    {
        // XDestroyImage() would also free the buffer of a plain image. Clearing the pointer leaves
        // the buffer to the code below, which releases it the way it was obtained.
        impl->image->data = nullptr;
        XDestroyImage(impl->image);
    }
    if (impl->shared)
        shmdt(impl->shm.shmaddr);
    else
        std::free(data);
    XCloseDisplay(display);
}

void X11Window::present(const CRect& area)
{
    if (impl->image == nullptr)
        return;
    ErrorTrap trap(impl->display);
    // The last argument asks for no completion event, so the sync() below is what tells that the
    // server has finished reading the shared memory.
    if (impl->shared)
        XShmPutImage(impl->display, window, impl->gc, impl->image, area.left, area.top, area.left,
                     area.top, area.width(), area.height(), False);
    else
        XPutImage(impl->display, window, impl->gc, impl->image, area.left, area.top, area.left,
                  area.top, area.width(), area.height());
    // The image is drawn again at once: the server must have read this area first.
    trap.sync();
}

void X11Window::queryPointer(CPoint& where, long& buttons)
{
    ErrorTrap trap(impl->display);
    Window root, child;
    int rootX, rootY, x, y;
    unsigned int mask = 0;
    // Cleared before the query, so a pointer on another screen reads as no button held.
    buttons = 0;
    if (!XQueryPointer(impl->display, window, &root, &child, &rootX, &rootY, &x, &y, &mask))
        return; // on another screen: where stays
    where = CPoint(x, y);
    if (mask & Button1Mask)
        buttons |= 1;
    if (mask & Button2Mask)
        buttons |= 2;
    if (mask & Button3Mask)
        buttons |= 4;
    buttons |= modifierBits(mask);
}

void X11Window::readEvents(Events& events)
{
    Display* display = impl->display;
    bool exposed = impl->exposedMeanwhile;
    // Cleared before the handlers run: a modal loop started by one of them may set it again, and
    // the next readEvents() then reports it.
    impl->exposedMeanwhile = false;
    // The queue is asked anew on each turn, because a handler may itself take events from it
    // through nextInput() or takePress().
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type)
        {
        case Expose:
            // Exposures are gathered into a single call after the loop, however many arrive.
            exposed = true;
            break;
        case ButtonPress:
        {
            const XButtonEvent& b = event.xbutton;
            const CPoint where(b.x, b.y);
            // X reports the wheel as buttons 4 and 5, one press for each step: 4 becomes +1 and 5
            // becomes -1.
            if (b.button == Button4 || b.button == Button5)
                events.wheel(where, b.button == Button4 ? 1.0f : -1.0f);
            else if (b.button >= Button1 && b.button <= Button3)
            {
                const long button = b.button == Button1 ? 1 : b.button == Button2 ? 2 : 4;
                events.pressed(where, button | modifierBits(b.state));
            }
            break;
        }
        case KeyPress:
        case KeyRelease:
            passKey(event, events);
            break;
        default:
            break;
        }
    }
    if (exposed)
        events.exposed();
}

// A key the editor does not use goes on to the host's window, as if this window did not take
// keys: the pointer over the editor must not keep the host's shortcuts from working.
void X11Window::passKey(XEvent& event, Events& events)
{
    const bool down = event.type == KeyPress;
    VstKeyCode key = keyOf(event.xkey);
    const bool used = (key.virt != 0 || key.character != 0) && events.key(key, down);
    const unsigned int code = event.xkey.keycode & 0xFF;
    // A press stops here when the editor used it, a release when its press was not passed on. F5,
    // with neither code nor character, goes to the parent and sets its bit; its release finds the
    // bit, follows and clears it. Otherwise the host could see a release without a press, or a key
    // that stays down.
    if (down ? used : !impl->passedOn[code])
        return;
    impl->passedOn[code] = down;
    ErrorTrap trap(impl->display);
    XEvent passed = event;
    passed.xkey.window = impl->parent;
    passed.xkey.subwindow = window;
    // With propagation on, the event climbs to the nearest ancestor that selects such keys if the
    // parent itself does not.
    XSendEvent(impl->display, impl->parent, True, down ? KeyPressMask : KeyReleaseMask, &passed);
    trap.sync();
}

bool X11Window::takePress(CPoint& where, long& buttons)
{
    XEvent event;
    // Takes a press out of the queue without waiting and leaves other kinds of event there for
    // readEvents().
    if (!XCheckTypedWindowEvent(impl->display, window, ButtonPress, &event))
        return false;
    const XButtonEvent& b = event.xbutton;
    where = CPoint(b.x, b.y);
    buttons = (b.button == Button1   ? 1
               : b.button == Button2 ? 2
               : b.button == Button3 ? 4
                                     : 0) |
              modifierBits(b.state);
    return true;
}

void X11Pointer::query(CPoint& where, long& buttons)
{
    // Converted before the call as well as after it, because queryPointer() may leave the point
    // untouched; the caller then gets its own value back. With origin (10, 20), a pointer at (15,
    // 28) in the window is reported as (25, 48).
    CPoint inWindow(where.x - origin.x, where.y - origin.y);
    window.queryPointer(inWindow, buttons);
    where = CPoint(inWindow.x + origin.x, inWindow.y + origin.y);
}

void X11Pointer::wait()
{
    // Keeps a polling loop to at most about a hundred turns a second instead of a busy spin.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

CPoint X11Window::screenOrigin()
{
    ErrorTrap trap(impl->display);
    int x = 0, y = 0;
    Window child;
    // Asked of the server on each call, since the host can move its window at any time.
    XTranslateCoordinates(impl->display, window, DefaultRootWindow(impl->display), 0, 0, &x, &y,
                          &child);
    return CPoint(x, y);
}

CRect X11Window::screenArea() const
{
    // This is the whole default X screen, which can span several monitors.
    Screen* screen = DefaultScreenOfDisplay(impl->display);
    return CRect(0, 0, WidthOfScreen(screen), HeightOfScreen(screen));
}

void X11Window::takeKeyFocus()
{
    ErrorTrap trap(impl->display);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(impl->display, &focus, &revert);
    // When this window already has the keyboard, the earlier owner stays remembered. Otherwise
    // giveBackKeyFocus() would hand the focus to this window itself.
    if (focus != window)
        impl->focusBefore = focus;
    XSetInputFocus(impl->display, window, RevertToParent, CurrentTime);
    trap.sync();
}

void X11Window::giveBackKeyFocus()
{
    ErrorTrap trap(impl->display);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(impl->display, &focus, &revert);
    // Only while this window still has it, and only to a real window (not None or the
    // pointer's root); one gone meanwhile is an error the trap takes.
    if (focus == window && impl->focusBefore != 0 && impl->focusBefore != PointerRoot)
        XSetInputFocus(impl->display, impl->focusBefore, RevertToParent, CurrentTime);
    // Cleared whether it was used or not, so a second call without a new takeKeyFocus() moves
    // nothing.
    impl->focusBefore = 0;
    trap.sync();
}

bool X11Window::grabInput(unsigned long grabWindow)
{
    Display* display = impl->display;
    // Another client's grab may be ending (a button still held elsewhere): a few tries, no
    // more than a quarter of a second.
    for (int attempt = 0; attempt < 25; ++attempt)
    {
        // With owner_events False, events are reported relative to grabWindow wherever the pointer
        // is. That is why nextInput() reads root coordinates.
        const int pointer = XGrabPointer(display, grabWindow, False,
                                         ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                         GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        if (pointer == GrabSuccess)
        {
            const int keyboard = XGrabKeyboard(display, grabWindow, False, GrabModeAsync,
                                               GrabModeAsync, CurrentTime);
            if (keyboard == GrabSuccess)
                return true;
            // Both grabs or neither: the pointer is let go before the pause, so a failed try does
            // not hold the user's mouse.
            XUngrabPointer(display, CurrentTime);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void X11Window::releaseInput()
{
    XUngrabKeyboard(impl->display, CurrentTime);
    XUngrabPointer(impl->display, CurrentTime);
    // Without this the two requests could sit in Xlib's output buffer, and the desktop would stay
    // grabbed until something else flushed it.
    XSync(impl->display, False);
}

X11Window::Input X11Window::nextInput(int timeoutMs)
{
    Display* display = impl->display;
    Input input;
    // Events that Xlib has already read no longer show on the connection, so poll() alone could
    // wait while one is ready.
    if (XPending(display) == 0)
    {
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        // What woke poll() may be something other than an event. XPending() checks again, because
        // XNextEvent() would block on an empty queue.
        if (poll(&connection, 1, timeoutMs) <= 0 || XPending(display) == 0)
            return input;
    }
    XEvent event;
    XNextEvent(display, &event);
    switch (event.type)
    {
    case Expose:
        // The editor's own exposure is kept for readEvents(). For other windows the last of a
        // series, with count 0, is reported, so one repaint answers them together.
        if (event.xexpose.window == window)
            impl->exposedMeanwhile = true;
        else if (event.xexpose.count == 0)
        {
            input.kind = Input::kExposed;
            input.window = event.xexpose.window;
        }
        break;
    case MotionNotify:
        input.kind = Input::kMotion;
        input.screen = CPoint(event.xmotion.x_root, event.xmotion.y_root);
        break;
    case ButtonPress:
    case ButtonRelease:
        input.kind = event.type == ButtonPress ? Input::kPress : Input::kRelease;
        input.screen = CPoint(event.xbutton.x_root, event.xbutton.y_root);
        // A wheel step comes out as a press with buttons 0.
        input.buttons = buttonBit(event.xbutton.button);
        break;
    case KeyPress:
        input.kind = Input::kKey;
        input.key = keyOf(event.xkey);
        break;
    // Other events, key releases among them, return the same untouched Input as a timeout, perhaps
    // well before timeoutMs has passed.
    default:
        break;
    }
    return input;
}

std::unique_ptr<X11Popup> X11Popup::open(X11Window& owner, const CRect& screenPlace)
{
    Display* display = owner.impl->display;
    const long w = screenPlace.width(), h = screenPlace.height();
    if (w <= 0 || h <= 0)
        return nullptr;
    std::unique_ptr<X11Popup> popup(new X11Popup(owner, screenPlace));
    ErrorTrap trap(display);
    XSetWindowAttributes set{};
    // Keeps the window manager from placing or decorating the popup, so it appears exactly at
    // screenPlace.
    set.override_redirect = True;
    set.save_under = True;
    set.background_pixmap = None;
    set.event_mask = ExposureMask;
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    // The depth is fixed at 24. On a default visual that does not match, the request fails, and
    // the sync() below turns that into a null result.
    popup->window = XCreateWindow(
        display, DefaultRootWindow(display), screenPlace.left, screenPlace.top, w, h, 0, 24,
        InputOutput, visual, CWOverrideRedirect | CWSaveUnder | CWBackPixmap | CWEventMask, &set);
    popup->data = std::calloc(size_t(w) * size_t(h), 4);
    XImage* image = XCreateImage(display, visual, 24, ZPixmap, 0, static_cast<char*>(popup->data),
                                 w, h, 32, w * 4);
    if (image == nullptr)
    {
        std::free(popup->data);
        // The returning unique_ptr runs the destructor, which frees data too; null makes that
        // second free harmless.
        popup->data = nullptr;
        trap.sync();
        return nullptr;
    }
    image->byte_order = LSBFirst;
    popup->image = image;
    XMapRaised(display, popup->window);
    if (!trap.sync())
        return nullptr;
    return popup;
}

X11Popup::~X11Popup()
{
    Display* display = owner.impl->display;
    ErrorTrap trap(display);
    if (window != 0)
        XDestroyWindow(display, window);
    if (image != nullptr)
    {
        XImage* xImage = static_cast<XImage*>(image);
        // Cleared so that the buffer is released once, by the free() below.
        xImage->data = nullptr;
        XDestroyImage(xImage);
    }
    std::free(data);
    trap.sync();
}

void X11Popup::present()
{
    if (image == nullptr)
        return;
    Display* display = owner.impl->display;
    ErrorTrap trap(display);
    // The owner's graphics context can be used here because both windows are 24 bits deep on the
    // same screen.
    XPutImage(display, window, owner.impl->gc, static_cast<XImage*>(image), 0, 0, 0, 0,
              unsigned(placeOnScreen.width()), unsigned(placeOnScreen.height()));
    trap.sync();
}
