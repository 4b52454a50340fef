#pragma once

// One parameter shown as one frame of a filmstrip and stepped by a click: to the next state,
// cyclically, or to the state at the height of the click. A switch keeps no copy of the value:
// it reads the parameter when it draws or is clicked, and sends no edit bracket. A control-click
// on a MIDI-assignable parameter opens its controller window.

#include "BComponent.h"
#include "BParameterReceptor.h"
#include "MidiControlWindowSlot.h"

class InstrumentInterface;
struct SwitchStyle;

class BSwitch : public BComponent, public BParameterReceptor
{
public:
    // Registers id with the instrument's registry.
    BSwitch(SwitchStyle* style, InstrumentInterface* instrument, int id);
    ~BSwitch() override;

    void draw(CDrawContext* context, int x, int y) override;
    bool mouseDown(int x, int y, int buttons) override;

    // Any thread: invalidates.
    void parameterChanged(int id, float value) override;
    void setHighlight(float) override {}
    virtual void refreshFromParameter();

    float getValue();
    void setValue(float value);
    // The state a value shows: clamp(trunc(value x states), 0, states - 1).
    int stateOf(float value) const;
    BWindow* getMidiWindow() const { return m_midi_window.window(); }

private:
    SwitchStyle* m_style;
    InstrumentInterface* m_instrument;
    int m_id;
    bool m_midi_assignable;
    MidiControlWindowSlot m_midi_window;
};
