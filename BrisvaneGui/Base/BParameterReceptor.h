#pragma once

// What a widget that shows a parameter hears from the registry. Notifications come from any
// thread: a receptor only stores the new state and invalidates itself.
class BParameterReceptor
{
public:
    virtual ~BParameterReceptor() = default;
    virtual void parameterChanged(int id, float value) = 0;
    virtual void parameterChangedInt(int, int) {}
    // Knobs and sliders keep int(state) as their highlight; other receptors ignore it.
    virtual void setHighlight(float state) = 0;
};
