#pragma once

// The X11 side of a windowed frame (private to the layer): a child window of the host's window
// on a Display connection of its own, an image of 32-bit pixels put to it (through shared
// memory where the server offers it), the live pointer, and the events read in idle.

#include "CPointer.h"
#include "CRect.h"
#include "VstInterface.h"

#include <memory>

class X11Window
{
public:
    // What the frame does with the events read.
    class Events
    {
    public:
        virtual ~Events() = default;
        virtual void exposed() = 0;
        // where in window pixels; buttons holds the VSTGUI bits of the press.
        virtual void pressed(const CPoint& where, long buttons) = 0;
        virtual void wheel(const CPoint& where, float distance) = 0;
        // True when the key was used; one not used goes on to the parent window.
        virtual bool key(VstKeyCode& key, bool down) = 0;
    };

    // Null when the display or the parent cannot be reached (the reason on standard error).
    static std::unique_ptr<X11Window> open(unsigned long parent, const CRect& place);
    ~X11Window();
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    unsigned long id() const { return window; }
    // width x height words of 0x00RRGGBB, rows packed.
    void* pixels() const { return data; }
    // Puts the area (window pixels) to the window and waits until the server has it.
    void present(const CRect& area);
    // Window pixels and VSTGUI bits.
    void queryPointer(CPoint& where, long& buttons);
    void readEvents(Events& events);
    // Takes the first press waiting in the queue: where (window pixels) and its VSTGUI bits.
    bool takePress(CPoint& where, long& buttons);

    // The window's top-left corner on the screen, and the screen's own rectangle.
    CPoint screenOrigin();
    CRect screenArea() const;
    // The keyboard's input to this window, as a text field edits, and back to the window that
    // had it when the edit ends.
    void takeKeyFocus();
    void giveBackKeyFocus();

    // The input of a modal loop (a pop-up menu): pointer and keyboard grabbed for a window of
    // this connection. False when the grab was not had within a short, bounded wait.
    bool grabInput(unsigned long grabWindow);
    void releaseInput();
    struct Input
    {
        enum Kind
        {
            kNone,
            kMotion,
            kPress,
            kRelease,
            kKey,
            kExposed,
        };
        Kind kind = kNone;
        CPoint screen;            // the pointer on the screen
        long buttons = 0;         // the VSTGUI bit of the button pressed or released
        VstKeyCode key{};         // a key pressed
        unsigned long window = 0; // an exposed window
    };
    // The next input, waited for up to timeoutMs; kNone when none came. An exposure of this
    // window itself is kept for the next readEvents.
    Input nextInput(int timeoutMs);

private:
    friend class X11Popup;
    X11Window() = default;
    bool create(unsigned long parent, const CRect& place);
    void passKey(union _XEvent& event, Events& events);

    struct Impl;
    std::unique_ptr<Impl> impl;
    unsigned long window = 0;
    void* data = nullptr;
    long width = 0;
    long height = 0;
};

// A window above every other on the screen (override-redirect), on the connection of the
// window it belongs to, with an image of 32-bit pixels of its own: a pop-up's surface.
class X11Popup
{
public:
    // Null when the server refused it.
    static std::unique_ptr<X11Popup> open(X11Window& owner, const CRect& screenPlace);
    ~X11Popup();
    X11Popup(const X11Popup&) = delete;
    X11Popup& operator=(const X11Popup&) = delete;

    unsigned long id() const { return window; }
    const CRect& place() const { return placeOnScreen; }
    // place().width() x place().height() words of 0x00RRGGBB, rows packed.
    void* pixels() const { return data; }
    // Puts the whole image to the window and waits until the server has it.
    void present();

private:
    X11Popup(X11Window& owner, const CRect& place) : owner(owner), placeOnScreen(place) {}
    X11Window& owner;
    CRect placeOnScreen;
    unsigned long window = 0;
    void* data = nullptr;
    void* image = nullptr; // XImage
};

// The live pointer of a window, in the coordinates of a frame placed at origin.
class X11Pointer : public CPointer
{
public:
    X11Pointer(X11Window& window, const CPoint& origin) : window(window), origin(origin) {}
    void query(CPoint& where, long& buttons) override;
    void wait() override;

private:
    X11Window& window;
    CPoint origin;
};
