#pragma once

// How the pointer turns a knob: the drag mode a press takes from the host's knob mode, the alt
// key and the style; the value at the pointer's angle around the pivot (circular); the value
// from the vertical distance since the press (linear). Plain numbers in and out.

struct KnobStyle;

class KnobDrag
{
public:
    enum Mode
    {
        kCircular = 0,
        kLinear = 2
    };

    // The style's angles, pivot, circular permission and stepping, copied.
    explicit KnobDrag(const KnobStyle& style);

    // With knob mode 2 the alt key (32) gives circular and no alt linear; with any other mode
    // the reverse. A style that allows no circular dragging is always linear.
    int modeFor(int knobMode, int buttons) const;

    // Angle t of (x, y) around the pivot, clockwise from straight down, clamped to the style's
    // angles and mapped to 0..1. Unless the style is stepped, a value above 0.9 that would fall
    // below 0.3, or below 0.1 that would rise above 0.7, stays: the knob does not jump across
    // the gap at the bottom. The pivot itself answers current.
    float valueFromAngle(int x, int y, float current) const;

    // Upward movement raises the value: range pixels cover the whole range; clamped to 0..1.
    static float linearValue(float startValue, int startY, int y, double range);

    // The state of one drag.
    void begin(int mode, float startValue, int startY, double range);
    // The value for the pointer at (x, y) in the drag's mode; current is the value now.
    float dragTo(int x, int y, float current) const;
    int mode() const { return m_drag_mode; }
    float startValue() const { return m_start_value; }
    double range() const { return m_drag_range; }

private:
    float m_start_angle;
    float m_end_angle;
    int m_centre_x;
    int m_centre_y;
    bool m_circular_allowed;
    bool m_stepped;
    int m_drag_mode = kCircular;
    float m_start_value = 0.0f;
    int m_start_y = 0;
    double m_drag_range = 128.0;
};
