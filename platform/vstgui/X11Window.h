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
        virtual void key(VstKeyCode& key, bool down) = 0;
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

private:
    X11Window() = default;
    bool create(unsigned long parent, const CRect& place);

    struct Impl;
    std::unique_ptr<Impl> impl;
    unsigned long window = 0;
    void* data = nullptr;
    long width = 0;
    long height = 0;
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
