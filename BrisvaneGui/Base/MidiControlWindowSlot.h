#pragma once

// The MIDI-controller window a control-click opens beside a knob, slider or switch, held by
// the widget that opened it: the window opened before is closed (when still shown) and freed
// when the widget opens the next one, and when the widget goes, so a window is never freed
// inside its own close handling. One parameter gets a BMidiControlWindow, two a
// BDoubleControlWindow.

#include <memory>

class BComponent;
class BWindow;
class InstrumentInterface;

class MidiControlWindowSlot
{
public:
    MidiControlWindowSlot() = default;
    MidiControlWindowSlot(const MidiControlWindowSlot&) = delete;
    MidiControlWindowSlot& operator=(const MidiControlWindowSlot&) = delete;
    ~MidiControlWindowSlot();

    // A window for id (and secondId when 0 or more) placed beside opener (left of it when its
    // window x is above 500, above it when its window y is above yLimit) and handed to the
    // opener's parent panel.
    void open(BComponent& opener, InstrumentInterface* instrument, int id, int secondId,
              int yLimit);
    BWindow* window() const { return m_window.get(); }

private:
    void release();

    std::unique_ptr<BWindow> m_window;
};
