#pragma once

// A rotary control: a filmstrip frame shows one parameter's value; the mouse turns it in a
// circular or a linear way (KnobDrag), with a second parameter that shift or the right button
// reaches. A double click sets the style's double-click value, a control-click on a
// MIDI-assignable parameter opens its controller window, a click may step it, and a released
// knob may glide back to the middle. While turned or rested on, a value pop-up names the
// parameter and its value. The style is borrowed; the knob owns its pop-up.
//
// parameterChanged and setHighlight come from any thread and only store and invalidate; the
// rest runs on the user-interface thread.

#include "BComponent.h"
#include "BParameterReceptor.h"
#include "KnobDrag.h"
#include "MidiControlWindowSlot.h"

#include <atomic>
#include <cstdint>

class BChoice;
class BControlPopup;
class InstrumentInterface;
struct KnobStyle;

class BKnob : public BComponent, public BParameterReceptor
{
public:
    // alternateId -1: no second parameter. Registers id (and alternateId) with the instrument's
    // registry.
    BKnob(KnobStyle* style, InstrumentInterface* instrument, int id, int alternateId);
    ~BKnob() override;

    void draw(CDrawContext* context, int x, int y) override;
    // The spring-back glide (one value per idle) and the hover pop-up after 1000 ms.
    void idle() override;
    bool mouseMoved(int x, int y) override;
    bool mouseDragged(int x, int y) override;
    bool mouseDown(int x, int y, int buttons) override;
    bool mouseUp(int x, int y) override;
    bool mouseLeft() override;
    bool mouseWheel(int x, int y, float distance) override;

    // The frame follows the knob's own parameter; the pop-up is out of date either way.
    void parameterChanged(int id, float value) override;
    // 0 to 3: a red, yellow, green or blue outline; below 0 none.
    void setHighlight(float state) override;

    // New style: size from it, frame from the current value.
    virtual void setStyle(KnobStyle* style);
    // The parameter the mouse edits now.
    virtual void setValue(float value);
    virtual float getValue();
    virtual void setParameterId(int id);
    // Value and shaded look from the instrument.
    virtual void refreshFromParameter();
    virtual void showValuePopup();
    virtual void hideValuePopup();

    // Both set: the value pop-up names their selections on its first line.
    void setLinkedChoices(BChoice* first, BChoice* second);

    int getFrameIndex() const { return m_frame.load(); }
    int getHighlight() const { return m_highlight.load(); }
    int getDragMode() const { return m_drag.mode(); }
    int getCurrentId() const { return m_current_id; }
    bool isDragging() const { return m_dragging; }
    BControlPopup* getValuePopup() const { return m_value_popup; }
    BWindow* getMidiWindow() const { return m_midi_window.window(); }

protected:
    // clamp(trunc(value x count), 0, count - 1)
    int frameFromValue(float value) const;
    void setFrame(int frame);
    // True when this press is a double click; remembers the press time.
    bool isDoubleClick();
    // The pop-up window shown beside the knob.
    void openBeside(BWindow* window);
    void closeShown(BWindow* window);

    bool m_spring_back;
    float m_spring_target = 0.5f;
    int64_t m_spring_duration = 200;
    float m_drag_range_normal = 128.0f;
    float m_drag_range_fine = 2000.0f;
    bool m_midi_assignable;
    KnobStyle* m_style;
    InstrumentInterface* m_instrument;
    int m_current_id;
    int m_id;
    int m_alternate_id;
    std::atomic<int> m_frame{0};
    bool m_dragging = false;
    bool m_spring_running = false;
    int64_t m_spring_start_time = 0;
    float m_spring_start_value = 0.0f;
    BControlPopup* m_value_popup = nullptr;
    std::atomic<int> m_highlight{-1};
    // The drag mode, start and range of the current press, and the style's angles and pivot.
    KnobDrag m_drag;
    bool m_shaded = false;
    int64_t m_last_click_time = 0;
    int64_t m_hover_start = 0; // 0: no hover timer
    BChoice* m_linked_first = nullptr;
    BChoice* m_linked_second = nullptr;
    bool m_moved = false;
    MidiControlWindowSlot m_midi_window;
};
