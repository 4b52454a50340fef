#pragma once

// A handle moved along a straight track, continuously or over a fixed number of positions, to
// show and set one parameter. A stepped slider's drag covers the whole range over the slider's
// height; a click-step style moves one position towards a click. A control-click on a
// MIDI-assignable parameter opens its controller window; a rest shows the value pop-up.
// parameterChanged and setHighlight come from any thread and only store and invalidate.

#include "BComponent.h"
#include "BParameterReceptor.h"
#include "MidiControlWindowSlot.h"

#include <atomic>
#include <cstdint>

class BControlPopup;
class InstrumentInterface;
struct SliderStyle;

class BSlider : public BComponent, public BParameterReceptor
{
public:
    // Registers id with the instrument's registry.
    BSlider(SliderStyle* style, InstrumentInterface* instrument, int id);
    ~BSlider() override;

    void draw(CDrawContext* context, int x, int y) override;
    void idle() override;
    bool mouseMoved(int x, int y) override;
    bool mouseDragged(int x, int y) override;
    bool mouseDown(int x, int y, int buttons) override;
    bool mouseUp(int x, int y) override;
    bool mouseLeft() override;
    bool mouseWheel(int x, int y, float distance) override;

    void parameterChanged(int id, float value) override;
    void setHighlight(float state) override;

    virtual void refreshFromParameter();
    virtual void showValuePopup();
    virtual void hideValuePopup();

    float getValue();
    // Sent to the instrument; the handle follows at once.
    void setValue(float value);
    // The handle's offset in pixels from the top (or from the right end) for a value.
    int positionFromValue(float value) const;

    int getHandleOffset() const { return m_position.load(); }
    BWindow* getMidiWindow() const { return m_midi_window.window(); }

private:
    void setHandleOffset(int position);

    float m_drag_range_normal;
    float m_drag_range_fine;
    SliderStyle* m_style;
    InstrumentInterface* m_instrument;
    int m_id;
    std::atomic<int> m_position{0};
    float m_start_value = 0.0f;
    int m_start_coord = 0;
    bool m_dragging = false;
    float m_drag_range = 128.0f;
    BControlPopup* m_value_popup;
    std::atomic<int> m_highlight{-1};
    bool m_shaded = false;
    bool m_midi_assignable;
    bool m_moved = false;
    int64_t m_hover_start = 0; // 0: no hover timer
    MidiControlWindowSlot m_midi_window;
};
